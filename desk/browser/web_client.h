#pragma once

// The browser client of the main window: the main browser, the section tab
// browsers that the main window opens from it with window.open, and the
// special pop-ups (feedback form, answer detail, hidden video page). One
// instance for the whole run, made by the main window and reached through
// g_WebClient. Its handlers run on the UI thread (the program's main thread).
//
// The main window reads and writes the shared members directly (the section
// flags, the pending pop-up kind, the browsers by kind); m_MainHwnd only
// under m_Lock.

#include <map>
#include <set>
#include <string>

#include "platform/cef/cef_app.h"
#include "platform/cef/cef_client.h"
#include "platform/cef/cef_context_menu.h"
#include "platform/cef/cef_cookie.h"

// What the client asks of the main window. The main window installs itself
// when it creates the client and withdraws before its object goes, so the
// handlers of browsers that are still closing never reach a main window
// that has gone.
class WebClientOwner {
public:
    // Shows the home (detection) section again, reloading its page.
    virtual void LoadHomePage() = 0;

protected:
    ~WebClientOwner() = default;
};

class WebClient : public CefClient,
                  public CefLifeSpanHandler,
                  public CefLoadHandler,
                  public CefRequestHandler,
                  public CefRenderHandler,
                  public CefContextMenuHandler,
                  public CefCompletionHandler,
                  public CefDragHandler {
public:
    // Pop-up kinds: the kind under which a new browser is filed.
    static constexpr int kPopupNone = -1;
    static constexpr int kSectionKinds = 8;  // 0 sy ... 7 grzx, in tab order
    static constexpr int kFirstPaymentKind = 16;
    static constexpr int kFeedbackKind = 51;
    static constexpr int kAnswerDetailKind = 52;
    static constexpr int kVideoPageKind = 53;
    static constexpr int kKindFlags = 100;
    // Browser identifiers start at 1; this one names no browser.
    static constexpr int kNoBrowserId = 0;

    // Takes the process messages of pages that it knows (true: handled).
    class ProcessMessageDelegate : public CefBase {
    public:
        virtual bool OnProcessMessageReceived(CefRefPtr<WebClient> client,
                                              CefRefPtr<CefBrowser> browser,
                                              CefProcessId source_process,
                                              CefRefPtr<CefProcessMessage> message) = 0;
    };
    typedef std::set<CefRefPtr<ProcessMessageDelegate>> ProcessMessageDelegateSet;

    WebClient();

    // The start address: the "url" switch of the command line when it has a
    // value, else the home detector page of the service.
    std::wstring GetStartUrl() const { return m_StartUrl; }
    // The main browser; empty before the first browser exists.
    CefRefPtr<CefBrowser> GetBrowser() { return m_Browser; }

    // Opens the address in the desktop's web browser.
    void OpenWithDefaultBrowser(const std::wstring& url);
    void OpenWithDefaultBrowserA(const std::string& url);

    // CefClient
    CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
    CefRefPtr<CefDragHandler> GetDragHandler() override { return this; }
    CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
    CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
    CefRefPtr<CefRenderHandler> GetRenderHandler() override { return this; }
    CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                                  CefRefPtr<CefProcessMessage> message) override;

    // CefLifeSpanHandler
    bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                       const CefString& target_url, const CefString& target_frame_name,
                       const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo,
                       CefRefPtr<CefClient>& client, CefBrowserSettings& settings,
                       bool* no_javascript_access) override;
    void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
    bool RunModal(CefRefPtr<CefBrowser> /*browser*/) override { return false; }
    bool DoClose(CefRefPtr<CefBrowser> browser) override;
    void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

    // CefLoadHandler
    void OnLoadingStateChange(CefRefPtr<CefBrowser> browser, bool isLoading, bool canGoBack,
                              bool canGoForward) override;
    void OnLoadStart(CefRefPtr<CefBrowser> /*browser*/, CefRefPtr<CefFrame> /*frame*/) override {}
    void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                   int httpStatusCode) override;

    // CefRequestHandler
    bool OnBeforePluginLoad(CefRefPtr<CefBrowser> browser, const CefString& url,
                            const CefString& policy_url, CefRefPtr<CefWebPluginInfo> info) override;
    void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser,
                                   cef_termination_status_t status) override;

    // CefRenderHandler: handed to m_RenderDelegate when there is one.
    bool GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
    void OnPaint(CefRefPtr<CefBrowser> browser, PaintElementType type, const RectList& dirtyRects,
                 const void* buffer, int width, int height) override;

    // CefContextMenuHandler
    void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                             CefRefPtr<CefContextMenuParams> params,
                             CefRefPtr<CefMenuModel> model) override;
    bool OnContextMenuCommand(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                              CefRefPtr<CefContextMenuParams> params, int command_id,
                              cef_event_flags_t event_flags) override;

    // CefCompletionHandler: the client is the handler of cookie-store flushes.
    void OnComplete() override {}

    // CefDragHandler: links are never dropped into a page.
    bool OnDragEnter(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDragData> dragData,
                     cef_drag_operations_mask_t mask) override;

    // The main window and its owner link (see WebClientOwner).
    win::HWND m_MainHwnd = nullptr;
    WebClientOwner* m_Owner = nullptr;
    win::HWND m_FeedbackHwnd = nullptr;
    win::HWND m_AnswerDetailHwnd = nullptr;

    CefRefPtr<CefBrowser> m_Browser;
    CefRefPtr<CefBrowser> m_FeedbackBrowser;
    CefRefPtr<CefBrowser> m_AnswerDetailBrowser;
    std::string m_ErrorPage;
    // A page of the msct, grzx, mxhj section was sent to its own browser.
    unsigned char m_SectionPending[3] = {0, 0, 0};
    bool m_IsClosing = false;
    // By pop-up kind: the browser of that kind has been opened ([0]: the
    // main browser's page is loaded).
    unsigned char m_SectionLoaded[kKindFlags] = {};
    unsigned char m_SectionRedirected[kKindFlags] = {};
    // By section 0 to 9: the section the openers made current.
    unsigned char m_SectionActive[10] = {};
    int m_MsctRedirecting = 0;
    int m_GrzxRedirecting = 0;
    int m_MxhjRedirecting = 0;
    int m_PendingPopupKind = kPopupNone;
    int m_PaymentCounter = kFirstPaymentKind - 1;
    int m_MsctBrowserId = kNoBrowserId;
    int m_GrzxBrowserId = kNoBrowserId;
    int m_MxhjBrowserId = kNoBrowserId;
    std::wstring m_LastSuggestedName;
    // Where tab browsers go, and the top navigator's place, as the main
    // window laid them out last.
    win::RECT m_TabRect;
    win::RECT m_TopNavigatorRect;
    int m_MainBrowserId = kNoBrowserId;
    CefRefPtr<CefCookieManager> m_CookieManager;
    std::wstring m_CookieName;
    std::wstring m_CookieValue;
    std::multimap<int, CefRefPtr<CefBrowser>> m_PopupBrowsers;
    CefRefPtr<CefRenderHandler> m_RenderDelegate;
    std::wstring m_StartUrl;
    std::wstring m_DefaultBrowserW;
    std::string m_DefaultBrowserA;
    ProcessMessageDelegateSet m_MessageDelegates;
    bool m_FocusOnEditable = false;
    CefCriticalSection m_Lock;

private:
    // The folder-chooser delegates and the page-message delegates.
    static void CreateFileDialogDelegates(ProcessMessageDelegateSet& delegates);
    static void CreateBindingDelegates(ProcessMessageDelegateSet& delegates);
    void ReadDefaultBrowserW();
    void ReadDefaultBrowserA();
    // Files a browser that is not the main browser under the pending kind.
    void FilePopupBrowser(CefRefPtr<CefBrowser> browser);

    IMPLEMENT_REFCOUNTING(WebClient);
};

// The one main browser client, set by the main window when it creates it.
extern CefRefPtr<WebClient> g_WebClient;
// The live browsers of g_WebClient; the message loop ends when it returns
// to 0.
extern int g_BrowserCount;

// The current section: 0 sy, 1 tx, 2 msct, 3 mxhj, 4 znjf, 5 ctbj, 6 xfdjq,
// 7 grzx (53 while the code-search video browser is current). Written by the
// main window and by the client.
extern int g_CurrentTab;
// Set when a browser stops loading; the main window's tab-click guard reads
// and clears it.
extern unsigned char g_PageLoadDone;

// The start address of the main browser and of the client.
std::wstring HomeDetectorUrl();
