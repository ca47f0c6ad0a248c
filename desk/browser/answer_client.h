#pragma once

// The browser client of the small windows that host one browser each: the
// video pop-up (desk/video) and the code-search section's answer-detail
// window. Each window makes its own client, gives it its window handle with
// SetOwnerWindow and creates one child browser with it; the client posts
// WM_MRDK_POPUP_BROWSER_CREATED to that window once the browser exists.
//
// Its pages may give flowers and buy the video (told to the hosting
// window's AnswerPageTarget), download the service's resource files (the
// Save dialog, then Grablet, as in the main browser: engine_download.h and
// "downloadObject") and open the providers' sign-in pages as invisible
// children of the hosting window, a few at a time on the user's action
// (popup_bound.h). Any other pop-up goes to the desktop's
// web browser when it is a web address, and nowhere otherwise. A hosting
// window whose page is the program's own (the answer-detail window) keeps
// it: its browser goes nowhere, and a web link the user clicks there opens
// in the desktop's web browser. Handlers run on the UI thread.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "desk/browser/message_table.h"
#include "desk/browser/page_download.h"
#include "desk/browser/web_client.h"
#include "platform/cef/cef_client.h"
#include "platform/cef/cef_context_menu.h"
#include "platform/cef/cef_cookie.h"
#include "platform/cef/cef_download.h"
#include "platform/win/ui/types.h"

// True unless the address is a provider's sign-in page: https on the
// provider's host (the "weibo_oauth_host" setting, path "/oauth2" or below
// it, or "qq_oauth_host", path "/oauth2.0/authorize" or below it), compared
// as parsed origin and path, never searched for as text.
bool IsNotOAuthUrl(const std::wstring& url);

// What the pages of a hosting window ask of the program beyond the client.
class AnswerPageTarget {
public:
    // "flowerVideo": the flower text for the main browser's "giveFlower".
    virtual void GiveFlower(const std::string& text) = 0;
    // "buyVideo": the three texts for the main browser's "buyVideo".
    virtual void BuyVideo(const std::string& first, const std::string& second,
                          const std::string& third) = 0;

protected:
    ~AnswerPageTarget() = default;
};

class CZNJFAnswerBroswerClient : public CefClient,
                                 public CefLifeSpanHandler,
                                 public CefLoadHandler,
                                 public CefRequestHandler,
                                 public CefDownloadHandler,
                                 public CefContextMenuHandler,
                                 public CefCookieVisitor,
                                 public CefCompletionHandler {
public:
    // A page message of this client's browsers, as its row's handler gets
    // it.
    struct Message {
        CZNJFAnswerBroswerClient& client;
        CefRefPtr<CefBrowser> browser;
        CefRefPtr<CefListValue> arguments;
        // Sent while the page handled the user's own press or key.
        bool in_user_event = false;
    };

    CZNJFAnswerBroswerClient();

    // The window that hosts the browser; set before the browser is created.
    void SetOwnerWindow(win::HWND owner);
    // Who hears the pages' flowers and purchases (borrowed; null: nobody).
    void SetPageTarget(AnswerPageTarget* target);
    // The main window's browser client, whose download folder and window
    // this client's downloads take (null: the user's default folder, no
    // owner).
    void SetMainClient(CefRefPtr<WebClient> main_client);
    // Who keeps the video pop-up (borrowed; null: nobody): while one is on
    // show it owns the Save dialog and the prompts of this client's
    // downloads, else the main window does.
    void SetVideoKeeper(const VideoWindowKeeper* keeper) { m_VideoKeeper = keeper; }
    // The browser shows only what the program loads into it itself
    // (LoadString): every navigation of a frame is refused, the program's
    // first address and a page's refresh included, and a link the user
    // clicks to a web address goes to the desktop's web browser instead.
    // Set before the browser is created.
    void KeepOwnPage() { m_KeepOwnPage = true; }
    // The hosting window's browser: empty before it exists and after it
    // closed.
    CefRefPtr<CefBrowser> GetBrowser();
    // Browsers alive with this client (the hosting window's and the sign-in
    // pop-ups).
    int BrowserCount();

    // CefClient
    CefRefPtr<CefContextMenuHandler> GetContextMenuHandler() override { return this; }
    CefRefPtr<CefDownloadHandler> GetDownloadHandler() override { return this; }
    CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
    CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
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
    bool DoClose(CefRefPtr<CefBrowser> browser) override;
    void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

    // CefRequestHandler: every navigation goes on, unless KeepOwnPage.
    bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefRequest> request, bool is_redirect) override;

    // CefDownloadHandler: only the service's resource files ("/source/")
    // are downloaded, by Grablet; the engine never writes a file itself.
    void OnBeforeDownload(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                          const CefString& suggested_name,
                          CefRefPtr<CefBeforeDownloadCallback> callback) override;
    void OnDownloadUpdated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefDownloadItem> download_item,
                           CefRefPtr<CefDownloadItemCallback> callback) override;

    // CefContextMenuHandler: no menu on the page or a frame.
    void OnBeforeContextMenu(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                             CefRefPtr<CefContextMenuParams> params,
                             CefRefPtr<CefMenuModel> model) override;

    // CefCookieVisitor: the client starts no cookie visit; one would go on.
    bool Visit(const CefCookie& /*cookie*/, int /*count*/, int /*total*/,
               bool& /*deleteCookie*/) override {
        return true;
    }
    // CefCompletionHandler
    void OnComplete() override {}

private:
    CefRefPtr<WebClient> m_MainClient;
    void AddPageMessages();
    // Hands a web address to the desktop's web browser; a page's asking on
    // its own (cause kPageAlone) gets only a few openings a minute.
    void OpenOutside(const std::wstring& url, mirel::OpenCause cause);
    // The pop-ups alive beside the hosting window's browser (under m_Lock).
    size_t PagePopupsAlive() const;

    CefRefPtr<CefBrowser> m_Browser;
    MessageTable<Message> m_Delegates{ArgumentReading::kAsSent};
    win::HWND m_OwnerHwnd = nullptr;
    AnswerPageTarget* m_PageTarget = nullptr;
    const VideoWindowKeeper* m_VideoKeeper = nullptr;
    int m_BrowserId = 0;
    int m_BrowserCount = 0;
    bool m_bIsClosing = false;
    bool m_KeepOwnPage = false;
    // Engine downloads that Grablet took over, until their cancellation is
    // reported.
    std::set<uint32_t> m_HandedDownloads;
    CefCriticalSection m_Lock;

    IMPLEMENT_REFCOUNTING(CZNJFAnswerBroswerClient);
};
