#pragma once

// A browser (one web view and its frames) and, in the browser process, its
// host: the view's window, closing, focus and printing. The identifier of a
// browser is the same in the browser process and in its web process.

#include <chrono>
#include <vector>

#include "platform/cef/cef_frame.h"
#include "platform/cef/cef_process_message.h"
#include "platform/cef/cef_window_info.h"

class CefBrowserHost;
class CefClient;

// Requests are not split into contexts here; the parameter is kept so that
// calls read as written and must be null.
class CefRequestContext : public CefBase {};

class CefBrowser : public CefBase {
public:
    // Browser process only (none in a web process).
    virtual CefRefPtr<CefBrowserHost> GetHost() = 0;
    virtual bool CanGoBack() = 0;
    virtual void GoBack() = 0;
    virtual bool CanGoForward() = 0;
    virtual void GoForward() = 0;
    virtual bool IsLoading() = 0;
    virtual void Reload() = 0;
    virtual void ReloadIgnoreCache() = 0;
    virtual void StopLoad() = 0;
    virtual int GetIdentifier() = 0;
    virtual bool IsSame(CefRefPtr<CefBrowser> that) = 0;
    // True for a browser that a page opened with window.open.
    virtual bool IsPopup() = 0;
    virtual bool HasDocument() = 0;
    virtual CefRefPtr<CefFrame> GetMainFrame() = 0;
    virtual CefRefPtr<CefFrame> GetFocusedFrame() = 0;
    virtual CefRefPtr<CefFrame> GetFrame(int64_t identifier) = 0;
    virtual CefRefPtr<CefFrame> GetFrame(const CefString& name) = 0;
    virtual size_t GetFrameCount() = 0;
    virtual void GetFrameIdentifiers(std::vector<int64_t>& identifiers) = 0;
    virtual void GetFrameNames(std::vector<CefString>& names) = 0;
    // Browser process: to PID_RENDERER, the browser's web process. Web
    // process: to PID_BROWSER. False when it cannot be sent.
    virtual bool SendProcessMessage(CefProcessId target_process,
                                    CefRefPtr<CefProcessMessage> message) = 0;
};

class CefBrowserHost : public CefBase {
public:
    // Creates a browser; the client learns of it through OnAfterCreated, on
    // the UI thread, after this call has returned. Call on the UI thread.
    static bool CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client,
                              const CefString& url, const CefBrowserSettings& settings,
                              CefRefPtr<CefRequestContext> request_context = nullptr);
    // The same, at once; the browser is returned after OnAfterCreated.
    static CefRefPtr<CefBrowser> CreateBrowserSync(
        const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client, const CefString& url,
        const CefBrowserSettings& settings, CefRefPtr<CefRequestContext> request_context = nullptr);

    virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
    // The program's own pop-up of this browser: a browser of the same web
    // process and settings, made at once with `client` and loading `url`,
    // as a page's window.open would make it, but with no script of the page
    // run and no OnBeforePopup asked, so a page can neither take nor
    // imitate it. It is a pop-up (IsPopup) and returned after
    // OnAfterCreated; null on another thread than the UI thread or once
    // this browser has closed.
    virtual CefRefPtr<CefBrowser> CreatePopupBrowserSync(const CefWindowInfo& windowInfo,
                                                         CefRefPtr<CefClient> client,
                                                         const CefString& url) = 0;
    // The window that hosts the browser is about to close.
    virtual void ParentWindowWillClose() = 0;
    // Asks the client (DoClose) and closes the browser; with force_close the
    // page is not asked either. OnBeforeClose follows.
    virtual void CloseBrowser(bool force_close) = 0;
    virtual void SetFocus(bool enable) = 0;
    virtual CefWindowHandle GetWindowHandle() = 0;
    virtual CefWindowHandle GetOpenerWindowHandle() = 0;
    virtual CefRefPtr<CefClient> GetClient() = 0;
    virtual double GetZoomLevel() = 0;
    virtual void SetZoomLevel(double zoomLevel) = 0;
    virtual void StartDownload(const CefString& url) = 0;
    // The print dialog for the page.
    virtual void Print() = 0;
    // Takes the user's latest own input on the browser's view, once: a
    // pointer press or a key press that reached the program from the
    // display (a page's script makes none; one another program sent is not
    // taken), no older than `within` and not taken before. True when there
    // was such input: each input lets one request of the page through.
    // UI thread.
    virtual bool TakeUserInput(std::chrono::milliseconds within) = 0;
};
