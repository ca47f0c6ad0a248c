#pragma once

// A browser of the browser process: one WebKitWebView, its frames as its web
// process reports them, and its host. The object is both the CefBrowser and
// its CefBrowserHost. Everything runs on the UI thread; calls made on other
// threads are posted there.

#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/cef/cef_app.h"
#include "platform/cef/cef_client.h"
#include "platform/cef/common/editing_frame.h"
#include "platform/glib/gobject_ptr.h"

namespace cef_browser {

class BrowserImpl;

class FrameImpl : public cef_common::EditingFrame {
public:
    FrameImpl(BrowserImpl* browser, int64_t id, bool is_main);

    bool IsValid() override;
    void LoadRequest(CefRefPtr<CefRequest> request) override;
    void LoadURL(const CefString& url) override;
    void LoadString(const CefString& string_val, const CefString& url) override;
    void ExecuteJavaScript(const CefString& code, const CefString& script_url,
                           int start_line) override;
    bool IsMain() override { return is_main_; }
    bool IsFocused() override;
    CefString GetName() override;
    int64_t GetIdentifier() override;
    CefRefPtr<CefFrame> GetParent() override;
    CefString GetURL() override;
    CefRefPtr<CefBrowser> GetBrowser() override;
    CefRefPtr<CefV8Context> GetV8Context() override { return nullptr; }
    void VisitDOM(CefRefPtr<CefDOMVisitor>) override {}
    bool SendProcessMessage(CefProcessId target_process,
                            CefRefPtr<CefProcessMessage> message) override;

    // Updated from the web process's reports.
    void Update(int64_t id, const std::string& name, const std::string& url);
    void Invalidate();

protected:
    void EditingCommand(const char* command) override;

private:
    // The browser while the frame is valid (any thread).
    CefRefPtr<BrowserImpl> LiveBrowser();

    const bool is_main_;
    // The request handler reads frames on the IO thread.
    mutable std::mutex lock_;
    CefRefPtr<BrowserImpl> browser_;
    int64_t id_;
    std::string name_;
    std::string url_;
    bool valid_ = true;
    IMPLEMENT_REFCOUNTING(FrameImpl);
};

class BrowserImpl : public CefBrowser, public CefBrowserHost {
public:
    // Takes the view (floating or not), places it per `info` and connects
    // its signals. OnAfterCreated is the caller's to call.
    static CefRefPtr<BrowserImpl> Create(WebKitWebView* view, CefRefPtr<CefClient> client,
                                         const CefWindowInfo& info,
                                         const CefBrowserSettings& settings, bool is_popup,
                                         CefWindowHandle opener);

    // CefBrowser
    CefRefPtr<CefBrowserHost> GetHost() override { return this; }
    bool CanGoBack() override;
    void GoBack() override;
    bool CanGoForward() override;
    void GoForward() override;
    bool IsLoading() override;
    void Reload() override;
    void ReloadIgnoreCache() override;
    void StopLoad() override;
    int GetIdentifier() override { return id_; }
    bool IsSame(CefRefPtr<CefBrowser> that) override;
    bool IsPopup() override { return is_popup_; }
    bool HasDocument() override;
    CefRefPtr<CefFrame> GetMainFrame() override { return main_frame_.get(); }
    CefRefPtr<CefFrame> GetFocusedFrame() override { return main_frame_.get(); }
    // Frames may be looked up from any thread.
    CefRefPtr<CefFrame> GetFrame(int64_t identifier) override;
    CefRefPtr<CefFrame> GetFrame(const CefString& name) override;
    size_t GetFrameCount() override;
    void GetFrameIdentifiers(std::vector<int64_t>& identifiers) override;
    void GetFrameNames(std::vector<CefString>& names) override;
    bool SendProcessMessage(CefProcessId target_process,
                            CefRefPtr<CefProcessMessage> message) override;

    // CefBrowserHost
    CefRefPtr<CefBrowser> GetBrowser() override { return this; }
    CefRefPtr<CefBrowser> CreatePopupBrowserSync(const CefWindowInfo& windowInfo,
                                                 CefRefPtr<CefClient> client,
                                                 const CefString& url) override;
    void ParentWindowWillClose() override {}
    void CloseBrowser(bool force_close) override;
    void SetFocus(bool enable) override;
    CefWindowHandle GetWindowHandle() override;
    CefWindowHandle GetOpenerWindowHandle() override { return opener_; }
    CefRefPtr<CefClient> GetClient() override;
    double GetZoomLevel() override;
    void SetZoomLevel(double zoomLevel) override;
    void StartDownload(const CefString& url) override;
    void Print() override;
    bool TakeUserInput(std::chrono::milliseconds within) override;

    // For the layer.
    WebKitWebView* view() const { return view_.get(); }
    bool closed() const { return closed_; }
    // Removes the view and tells the client (OnBeforeClose); idempotent.
    void Destroy();
    // Sends a layer message to the web process.
    void SendToPage(const char* name, glib::GVariantPtr parameters);
    void FramesGone();
    // Shows `html` under `url` in the main frame without asking the request
    // handler: no request goes out for it.
    void LoadAlternate(const std::string& html, const std::string& url);
    const CefBrowserSettings& settings() const { return settings_; }
    static BrowserImpl* FromView(WebKitWebView* view);
    // Whether a navigation to `uri` that the page made while it handled an
    // input event of the user's was decided lately; taken once.
    bool TakeGestureNavigation(const std::string& uri);

    ~BrowserImpl() override;

private:
    BrowserImpl(WebKitWebView* view, CefRefPtr<CefClient> client, bool is_popup,
                CefWindowHandle opener);
    void Connect();
    void AskToClose();
    // Runs call on the UI thread with the view, unless the browser has
    // closed by then.
    void OnView(std::function<void(WebKitWebView*)> call);

    // Signal handlers.
    static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                 gpointer self);
    static void OnLoadingNotify(GObject*, GParamSpec*, gpointer self);
    static void OnUriNotify(GObject*, GParamSpec*, gpointer self);
    static void OnTitleNotify(GObject*, GParamSpec*, gpointer self);
    static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
    static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
    static void OnClose(WebKitWebView*, gpointer self);
    static void OnDestroy(GtkWidget*, gpointer self);
    static void OnProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                    gpointer self);
    static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent* event,
                                  WebKitHitTestResult* hit, gpointer self);
    static gboolean OnUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer self);
    static gboolean OnDragMotion(GtkWidget*, GdkDragContext* drag, gint x, gint y, guint time,
                                 gpointer self);
    static void OnDragLeave(GtkWidget*, GdkDragContext* drag, guint time, gpointer self);
    static gboolean OnDragDrop(GtkWidget*, GdkDragContext* drag, gint x, gint y, guint time,
                               gpointer self);
    static gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);

    bool DecideNavigation(WebKitNavigationPolicyDecision* decision);
    void NoteGestureNavigation(const std::string& uri);
    void ReportAborted(CefRefPtr<CefFrame> frame, const std::string& url);
    // A load the engine refused before it began (a port it never uses, the
    // address 0.0.0.0): the view started it and then committed an empty
    // page instead, without reporting a failure.
    bool RefusedByEngine(WebKitWebView* view) const;
    // Such a load ends as a failed one (no load end).
    void ReportRefused(const std::string& url);
    void OnFrameCommitted(GVariant* parameters);
    void OnFrameGone(GVariant* parameters);
    void OnFrameLoaded(GVariant* parameters);
    CefRefPtr<FrameImpl> SubFrame(int64_t id) const;

    glib::GObjectPtr<WebKitWebView> view_;
    // The browser's own window, holding the view.
    CefWindowHandle host_ = nullptr;
    // Guards what other threads read: the sub-frames and the client (which
    // the UI thread drops at close).
    mutable std::mutex lock_;
    CefRefPtr<CefClient> client_;
    CefWindowHandle opener_ = nullptr;
    const bool is_popup_;
    int id_ = 0;
    CefBrowserSettings settings_;
    std::string alternate_url_;
    // Counts the program's own pages shown in the main frame (UI thread).
    unsigned alternate_loads_ = 0;
    CefRefPtr<FrameImpl> main_frame_;
    std::map<int64_t, CefRefPtr<FrameImpl>> sub_frames_;
    bool load_failed_ = false;
    // The address the main frame's current load started with (UI thread).
    std::string started_url_;
    bool closing_ = false;
    std::atomic<bool> closed_{false};
    bool drag_refused_ = false;
    bool drag_asked_ = false;
    // The user's latest own input on the view, and whether a request took
    // it (UI thread).
    std::chrono::steady_clock::time_point user_input_;
    bool user_input_taken_ = true;
    // The latest navigations the page made in the user's events, newest
    // last, a few at the most (UI thread).
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::string>> gesture_navigations_;
    IMPLEMENT_REFCOUNTING(BrowserImpl);
};

// A new view with the engine settings and user content of the program's
// browser settings; relation names the property that ties it to the web
// context ("web-context") or to its opener ("related-view").
glib::GObjectPtr<WebKitWebView> NewView(const CefBrowserSettings& settings, const char* relation,
                                        gpointer related);
// Downloads of the web context (download.cpp).
void ConnectDownloads(WebKitWebContext* context);

}  // namespace cef_browser
