// A browser and its host over one web view: creation, the CefBrowser and
// CefBrowserHost calls, closing, and the reports of the web process about
// its frames. Loads and navigation decisions are in browser_navigation.cpp,
// dragging in browser_drag.cpp.

#include "platform/cef/browser/browser_impl.h"

#include <cmath>
#include <memory>

#include "platform/cef/browser/runtime.h"
#include "platform/cef/browser/window_host.h"
#include "platform/cef/common/closure_task.h"
#include "platform/cef/common/layer_log.h"
#include "platform/cef/common/wire.h"
#include "platform/win/ui/window.h"

namespace cef_browser {

namespace {

// Key under which each view holds a plain pointer to its browser. FromView reads it and Destroy
// clears it.
constexpr char kBrowserKey[] = "cef-browser";

}  // namespace

// The view is ref-sunk so the browser holds its own reference to it.
BrowserImpl::BrowserImpl(WebKitWebView* view, CefRefPtr<CefClient> client, bool is_popup,
                         CefWindowHandle opener)
    : view_(glib::GObjectPtr<WebKitWebView>::RefSink(view)),
      client_(client),
      opener_(opener),
      is_popup_(is_popup) {
    // The view's page id serves as the browser id: it is the key in runtime->browsers and what
    // IsSame compares.
    id_ = static_cast<int>(webkit_web_view_get_page_id(view));
}

BrowserImpl::~BrowserImpl() = default;

CefRefPtr<BrowserImpl> BrowserImpl::Create(WebKitWebView* view, CefRefPtr<CefClient> client,
                                           const CefWindowInfo& info,
                                           const CefBrowserSettings& settings, bool is_popup,
                                           CefWindowHandle opener) {
    CefRefPtr<BrowserImpl> browser = new BrowserImpl(view, client, is_popup, opener);
    browser->settings_ = settings;
    // The main frame starts with id 0, which HasDocument and GetFrame(int64_t) treat as no
    // document until a committed main frame updates it.
    browser->main_frame_ = new FrameImpl(browser.get(), 0, true);
    if (info.transparent_painting) {
        GdkRGBA clear = {0, 0, 0, 0};
        webkit_web_view_set_background_color(view, &clear);
    }
    // This runs before the view is tagged, signals are connected or the runtime is told. A failed
    // host therefore leaves nothing referring to the browser, which is marked closed and returns
    // null.
    browser->host_ = CreateHostWindow(GTK_WIDGET(view), info);
    if (!browser->host_) {
        browser->closed_ = true;
        browser->main_frame_->Invalidate();
        return nullptr;
    }
    // Signal handlers receive the browser as a raw pointer, so Destroy disconnects them and clears
    // this tag before the browser may go.
    g_object_set_data(G_OBJECT(view), kBrowserKey, browser.get());
    browser->Connect();
    if (Runtime* runtime = GetRuntime()) {
        // The runtime map holds a reference, keeping the browser alive until Destroy erases it.
        runtime->browsers[browser->id_] = browser;
    }
    return browser;
}

BrowserImpl* BrowserImpl::FromView(WebKitWebView* view) {
    return view ? static_cast<BrowserImpl*>(g_object_get_data(G_OBJECT(view), kBrowserKey))
                : nullptr;
}

// Each handler gets this as its data, which lets Destroy disconnect them all in one call by data.
void BrowserImpl::Connect() {
    g_signal_connect(view(), "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(view(), "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(view(), "notify::is-loading", G_CALLBACK(OnLoadingNotify), this);
    g_signal_connect(view(), "notify::uri", G_CALLBACK(OnUriNotify), this);
    g_signal_connect(view(), "notify::title", G_CALLBACK(OnTitleNotify), this);
    g_signal_connect(view(), "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(view(), "create", G_CALLBACK(OnCreate), this);
    g_signal_connect(view(), "close", G_CALLBACK(OnClose), this);
    g_signal_connect(view(), "destroy", G_CALLBACK(OnDestroy), this);
    g_signal_connect(view(), "web-process-terminated", G_CALLBACK(OnProcessTerminated), this);
    g_signal_connect(view(), "context-menu", G_CALLBACK(OnContextMenu), this);
    g_signal_connect(view(), "user-message-received", G_CALLBACK(OnUserMessage), this);
    g_signal_connect(view(), "drag-motion", G_CALLBACK(OnDragMotion), this);
    g_signal_connect(view(), "drag-leave", G_CALLBACK(OnDragLeave), this);
    g_signal_connect(view(), "drag-drop", G_CALLBACK(OnDragDrop), this);
    g_signal_connect(view(), "button-press-event", G_CALLBACK(OnButtonPress), this);
    g_signal_connect(view(), "key-press-event", G_CALLBACK(OnKeyPress), this);
}

// Runs call on the UI thread through RunOnUi, holding a reference so the browser outlives the
// wait, and skips it if the browser closed in between.
void BrowserImpl::OnView(std::function<void(WebKitWebView*)> call) {
    CefRefPtr<BrowserImpl> self(this);
    RunOnUi([self, call] {
        if (!self->closed_) {
            call(self->view());
        }
    });
}

// --- CefBrowser --------------------------------------------------------------

bool BrowserImpl::CanGoBack() {
    return view() && !closed_ && webkit_web_view_can_go_back(view());
}

void BrowserImpl::GoBack() {
    OnView(webkit_web_view_go_back);
}

bool BrowserImpl::CanGoForward() {
    return view() && !closed_ && webkit_web_view_can_go_forward(view());
}

void BrowserImpl::GoForward() {
    OnView(webkit_web_view_go_forward);
}

bool BrowserImpl::IsLoading() {
    return view() && !closed_ && webkit_web_view_is_loading(view());
}

void BrowserImpl::Reload() {
    OnView(webkit_web_view_reload);
}

void BrowserImpl::ReloadIgnoreCache() {
    OnView(webkit_web_view_reload_bypass_cache);
}

void BrowserImpl::StopLoad() {
    OnView(webkit_web_view_stop_loading);
}

bool BrowserImpl::IsSame(CefRefPtr<CefBrowser> that) {
    // Browsers are the same when their ids match; a null browser never is.
    return that && that->GetIdentifier() == id_;
}

// True once a committed main frame has given the main frame a non-zero id.
bool BrowserImpl::HasDocument() {
    return main_frame_->GetIdentifier() != 0;
}

CefRefPtr<CefClient> BrowserImpl::GetClient() {
    std::lock_guard<std::mutex> lock(lock_);
    return client_;
}

CefRefPtr<FrameImpl> BrowserImpl::SubFrame(int64_t id) const {
    std::lock_guard<std::mutex> lock(lock_);
    auto it = sub_frames_.find(id);
    return it == sub_frames_.end() ? nullptr : it->second;
}

CefRefPtr<CefFrame> BrowserImpl::GetFrame(int64_t identifier) {
    // Id 0 never matches the main frame, so before the first commit only sub-frames are searched.
    if (identifier != 0 && main_frame_->GetIdentifier() == identifier) {
        return main_frame_.get();
    }
    return SubFrame(identifier).get();
}

CefRefPtr<CefFrame> BrowserImpl::GetFrame(const CefString& name) {
    // Sub-frames are searched first, so a sub-frame sharing the main frame's name wins. An empty
    // name that no sub-frame has gives the main frame.
    std::lock_guard<std::mutex> lock(lock_);
    for (auto& [id, frame] : sub_frames_) {
        if (frame->GetName() == name) {
            return frame.get();
        }
    }
    if (name.empty() || main_frame_->GetName() == name) {
        return main_frame_.get();
    }
    return nullptr;
}

size_t BrowserImpl::GetFrameCount() {
    // Adds 1 for the main frame, which is not kept in sub_frames_.
    return sub_frames_.size() + 1;
}

void BrowserImpl::GetFrameIdentifiers(std::vector<int64_t>& identifiers) {
    // The main frame comes first, then the sub-frames in ascending id order, as sub_frames_ is an
    // ordered map.
    identifiers.push_back(main_frame_->GetIdentifier());
    std::lock_guard<std::mutex> lock(lock_);
    for (auto& entry : sub_frames_) {
        identifiers.push_back(entry.first);
    }
}

void BrowserImpl::GetFrameNames(std::vector<CefString>& names) {
    names.push_back(main_frame_->GetName());
    std::lock_guard<std::mutex> lock(lock_);
    for (auto& entry : sub_frames_) {
        names.push_back(entry.second->GetName());
    }
}

bool BrowserImpl::SendProcessMessage(CefProcessId target_process,
                                     CefRefPtr<CefProcessMessage> message) {
    if (target_process != PID_RENDERER || !message || closed_) {
        return false;
    }
    // Encoded now: what the caller changes afterwards does not travel.
    auto encoded = std::make_shared<glib::GVariantPtr>(cef_wire::EncodeOutgoing(*message));
    // A message that cannot be encoded fails at once, so true means it was queued for the page.
    if (!*encoded) {
        return false;
    }
    CefRefPtr<BrowserImpl> self(this);
    // The task shares the encoded value and takes a fresh reference for each send, since
    // SendToPage takes ownership of the one it gets.
    RunOnUi([self, encoded] {
        self->SendToPage(cef_wire::kProcessMessage,
                         glib::GVariantPtr(g_variant_ref(encoded->get())));
    });
    return true;
}

void BrowserImpl::SendToPage(const char* name, glib::GVariantPtr parameters) {
    // Once closed, messages are dropped silently; the send asks for no reply.
    if (closed_ || !view()) {
        return;
    }
    auto message = glib::GObjectPtr<WebKitUserMessage>::RefSink(
        webkit_user_message_new(name, parameters.get()));
    webkit_web_view_send_message_to_page(view(), message.get(), nullptr, nullptr, nullptr);
}

// --- CefBrowserHost ----------------------------------------------------------

void BrowserImpl::CloseBrowser(bool force_close) {
    CefRefPtr<BrowserImpl> self(this);
    // Posted to the UI queue rather than run here. The closed check repeats there because the
    // browser may have closed by then.
    UiQueue().Post(cef_tasks::Closure([self, force_close] {
                       if (self->closed_) {
                           return;
                       }
                       if (force_close) {
                           self->AskToClose();
                       } else {
                           // The page may object (beforeunload); the view's
                           // "close" signal follows when it does not.
                           webkit_web_view_try_close(self->view());
                       }
                   }),
                   0);
}

void BrowserImpl::AskToClose() {
    // Both a forced close and the view's close signal come here; a closed browser is not asked
    // about again.
    if (closed_ || closing_) {
        return;
    }
    CefRefPtr<CefLifeSpanHandler> handler = client_ ? client_->GetLifeSpanHandler() : nullptr;
    if (handler && handler->DoClose(this)) {
        // The client closes the window itself; the browser goes with it.
        return;
    }
    Destroy();
}

// Marks the browser closed first, so any re-entry returns at once. It then cuts the view's signals
// and tag, destroys the host, tells the handler, invalidates the frames, and only then drops the
// client and the runtime's reference.
void BrowserImpl::Destroy() {
    if (closed_) {
        return;
    }
    closed_ = true;
    closing_ = true;
    // self keeps the browser alive to the end, since erasing the runtime's entry may drop the last
    // other reference.
    CefRefPtr<BrowserImpl> self(this);
    g_signal_handlers_disconnect_by_data(view(), this);
    g_object_set_data(G_OBJECT(view()), kBrowserKey, nullptr);
    // The browser's window goes, and the view with it.
    if (win::HWND host = host_) {
        // host_ is cleared before DestroyWindow, so a second destroy never targets it again.
        host_ = nullptr;
        win::DestroyWindow(host);
    }
    // OnBeforeClose still reaches the client, which is released only below.
    if (CefRefPtr<CefLifeSpanHandler> handler = client_ ? client_->GetLifeSpanHandler() : nullptr) {
        handler->OnBeforeClose(this);
    }
    FramesGone();
    main_frame_->Invalidate();
    // A closed browser lets go of its client, which often holds the browser.
    CefRefPtr<CefClient> client;
    {
        std::lock_guard<std::mutex> lock(lock_);
        // The client is swapped out under the lock and released when the local goes out of scope,
        // after the lock has been dropped.
        client.swap(client_);
    }
    if (Runtime* runtime = GetRuntime()) {
        runtime->browsers.erase(id_);
    }
}

void BrowserImpl::SetFocus(bool enable) {
    if (enable) {
        OnView([](WebKitWebView* view) { gtk_widget_grab_focus(GTK_WIDGET(view)); });
    }
}

CefWindowHandle BrowserImpl::GetWindowHandle() {
    // Null once the browser is closed.
    return closed_ ? nullptr : host_;
}

// Zoom levels count steps of 20 %, as the program's engine did.
double BrowserImpl::GetZoomLevel() {
    if (closed_) {
        return 0.0;
    }
    // A zoom factor of 1.44 gives log(1.44)/log(1.2) = 2, and a factor of 1 gives level 0; a
    // closed browser reports 0.
    return std::log(webkit_web_view_get_zoom_level(view())) / std::log(1.2);
}

void BrowserImpl::SetZoomLevel(double zoomLevel) {
    OnView([zoomLevel](WebKitWebView* view) {
        // Level 2 gives a factor of 1.2² = 1.44, and level -1 gives 1/1.2 ≈ 0.833.
        webkit_web_view_set_zoom_level(view, std::pow(1.2, zoomLevel));
    });
}

void BrowserImpl::StartDownload(const CefString& url) {
    std::string address = url.ToString();
    // An empty address starts no download.
    if (address.empty()) {
        return;
    }
    OnView([address](WebKitWebView* view) {
        // The context's download-started signal follows the download.
        glib::GObjectPtr<WebKitDownload>::Adopt(
            webkit_web_view_download_uri(view, address.c_str()));
    });
}

void BrowserImpl::Print() {
    OnView([](WebKitWebView* view) {
        auto operation =
            glib::GObjectPtr<WebKitPrintOperation>::Adopt(webkit_print_operation_new(view));
        GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
        // The dialog gets the top-level window as its parent only when the view sits inside a
        // GtkWindow.
        webkit_print_operation_run_dialog(operation.get(),
                                          GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
    });
}

// --- layer --------------------------------------------------------------------

void BrowserImpl::FramesGone() {
    // Frames are swapped out under the lock and invalidated after it is released, so Invalidate
    // never runs with lock_ held.
    std::map<int64_t, CefRefPtr<FrameImpl>> gone;
    {
        std::lock_guard<std::mutex> lock(lock_);
        gone.swap(sub_frames_);
    }
    for (auto& [id, frame] : gone) {
        frame->Invalidate();
    }
}

void BrowserImpl::LoadAlternate(const std::string& html, const std::string& url) {
    if (closed_) {
        return;
    }
    // An empty url becomes about:blank, which is passed as both content URI and base URI. The
    // address and a running count of these loads are recorded before the load starts.
    std::string address = url.empty() ? "about:blank" : url;
    alternate_url_ = address;
    ++alternate_loads_;
    webkit_web_view_load_alternate_html(view(), html.c_str(), address.c_str(), address.c_str());
}

void BrowserImpl::OnFrameCommitted(GVariant* parameters) {
    // Payloads of any other type are dropped. Children 0, 2, 3 and 4 are read as id, main-frame
    // flag, name and url.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(xxbayay)"))) {
        return;
    }
    gint64 id = 0;
    gboolean is_main = FALSE;
    g_variant_get_child(parameters, 0, "x", &id);
    g_variant_get_child(parameters, 2, "b", &is_main);
    std::string name_text = cef_wire::TextAt(parameters, 3);
    std::string url_text = cef_wire::TextAt(parameters, 4);
    // The main frame is updated in place, including its id, and gets no OnLoadStart from here.
    if (is_main) {
        main_frame_->Update(id, name_text, url_text);
        return;
    }
    CefRefPtr<FrameImpl> frame = SubFrame(id);
    // An unknown id gets a new frame stored under it, and a known one is just updated. The lock
    // SubFrame took is released before the insert takes it again.
    if (!frame) {
        frame = new FrameImpl(this, id, false);
        std::lock_guard<std::mutex> lock(lock_);
        sub_frames_[id] = frame;
    }
    frame->Update(id, name_text, url_text);
    // OnLoadStart fires on each sub-frame commit, for new and known frames alike.
    if (CefRefPtr<CefLoadHandler> handler = client_ ? client_->GetLoadHandler() : nullptr) {
        handler->OnLoadStart(this, frame.get());
    }
}

void BrowserImpl::OnFrameGone(GVariant* parameters) {
    // Unknown ids are ignored, and the main frame is never removed this way.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(x)"))) {
        return;
    }
    gint64 id = 0;
    g_variant_get(parameters, "(x)", &id);
    CefRefPtr<FrameImpl> gone;
    {
        std::lock_guard<std::mutex> lock(lock_);
        auto it = sub_frames_.find(id);
        if (it == sub_frames_.end()) {
            return;
        }
        gone = it->second;
        sub_frames_.erase(it);
    }
    gone->Invalidate();
}

void BrowserImpl::OnFrameLoaded(GVariant* parameters) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(xay)"))) {
        return;
    }
    gint64 id = 0;
    g_variant_get_child(parameters, 0, "x", &id);
    std::string url_text = cef_wire::TextAt(parameters, 1);
    CefRefPtr<FrameImpl> frame = SubFrame(id);
    if (!frame) {
        return;
    }
    // The frame keeps its name and only its URL changes. OnLoadEnd always reports status 200, and
    // an unknown id fires nothing.
    frame->Update(id, frame->GetName().ToString(), url_text);
    if (CefRefPtr<CefLoadHandler> handler = client_ ? client_->GetLoadHandler() : nullptr) {
        handler->OnLoadEnd(this, frame.get(), 200);
    }
}

// --- view signals ---------------------------------------------------------------

void BrowserImpl::OnClose(WebKitWebView*, gpointer data) {
    // The reference keeps the browser alive through AskToClose, which may destroy it.
    CefRefPtr<BrowserImpl> self(static_cast<BrowserImpl*>(data));
    self->AskToClose();
}

void BrowserImpl::OnDestroy(GtkWidget*, gpointer data) {
    // The browser's window (or a window around it) went away: the browser
    // goes with it.
    CefRefPtr<BrowserImpl> self(static_cast<BrowserImpl*>(data));
    if (self->closed_) {
        return;
    }
    if (CefRefPtr<CefLifeSpanHandler> handler =
            self->client_ ? self->client_->GetLifeSpanHandler() : nullptr) {
        // DoClose's answer is not consulted, because the window is going either way.
        handler->DoClose(self.get());
    }
    // Its window is being destroyed already.
    self->host_ = nullptr;
    self->Destroy();
}

void BrowserImpl::OnProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                      gpointer data) {
    CefRefPtr<BrowserImpl> self(static_cast<BrowserImpl*>(data));
    // Only the sub-frames are dropped when the process ends; the main frame stays.
    self->FramesGone();
    cef_termination_status_t status =
        reason == WEBKIT_WEB_PROCESS_CRASHED ? TS_PROCESS_CRASHED : TS_PROCESS_WAS_KILLED;
    cef_log::Debug("web process of browser %d ended (%d)", self->id_, static_cast<int>(reason));
    if (CefRefPtr<CefRequestHandler> handler =
            self->client_ ? self->client_->GetRequestHandler() : nullptr) {
        handler->OnRenderProcessTerminated(self.get(), status);
    }
}

gboolean BrowserImpl::OnUserMessage(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
    CefRefPtr<BrowserImpl> self(static_cast<BrowserImpl*>(data));
    const char* name = webkit_user_message_get_name(message);
    GVariant* parameters = webkit_user_message_get_parameters(message);
    // Process messages are consumed whatever their payload. Malformed ones are logged and dropped,
    // and without a client a decoded message goes nowhere.
    if (g_strcmp0(name, cef_wire::kProcessMessage) == 0) {
        CefRefPtr<CefProcessMessage> decoded = cef_wire::DecodeMessage(parameters);
        if (!decoded) {
            cef_log::Warning("malformed process message from the web process of browser %d",
                             self->id_);
            return TRUE;
        }
        if (self->client_) {
            self->client_->OnProcessMessageReceived(self.get(), PID_RENDERER, decoded);
        }
        return TRUE;
    }
    // A message without parameters, unless it is a process message, is reported as not handled.
    if (!parameters) {
        return FALSE;
    }
    if (g_strcmp0(name, cef_wire::kFrameCommitted) == 0) {
        self->OnFrameCommitted(parameters);
    } else if (g_strcmp0(name, cef_wire::kFrameGone) == 0) {
        self->OnFrameGone(parameters);
    } else if (g_strcmp0(name, cef_wire::kFrameLoaded) == 0) {
        self->OnFrameLoaded(parameters);
    } else {
        // Unknown names return FALSE, reporting the message as not handled.
        return FALSE;
    }
    return TRUE;
}

}  // namespace cef_browser
