#pragma once

// The client of the sign-in window's provider browsers: its small invisible
// browser and the pop-ups that browser opens for the Weibo and QQ
// authorisation pages. A provider's pop-up is filed under its button's name
// and announced to the sign-in window once its page is there; the service's
// redirects back (a Weibo code, a QQ token, a Weibo error) hide it and tell
// the window, which reads the address kept here. A provider's page becomes
// a browser only on the user's action, a few alive at once
// (popup_bound.h), however often a page asks. Every other pop-up goes to
// the desktop's web browser (web addresses only) or nowhere. A pop-up whose
// page fails, or has not loaded within the load limit, shows the program's
// error page under its address, as the sections' pages do.
//
// Handlers run on the UI thread; CloseAllBrowsers may be called from any
// thread. m_Lock guards the bookkeeping and the owner window.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "desk/browser/third_platform_client_addresses.h"
#include "platform/cef/cef_client.h"
#include "platform/cef/cef_context_menu.h"

class CThirdPlatformBrowserClient : public CefClient,
                                    public CefLifeSpanHandler,
                                    public CefLoadHandler,
                                    public CefRequestHandler,
                                    public CefContextMenuHandler {
public:
    // The keys pop-ups are filed under: the sign-in window's button names.
    static constexpr wchar_t kWeiboKey[] = L"xinlangLoginBtn";
    static constexpr wchar_t kQqKey[] = L"qqLoginBtn";
    static constexpr wchar_t kOtherKey[] = L"otherBrowser";

    explicit CThirdPlatformBrowserClient(mirel::ProviderAddresses where);

    // The sign-in window that hears of the pop-ups; set before the
    // invisible browser is created.
    void SetOwnerWindow(CefWindowHandle owner);
    // Closes every browser of the client: the invisible one and every
    // pop-up, filed or not.
    void CloseAllBrowsers(bool force);

    // How long a pop-up's page may take to load (from its creation, or from
    // WatchPopupLoad) before the error page takes its place; 0, the start:
    // for ever.
    void SetLoadLimit(std::uint64_t limit_ms);
    // The pop-up was asked for a page: its load is watched anew.
    void WatchPopupLoad(CefRefPtr<CefBrowser> popup);

    // The invisible browser (empty before it exists and after it closed).
    CefRefPtr<CefBrowser> MainBrowser();
    // The program's own pop-up for a provider's sign-in page, made from the
    // invisible browser by the browser layer: no script of the page runs,
    // so a page that replaced window.open neither takes the ask nor borrows
    // the user's action, and the pop-up is none of the pages' few. False
    // without the invisible browser or for an address that is no provider's
    // sign-in page (logged).
    bool OpenProviderPage(const std::string& address);
    // The pop-up filed under the key (empty when none).
    CefRefPtr<CefBrowser> PopupFor(const std::wstring& key);
    // The window of every live pop-up.
    std::vector<CefWindowHandle> PopupWindows();
    int BrowserCount();

    // The last service redirect with a Weibo code and with a QQ token.
    std::wstring m_WeiboCodeUrl;
    std::wstring m_QQTokenUrl;

    CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
    CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
    CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
    CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }

    bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                       const CefString& target_url, const CefString& target_frame_name,
                       const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                       CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                       bool* no_javascript_access) override;
    void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
    bool DoClose(CefRefPtr<CefBrowser> browser) override;
    void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;
    void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) override;
    void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                   int httpStatusCode) override;
    // Keeps the address a pop-up goes to; cancels nothing.
    bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefRequest> request, bool is_redirect) override;
    void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode errorCode,
                     const CefString& errorText, const CefString& failedUrl) override;
    void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                             CefRefPtr<CefContextMenuParams> params,
                             CefRefPtr<CefMenuModel> model) override;

private:
    bool IsMain(CefRefPtr<CefBrowser> browser);
    // Files the pop-up under the key; a different pop-up already there is
    // closed (with `replace`) or the key is left as it is.
    void File(const std::wstring& key, CefRefPtr<CefBrowser> browser, bool replace);
    void Announce(CefRefPtr<CefBrowser> browser, const std::wstring& key, unsigned message);
    void Post(unsigned message, long long lparam);
    // The live pop-ups that pages opened (under m_Lock).
    size_t PagePopupsAlive() const;
    // The end of the pop-up's watched load: true when it was the error page.
    bool EndLoadWatch(CefRefPtr<CefBrowser> popup);
    // The late pop-up's error page, when `watch` is still its watched load.
    void EndLateLoad(int popup_id, unsigned watch);
    // The error page in the pop-up under the address, shown where its
    // provider's page goes.
    void ShowErrorPage(CefRefPtr<CefBrowser> popup, const std::string& address);

    const mirel::ProviderAddresses m_Where;
    std::map<std::wstring, CefRefPtr<CefBrowser>> m_PopupBrowsers;
    std::vector<CefRefPtr<CefBrowser>> m_Popups;  // every live pop-up
    std::set<int> m_ProgramPopupIds;              // those the program opened
    bool m_OpeningProgramPopup = false;           // OpenProviderPage runs (UI thread)
    CefRefPtr<CefBrowser> m_Browser;
    CefWindowHandle m_OwnerHwnd = nullptr;
    int m_BrowserId = 0;
    int m_BrowserCount = 0;
    bool m_bIsClosing = false;
    const std::string m_ErrorPage;
    std::uint64_t m_LoadLimitMs = 0;
    // The watched load of each pop-up (by browser id), and the watches' count.
    std::map<int, unsigned> m_LoadWatches;
    unsigned m_WatchCount = 0;
    // The address each pop-up (by browser id) last went to.
    std::map<int, std::string> m_PopupAddresses;
    // The pop-ups whose load now is the error page.
    std::set<int> m_ErrorPagesLoading;
    CefCriticalSection m_Lock;

    IMPLEMENT_REFCOUNTING(CThirdPlatformBrowserClient);
};
