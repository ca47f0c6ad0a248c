#include "platform/cef/browser/browser_impl.h"

#include <cmath>

#include "platform/cef/browser/runtime.h"
#include "platform/cef/browser/window_host.h"
#include "platform/cef/common/closure_task.h"
#include "platform/cef/common/layer_log.h"
#include "platform/cef/common/wire.h"
#include "platform/win/ui/window.h"

namespace cef_browser {

namespace {

constexpr char kBrowserKey[] = "cef-browser";

cef_errorcode_t ErrorCodeOf(const GError* error) {
    if (!error) {
        return ERR_FAILED;
    }
    if (error->domain == WEBKIT_NETWORK_ERROR) {
        switch (error->code) {
            case WEBKIT_NETWORK_ERROR_CANCELLED:
                return ERR_ABORTED;
            case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL:
                return ERR_UNKNOWN_URL_SCHEME;
            case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST:
                return ERR_FILE_NOT_FOUND;
            case WEBKIT_NETWORK_ERROR_TRANSPORT:
                return ERR_CONNECTION_FAILED;
            default:
                return ERR_FAILED;
        }
    }
    if (error->domain == WEBKIT_POLICY_ERROR) {
        switch (error->code) {
            case WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI:
                return ERR_UNKNOWN_URL_SCHEME;
            case WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT:
                return ERR_UNSAFE_PORT;
            default:
                return ERR_ABORTED;
        }
    }
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
            case G_IO_ERROR_CANCELLED:
                return ERR_ABORTED;
            case G_IO_ERROR_CONNECTION_REFUSED:
                return ERR_CONNECTION_REFUSED;
            case G_IO_ERROR_TIMED_OUT:
                return ERR_TIMED_OUT;
            case G_IO_ERROR_HOST_NOT_FOUND:
                return ERR_NAME_NOT_RESOLVED;
            case G_IO_ERROR_HOST_UNREACHABLE:
            case G_IO_ERROR_NETWORK_UNREACHABLE:
                return ERR_ADDRESS_UNREACHABLE;
            case G_IO_ERROR_CONNECTION_CLOSED:
                return ERR_CONNECTION_CLOSED;
            default:
                return ERR_FAILED;
        }
    }
    if (error->domain == G_RESOLVER_ERROR) {
        return ERR_NAME_NOT_RESOLVED;
    }
    if (error->domain == G_TLS_ERROR) {
        return ERR_SSL_PROTOCOL_ERROR;
    }
    if (g_strcmp0(g_quark_to_string(error->domain), "soup-session-error-quark") == 0 &&
        error->code == SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS) {
        return ERR_TOO_MANY_REDIRECTS;
    }
    return ERR_FAILED;
}

bool HasAttachmentDisposition(WebKitURIResponse* response) {
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    if (!headers) {
        return false;
    }
    const char* disposition = soup_message_headers_get_one(headers, "Content-Disposition");
    return disposition && g_ascii_strncasecmp(disposition, "attachment", 10) == 0;
}

CefRefPtr<CefRequest> RequestOf(WebKitURIRequest* uri_request) {
    CefRefPtr<CefRequest> request = CefRequest::Create();
    CefRequest::HeaderMap headers;
    if (SoupMessageHeaders* http = webkit_uri_request_get_http_headers(uri_request)) {
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, http);
        const char* name;
        const char* value;
        while (soup_message_headers_iter_next(&iter, &name, &value)) {
            headers.emplace(name, value);
        }
    }
    const char* method = webkit_uri_request_get_http_method(uri_request);
    request->Set(webkit_uri_request_get_uri(uri_request), method ? method : "GET", nullptr,
                 headers);
    request->MarkReadOnly();
    return request;
}

}  // namespace

BrowserImpl::BrowserImpl(WebKitWebView* view, CefRefPtr<CefClient> client, bool is_popup,
                         CefWindowHandle opener)
    : view_(view), client_(client), opener_(opener), is_popup_(is_popup) {
    g_object_ref_sink(view_);
    id_ = static_cast<int>(webkit_web_view_get_page_id(view_));
}

BrowserImpl::~BrowserImpl() {
    if (view_) {
        g_object_unref(view_);
    }
}

CefRefPtr<BrowserImpl> BrowserImpl::Create(WebKitWebView* view, CefRefPtr<CefClient> client,
                                           const CefWindowInfo& info,
                                           const CefBrowserSettings& settings, bool is_popup,
                                           CefWindowHandle opener) {
    CefRefPtr<BrowserImpl> browser = new BrowserImpl(view, client, is_popup, opener);
    browser->settings_ = settings;
    browser->main_frame_ = new FrameImpl(browser.get(), 0, true);
    if (info.transparent_painting) {
        GdkRGBA clear = {0, 0, 0, 0};
        webkit_web_view_set_background_color(view, &clear);
    }
    browser->host_ = CreateHostWindow(GTK_WIDGET(view), info);
    if (!browser->host_) {
        browser->closed_ = true;
        browser->main_frame_->Invalidate();
        return nullptr;
    }
    g_object_set_data(G_OBJECT(view), kBrowserKey, browser.get());
    browser->Connect();
    if (Runtime* runtime = GetRuntime()) {
        runtime->browsers[browser->id_] = browser;
    }
    return browser;
}

BrowserImpl* BrowserImpl::FromView(WebKitWebView* view) {
    return view ? static_cast<BrowserImpl*>(g_object_get_data(G_OBJECT(view), kBrowserKey))
                : nullptr;
}

void BrowserImpl::Connect() {
    g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
    g_signal_connect(view_, "notify::is-loading", G_CALLBACK(OnLoadingNotify), this);
    g_signal_connect(view_, "notify::uri", G_CALLBACK(OnUriNotify), this);
    g_signal_connect(view_, "notify::title", G_CALLBACK(OnTitleNotify), this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(view_, "create", G_CALLBACK(OnCreate), this);
    g_signal_connect(view_, "close", G_CALLBACK(OnClose), this);
    g_signal_connect(view_, "destroy", G_CALLBACK(OnDestroy), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(OnProcessTerminated), this);
    g_signal_connect(view_, "context-menu", G_CALLBACK(OnContextMenu), this);
    g_signal_connect(view_, "user-message-received", G_CALLBACK(OnUserMessage), this);
    g_signal_connect(view_, "drag-motion", G_CALLBACK(OnDragMotion), this);
    g_signal_connect(view_, "drag-leave", G_CALLBACK(OnDragLeave), this);
    g_signal_connect(view_, "drag-drop", G_CALLBACK(OnDragDrop), this);
}

// --- CefBrowser --------------------------------------------------------------

bool BrowserImpl::CanGoBack() {
    return view_ && !closed_ && webkit_web_view_can_go_back(view_);
}

void BrowserImpl::GoBack() {
    CefRefPtr<BrowserImpl> self(this);
    RunOnUi([self] {
        if (!self->closed_) {
            webkit_web_view_go_back(self->view_);
        }
    });
}

bool BrowserImpl::CanGoForward() {
    return view_ && !closed_ && webkit_web_view_can_go_forward(view_);
}

void BrowserImpl::GoForward() {
    CefRefPtr<BrowserImpl> self(this);
    RunOnUi([self] {
        if (!self->closed_) {
            webkit_web_view_go_forward(self->view_);
        }
    });
}

bool BrowserImpl::IsLoading() {
    return view_ && !closed_ && webkit_web_view_is_loading(view_);
}

void BrowserImpl::Reload() {
    CefRefPtr<BrowserImpl> self(this);
    RunOnUi([self] {
        if (!self->closed_) {
            webkit_web_view_reload(self->view_);
        }
    });
}

void BrowserImpl::ReloadIgnoreCache() {
    CefRefPtr<BrowserImpl> self(this);
    RunOnUi([self] {
        if (!self->closed_) {
            webkit_web_view_reload_bypass_cache(self->view_);
        }
    });
}

void BrowserImpl::StopLoad() {
    CefRefPtr<BrowserImpl> self(this);
    RunOnUi([self] {
        if (!self->closed_) {
            webkit_web_view_stop_loading(self->view_);
        }
    });
}

bool BrowserImpl::IsSame(CefRefPtr<CefBrowser> that) {
    return that && that->GetIdentifier() == id_;
}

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
    if (identifier != 0 && main_frame_->GetIdentifier() == identifier) {
        return main_frame_.get();
    }
    return SubFrame(identifier).get();
}

CefRefPtr<CefFrame> BrowserImpl::GetFrame(const CefString& name) {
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
    return sub_frames_.size() + 1;
}

void BrowserImpl::GetFrameIdentifiers(std::vector<int64_t>& identifiers) {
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
    GVariant* encoded = cef_wire::EncodeMessage(*message);
    if (!encoded) {
        cef_log::Warning("process message \"%s\" is nested too deeply to send",
                         message->GetName().c_str());
        return false;
    }
    g_variant_ref_sink(encoded);
    CefRefPtr<BrowserImpl> self(this);
    RunOnUi([self, encoded] {
        if (!self->closed_) {
            self->SendToPage(cef_wire::kProcessMessage, encoded);
        }
        g_variant_unref(encoded);
    });
    return true;
}

void BrowserImpl::SendToPage(const char* name, GVariant* parameters) {
    if (closed_ || !view_) {
        if (parameters) {
            g_variant_unref(g_variant_ref_sink(parameters));
        }
        return;
    }
    WebKitUserMessage* message = webkit_user_message_new(name, parameters);
    webkit_web_view_send_message_to_page(view_, message, nullptr, nullptr, nullptr);
}

// --- CefBrowserHost ----------------------------------------------------------

void BrowserImpl::CloseBrowser(bool force_close) {
    CefRefPtr<BrowserImpl> self(this);
    UiQueue().Post(cef_tasks::Closure([self, force_close] {
                       if (self->closed_) {
                           return;
                       }
                       if (force_close) {
                           self->AskToClose();
                       } else {
                           // The page may object (beforeunload); the view's
                           // "close" signal follows when it does not.
                           webkit_web_view_try_close(self->view_);
                       }
                   }),
                   0);
}

void BrowserImpl::AskToClose() {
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

void BrowserImpl::Destroy() {
    if (closed_) {
        return;
    }
    closed_ = true;
    closing_ = true;
    CefRefPtr<BrowserImpl> self(this);
    g_signal_handlers_disconnect_by_data(view_, this);
    g_object_set_data(G_OBJECT(view_), kBrowserKey, nullptr);
    // The browser's window goes, and the view with it.
    if (win::HWND host = host_) {
        host_ = nullptr;
        win::DestroyWindow(host);
    }
    if (CefRefPtr<CefLifeSpanHandler> handler = client_ ? client_->GetLifeSpanHandler() : nullptr) {
        handler->OnBeforeClose(this);
    }
    FramesGone();
    main_frame_->Invalidate();
    // A closed browser lets go of its client, which often holds the browser.
    CefRefPtr<CefClient> client;
    {
        std::lock_guard<std::mutex> lock(lock_);
        client.swap(client_);
    }
    if (Runtime* runtime = GetRuntime()) {
        runtime->browsers.erase(id_);
    }
}

void BrowserImpl::SetFocus(bool enable) {
    CefRefPtr<BrowserImpl> self(this);
    RunOnUi([self, enable] {
        if (!self->closed_ && enable) {
            gtk_widget_grab_focus(GTK_WIDGET(self->view_));
        }
    });
}

CefWindowHandle BrowserImpl::GetWindowHandle() {
    return closed_ ? nullptr : host_;
}

// Zoom levels count steps of 20 %, as the program's engine did.
double BrowserImpl::GetZoomLevel() {
    if (closed_) {
        return 0.0;
    }
    return std::log(webkit_web_view_get_zoom_level(view_)) / std::log(1.2);
}

void BrowserImpl::SetZoomLevel(double zoomLevel) {
    CefRefPtr<BrowserImpl> self(this);
    RunOnUi([self, zoomLevel] {
        if (!self->closed_) {
            webkit_web_view_set_zoom_level(self->view_, std::pow(1.2, zoomLevel));
        }
    });
}

void BrowserImpl::StartDownload(const CefString& url) {
    CefRefPtr<BrowserImpl> self(this);
    std::string address = url.ToString();
    RunOnUi([self, address] {
        if (!self->closed_ && !address.empty()) {
            WebKitDownload* download = webkit_web_view_download_uri(self->view_, address.c_str());
            if (download) {
                g_object_unref(download);
            }
        }
    });
}

void BrowserImpl::Print() {
    CefRefPtr<BrowserImpl> self(this);
    RunOnUi([self] {
        if (self->closed_) {
            return;
        }
        WebKitPrintOperation* operation = webkit_print_operation_new(self->view_);
        GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(self->view_));
        webkit_print_operation_run_dialog(operation,
                                          GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
        g_object_unref(operation);
    });
}

// --- layer --------------------------------------------------------------------

void BrowserImpl::FramesGone() {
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
    std::string address = url.empty() ? "about:blank" : url;
    alternate_url_ = address;
    ++alternate_loads_;
    webkit_web_view_load_alternate_html(view_, html.c_str(), address.c_str(), address.c_str());
}

void BrowserImpl::OnFrameCommitted(GVariant* parameters) {
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(xxbayay)"))) {
        return;
    }
    gint64 id = 0;
    gint64 parent = 0;
    gboolean is_main = FALSE;
    GVariant* name = nullptr;
    GVariant* url = nullptr;
    g_variant_get(parameters, "(xxb@ay@ay)", &id, &parent, &is_main, &name, &url);
    std::string name_text = cef_wire::TextOf(name);
    std::string url_text = cef_wire::TextOf(url);
    g_variant_unref(name);
    g_variant_unref(url);
    if (is_main) {
        main_frame_->Update(id, name_text, url_text);
        return;
    }
    CefRefPtr<FrameImpl> frame = SubFrame(id);
    if (!frame) {
        frame = new FrameImpl(this, id, false);
        std::lock_guard<std::mutex> lock(lock_);
        sub_frames_[id] = frame;
    }
    frame->Update(id, name_text, url_text);
    if (CefRefPtr<CefLoadHandler> handler = client_ ? client_->GetLoadHandler() : nullptr) {
        handler->OnLoadStart(this, frame.get());
    }
}

void BrowserImpl::OnFrameGone(GVariant* parameters) {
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
    GVariant* url = nullptr;
    g_variant_get(parameters, "(x@ay)", &id, &url);
    std::string url_text = cef_wire::TextOf(url);
    g_variant_unref(url);
    CefRefPtr<FrameImpl> frame = SubFrame(id);
    if (!frame) {
        return;
    }
    frame->Update(id, frame->GetName().ToString(), url_text);
    if (CefRefPtr<CefLoadHandler> handler = client_ ? client_->GetLoadHandler() : nullptr) {
        handler->OnLoadEnd(this, frame.get(), 200);
    }
}

// --- signals ------------------------------------------------------------------

void BrowserImpl::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    CefRefPtr<BrowserImpl> self(static_cast<BrowserImpl*>(data));
    CefRefPtr<CefLoadHandler> handler = self->client_ ? self->client_->GetLoadHandler() : nullptr;
    if (event == WEBKIT_LOAD_STARTED) {
        self->load_failed_ = false;
        return;
    }
    if (event == WEBKIT_LOAD_COMMITTED) {
        if (handler) {
            handler->OnLoadStart(self.get(), self->main_frame_.get());
        }
        return;
    }
    if (event != WEBKIT_LOAD_FINISHED) {
        return;
    }
    if (self->load_failed_) {
        self->load_failed_ = false;
        return;
    }
    int status = 200;
    if (WebKitWebResource* resource = webkit_web_view_get_main_resource(view)) {
        if (WebKitURIResponse* response = webkit_web_resource_get_response(resource)) {
            guint code = webkit_uri_response_get_status_code(response);
            if (code != 0) {
                status = static_cast<int>(code);
            }
        }
    }
    if (handler) {
        handler->OnLoadEnd(self.get(), self->main_frame_.get(), status);
    }
}

gboolean BrowserImpl::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                   gpointer data) {
    CefRefPtr<BrowserImpl> self(static_cast<BrowserImpl*>(data));
    self->load_failed_ = true;
    cef_errorcode_t code = ErrorCodeOf(error);
    std::string failed = uri ? uri : "";
    if (code == ERR_UNKNOWN_URL_SCHEME) {
        CefRefPtr<CefRequestHandler> requests =
            self->client_ ? self->client_->GetRequestHandler() : nullptr;
        bool allow = false;
        if (requests) {
            requests->OnProtocolExecution(self.get(), failed, allow);
        }
        if (allow) {
            GError* launch_error = nullptr;
            if (!g_app_info_launch_default_for_uri(failed.c_str(), nullptr, &launch_error)) {
                cef_log::Warning("no program opens %s: %s", failed.c_str(),
                                 launch_error ? launch_error->message : "unknown");
                g_clear_error(&launch_error);
            }
        }
    }
    if (CefRefPtr<CefLoadHandler> handler =
            self->client_ ? self->client_->GetLoadHandler() : nullptr) {
        handler->OnLoadError(self.get(), self->main_frame_.get(), code, error ? error->message : "",
                             failed);
    }
    // No page of the engine's own: what shows is the program's business.
    return TRUE;
}

void BrowserImpl::OnLoadingNotify(GObject*, GParamSpec*, gpointer data) {
    CefRefPtr<BrowserImpl> self(static_cast<BrowserImpl*>(data));
    if (CefRefPtr<CefLoadHandler> handler =
            self->client_ ? self->client_->GetLoadHandler() : nullptr) {
        handler->OnLoadingStateChange(self.get(), self->IsLoading(), self->CanGoBack(),
                                      self->CanGoForward());
    }
}

void BrowserImpl::OnUriNotify(GObject*, GParamSpec*, gpointer data) {
    CefRefPtr<BrowserImpl> self(static_cast<BrowserImpl*>(data));
    const char* uri = webkit_web_view_get_uri(self->view_);
    self->main_frame_->GetURL();  // keeps the address other threads read
    if (CefRefPtr<CefDisplayHandler> handler =
            self->client_ ? self->client_->GetDisplayHandler() : nullptr) {
        handler->OnAddressChange(self.get(), self->main_frame_.get(), uri ? uri : "");
    }
}

void BrowserImpl::OnTitleNotify(GObject*, GParamSpec*, gpointer data) {
    CefRefPtr<BrowserImpl> self(static_cast<BrowserImpl*>(data));
    const char* title = webkit_web_view_get_title(self->view_);
    if (CefRefPtr<CefDisplayHandler> handler =
            self->client_ ? self->client_->GetDisplayHandler() : nullptr) {
        handler->OnTitleChange(self.get(), title ? title : "");
    }
}

gboolean BrowserImpl::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer data) {
    CefRefPtr<BrowserImpl> self(static_cast<BrowserImpl*>(data));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        return self->DecideNavigation(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        // What the view cannot show, or what the server sends as an
        // attachment, becomes a download.
        auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        WebKitURIResponse* response =
            webkit_response_policy_decision_get_response(response_decision);
        if (HasAttachmentDisposition(response) ||
            !webkit_response_policy_decision_is_mime_type_supported(response_decision)) {
            webkit_policy_decision_download(decision);
            return TRUE;
        }
    }
    return FALSE;
}

bool BrowserImpl::DecideNavigation(WebKitNavigationPolicyDecision* decision) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(decision);
    WebKitURIRequest* uri_request = webkit_navigation_action_get_request(action);
    std::string uri = webkit_uri_request_get_uri(uri_request);
    if (!alternate_url_.empty() && uri == alternate_url_) {
        // The program's own content: nothing is requested for it.
        alternate_url_.clear();
        return false;
    }
    CefRefPtr<CefRequestHandler> handler = client_ ? client_->GetRequestHandler() : nullptr;
    if (!handler) {
        return false;
    }
    CefRefPtr<CefFrame> frame = main_frame_.get();
    if (const char* name = webkit_navigation_action_get_frame_name(action)) {
        if (CefRefPtr<CefFrame> named = GetFrame(CefString(name)); named && *name) {
            frame = named;
        }
    }
    CefRefPtr<CefRequest> request = RequestOf(uri_request);
    if (handler->OnBeforeBrowse(this, frame, request,
                                webkit_navigation_action_is_redirect(action))) {
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
        ReportAborted(frame, uri);
        return true;
    }
    // The request handler's resource hook runs on the IO thread; the engine
    // waits for the decision meanwhile.
    CefRefPtr<BrowserImpl> self(this);
    WebKitPolicyDecision* pending = WEBKIT_POLICY_DECISION(g_object_ref(decision));
    const unsigned alternate_loads = alternate_loads_;
    const bool main = frame->IsMain();
    bool posted = IoThread().Post(
        cef_tasks::Closure([self, handler, frame, request, pending, uri, alternate_loads, main] {
            bool cancel = handler->OnBeforeResourceLoad(self.get(), frame, request);
            bool back = UiQueue().Post(
                cef_tasks::Closure([self, frame, pending, cancel, uri, alternate_loads, main] {
                    if (cancel) {
                        webkit_policy_decision_ignore(pending);
                        self->ReportAborted(frame, uri);
                    } else if (main && self->alternate_loads_ != alternate_loads) {
                        // The hook showed a page of the program's own in its
                        // place: going on with the address would race that
                        // page's load (and could leave the frame empty).
                        webkit_policy_decision_ignore(pending);
                    } else {
                        webkit_policy_decision_use(pending);
                    }
                    g_object_unref(pending);
                }),
                0);
            if (!back) {
                g_object_unref(pending);
            }
        }),
        0);
    if (!posted) {
        webkit_policy_decision_use(pending);
        g_object_unref(pending);
    }
    return true;
}

// A navigation the client cancelled ends as an aborted load, as a request
// the network layer cancels would.
void BrowserImpl::ReportAborted(CefRefPtr<CefFrame> frame, const std::string& url) {
    if (closed_) {
        return;
    }
    if (CefRefPtr<CefLoadHandler> handler = client_ ? client_->GetLoadHandler() : nullptr) {
        handler->OnLoadError(this, frame, ERR_ABORTED, "cancelled", url);
    }
}

GtkWidget* BrowserImpl::OnCreate(WebKitWebView* view, WebKitNavigationAction* action,
                                 gpointer data) {
    CefRefPtr<BrowserImpl> self(static_cast<BrowserImpl*>(data));
    WebKitURIRequest* uri_request = webkit_navigation_action_get_request(action);
    const char* uri = uri_request ? webkit_uri_request_get_uri(uri_request) : "";
    const char* frame_name = webkit_navigation_action_get_frame_name(action);

    CefWindowInfo info;
    info.SetAsPopup(nullptr, CefString());
    CefRefPtr<CefClient> client = self->client_;
    CefBrowserSettings settings = self->settings_;
    CefPopupFeatures features;
    bool no_javascript_access = false;
    CefRefPtr<CefLifeSpanHandler> handler = client ? client->GetLifeSpanHandler() : nullptr;
    if (handler && handler->OnBeforePopup(self.get(), self->main_frame_.get(), uri ? uri : "",
                                          frame_name ? frame_name : "", features, info, client,
                                          settings, &no_javascript_access)) {
        return nullptr;
    }
    if (!client) {
        client = self->client_;
    }
    WebKitSettings* engine_settings = MakeSettings(settings);
    WebKitUserContentManager* content = MakeUserContent(settings);
    auto* popup =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", view, "settings",
                                     engine_settings, "user-content-manager", content, nullptr));
    g_object_unref(engine_settings);
    if (content) {
        g_object_unref(content);
    }
    CefRefPtr<BrowserImpl> browser = Create(popup, client, info, settings, true, self->host_);
    if (!browser) {
        return nullptr;
    }
    if (CefRefPtr<CefLifeSpanHandler> popup_handler = client->GetLifeSpanHandler()) {
        popup_handler->OnAfterCreated(browser.get());
    }
    return GTK_WIDGET(popup);
}

void BrowserImpl::OnClose(WebKitWebView*, gpointer data) {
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
        handler->DoClose(self.get());
    }
    // Its window is being destroyed already.
    self->host_ = nullptr;
    self->Destroy();
}

void BrowserImpl::OnProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                      gpointer data) {
    CefRefPtr<BrowserImpl> self(static_cast<BrowserImpl*>(data));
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
        return FALSE;
    }
    return TRUE;
}

// --- drag and drop -------------------------------------------------------------

namespace {

class DragDataImpl : public CefDragData {
public:
    DragDataImpl(bool link, bool file) : link_(link), file_(file) {}
    bool IsLink() override { return link_; }
    bool IsFragment() override { return !link_ && !file_; }
    bool IsFile() override { return file_; }
    // The dragged content itself is known only at the drop.
    CefString GetLinkURL() override { return CefString(); }
    CefString GetFragmentText() override { return CefString(); }
    CefString GetFileName() override { return CefString(); }

private:
    bool link_;
    bool file_;
    IMPLEMENT_REFCOUNTING(DragDataImpl);
};

unsigned MaskOf(GdkDragAction actions) {
    unsigned mask = DRAG_OPERATION_NONE;
    if (actions & GDK_ACTION_COPY) {
        mask |= DRAG_OPERATION_COPY;
    }
    if (actions & GDK_ACTION_LINK) {
        mask |= DRAG_OPERATION_LINK;
    }
    if (actions & GDK_ACTION_MOVE) {
        mask |= DRAG_OPERATION_MOVE;
    }
    if (actions & GDK_ACTION_PRIVATE) {
        mask |= DRAG_OPERATION_PRIVATE;
    }
    return mask;
}

}  // namespace

gboolean BrowserImpl::OnDragMotion(GtkWidget*, GdkDragContext* drag, gint, gint, guint time,
                                   gpointer data) {
    auto* self = static_cast<BrowserImpl*>(data);
    if (!self->drag_asked_) {
        self->drag_asked_ = true;
        self->drag_refused_ = false;
        CefRefPtr<CefDragHandler> handler =
            self->client_ ? self->client_->GetDragHandler() : nullptr;
        if (handler) {
            bool link = false;
            bool file = false;
            for (GList* t = gdk_drag_context_list_targets(drag); t; t = t->next) {
                gchar* target = gdk_atom_name(GDK_POINTER_TO_ATOM(t->data));
                link = link || g_strcmp0(target, "_NETSCAPE_URL") == 0 ||
                       g_strcmp0(target, "text/x-moz-url") == 0;
                file = file || g_strcmp0(target, "text/uri-list") == 0;
                g_free(target);
            }
            CefRefPtr<CefDragData> drag_data = new DragDataImpl(link, file && !link);
            self->drag_refused_ =
                handler->OnDragEnter(self, drag_data,
                                     static_cast<cef_drag_operations_mask_t>(
                                         MaskOf(gdk_drag_context_get_actions(drag))));
        }
    }
    if (self->drag_refused_) {
        gdk_drag_status(drag, static_cast<GdkDragAction>(0), time);
        return TRUE;
    }
    return FALSE;
}

void BrowserImpl::OnDragLeave(GtkWidget*, GdkDragContext*, guint, gpointer data) {
    static_cast<BrowserImpl*>(data)->drag_asked_ = false;
}

gboolean BrowserImpl::OnDragDrop(GtkWidget*, GdkDragContext* drag, gint, gint, guint time,
                                 gpointer data) {
    auto* self = static_cast<BrowserImpl*>(data);
    self->drag_asked_ = false;
    if (self->drag_refused_) {
        gtk_drag_finish(drag, FALSE, FALSE, time);
        return TRUE;
    }
    return FALSE;
}

}  // namespace cef_browser
