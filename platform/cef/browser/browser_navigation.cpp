// What a browser's view reports of its loads (start, end, failure, the
// loading state, address and title) and the decisions it asks for:
// navigations, responses that become downloads, and pop-ups.

#include <gio/gio.h>

#include <algorithm>
#include <iterator>

#include "platform/glib/gobject_ptr.h"

#include "platform/cef/browser/browser_impl.h"
#include "platform/cef/browser/runtime.h"
#include "platform/cef/common/closure_task.h"
#include "platform/cef/common/layer_log.h"

namespace cef_browser {

namespace {

// The address the view commits in place of a load it refused; RefusedByEngine compares the
// committed address with it. A load that really was aimed at about:blank is not counted as
// refused.
constexpr char kBlankPage[] = "about:blank";

// The ports the engine never connects to: the "bad ports" of the Fetch
// standard, which WebKit follows.
constexpr int kRefusedPorts[] = {
    1,    7,    9,    11,   13,   15,   17,   19,   20,   21,   22,   23,   25,   37,
    42,   43,   53,   69,   77,   79,   87,   95,   101,  102,  103,  104,  109,  110,
    111,  113,  115,  117,  119,  123,  135,  137,  139,  143,  161,  179,  389,  427,
    465,  512,  513,  514,  515,  526,  530,  531,  532,  540,  548,  554,  556,  563,
    587,  601,  636,  989,  990,  993,  995,  1719, 1720, 1723, 2049, 3659, 4045, 4190,
    5060, 5061, 6000, 6566, 6665, 6666, 6667, 6668, 6669, 6679, 6697, 10080};

bool IsRefusedPort(const std::string& url) {
    // An address GLib cannot parse counts as not refused for its port, so ReportRefused then
    // reports it as an invalid address.
    GUri* parsed = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!parsed) {
        return false;
    }
    const int port = g_uri_get_port(parsed);
    const bool web = g_strcmp0(g_uri_get_scheme(parsed), "http") == 0 ||
                     g_strcmp0(g_uri_get_scheme(parsed), "https") == 0;
    // The scheme and port are read before the unref because the scheme string belongs to the
    // parsed URI.
    g_uri_unref(parsed);
    return web && std::find(std::begin(kRefusedPorts), std::end(kRefusedPorts), port) !=
                      std::end(kRefusedPorts);
}

// Maps an engine or GIO error onto the nearest CEF error code by checking its domain, then its
// code. A null error, an unknown domain and an unknown code each end as ERR_FAILED, except in the
// policy domain, where an unknown code ends as ERR_ABORTED.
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
    // A policy error means the engine itself declined the load: a scheme it cannot show, or a port
    // it does not connect to.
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
    // The libsoup domain is matched by its quark's name, not by a domain macro. Only too many
    // redirects gets its own code; any other libsoup error falls to ERR_FAILED.
    if (g_strcmp0(g_quark_to_string(error->domain), "soup-session-error-quark") == 0 &&
        error->code == SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS) {
        return ERR_TOO_MANY_REDIRECTS;
    }
    return ERR_FAILED;
}

// Compares only the first 10 characters, the length of "attachment", ignoring case. So
// "Attachment; filename=a.zip" counts and "inline" does not. A response without HTTP headers, such
// as a file: one, never counts.
bool HasAttachmentDisposition(WebKitURIResponse* response) {
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    if (!headers) {
        return false;
    }
    const char* disposition = soup_message_headers_get_one(headers, "Content-Disposition");
    return disposition && g_ascii_strncasecmp(disposition, "attachment", 10) == 0;
}

// How CEF names what started a navigation.
cef_transition_type_t TransitionOf(WebKitNavigationAction* action) {
    switch (webkit_navigation_action_get_navigation_type(action)) {
        case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
            return TT_LINK;
        case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
        case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
            return TT_FORM_SUBMIT;
        case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
            return static_cast<cef_transition_type_t>(TT_EXPLICIT | TT_FORWARD_BACK_FLAG);
        case WEBKIT_NAVIGATION_TYPE_RELOAD:
            return TT_RELOAD;
        default:
            return TT_EXPLICIT;
    }
}

// Builds the read-only CefRequest handed to OnBeforeBrowse and OnBeforeResourceLoad. It copies the
// request's address and HTTP headers, uses "GET" when the engine gives no method, and sends no
// body. Once marked read-only, the handlers cannot change the request.
CefRefPtr<CefRequest> RequestOf(WebKitURIRequest* uri_request, cef_transition_type_t transition) {
    CefRefPtr<CefRequest> request = CefRequest::Create();
    request->SetTransitionType(transition);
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

void BrowserImpl::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    // The reference keeps the browser alive while client handlers run, even if one of them closes
    // it.
    CefRefPtr<BrowserImpl> self(static_cast<BrowserImpl*>(data));
    CefRefPtr<CefLoadHandler> handler = self->client_ ? self->client_->GetLoadHandler() : nullptr;
    // A new load clears any failure flag left over from the last one and records the address it
    // began with. RefusedByEngine needs that address at commit time.
    if (event == WEBKIT_LOAD_STARTED) {
        self->load_failed_ = false;
        const char* uri = webkit_web_view_get_uri(view);
        self->started_url_ = uri ? uri : "";
        return;
    }
    if (event == WEBKIT_LOAD_COMMITTED) {
        // A load that started for some address and committed about:blank was refused by the
        // engine. It is reported as an error rather than as a load start, and ReportRefused sets
        // load_failed_, so its finish gives no OnLoadEnd either.
        if (self->RefusedByEngine(view)) {
            self->ReportRefused(self->started_url_);
            return;
        }
        if (handler) {
            handler->OnLoadStart(self.get(), self->main_frame_.get());
        }
        return;
    }
    if (event != WEBKIT_LOAD_FINISHED) {
        return;
    }
    // A failed load, reported by OnLoadFailed or ReportRefused, still finishes. Clearing the flag
    // here skips OnLoadEnd for it, so the client sees either an error or a load end, not both.
    if (self->load_failed_) {
        self->load_failed_ = false;
        return;
    }
    // A response without an HTTP status, such as a file: or data: page, reports 0. That leaves the
    // default of 200, so OnLoadEnd always gets a status.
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
    // The engine has no handler for the scheme. The request handler may set `allow` to pass the
    // address to the desktop's default program for it; `allow` starts false, so with no handler
    // nothing is launched.
    if (code == ERR_UNKNOWN_URL_SCHEME) {
        CefRefPtr<CefRequestHandler> requests =
            self->client_ ? self->client_->GetRequestHandler() : nullptr;
        bool allow = false;
        if (requests) {
            requests->OnProtocolExecution(self.get(), failed, allow);
        }
        if (allow) {
            glib::GErrorPtr launch_error;
            // Failing to launch is only logged. The load error below is reported either way.
            if (!g_app_info_launch_default_for_uri(failed.c_str(), nullptr,
                                                   glib::OutError(launch_error))) {
                cef_log::Warning("no program opens %s: %s", failed.c_str(),
                                 launch_error ? launch_error->message : "unknown");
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
        // Each change of the loading state reports the back and forward state too, read from the
        // view at that moment.
        handler->OnLoadingStateChange(self.get(), self->IsLoading(), self->CanGoBack(),
                                      self->CanGoForward());
    }
}

void BrowserImpl::OnUriNotify(GObject*, GParamSpec*, gpointer data) {
    CefRefPtr<BrowserImpl> self(static_cast<BrowserImpl*>(data));
    const char* uri = webkit_web_view_get_uri(self->view());
    // Only the call's side effect on the main frame is wanted; its return value is not used.
    self->main_frame_->GetURL();  // keeps the address other threads read
    if (CefRefPtr<CefDisplayHandler> handler =
            self->client_ ? self->client_->GetDisplayHandler() : nullptr) {
        handler->OnAddressChange(self.get(), self->main_frame_.get(), uri ? uri : "");
    }
}

void BrowserImpl::OnTitleNotify(GObject*, GParamSpec*, gpointer data) {
    CefRefPtr<BrowserImpl> self(static_cast<BrowserImpl*>(data));
    const char* title = webkit_web_view_get_title(self->view());
    if (CefRefPtr<CefDisplayHandler> handler =
            self->client_ ? self->client_->GetDisplayHandler() : nullptr) {
        handler->OnTitleChange(self.get(), title ? title : "");
    }
}

gboolean BrowserImpl::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer data) {
    CefRefPtr<BrowserImpl> self(static_cast<BrowserImpl*>(data));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        // The navigation decision is handled (TRUE) or left to the engine's default (FALSE), as
        // DecideNavigation returns.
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
            // Responses the view can show and that are not attachments return FALSE below, and the
            // engine shows them.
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
    // The gesture is noted before any early return. TakeGestureNavigation can then match a later
    // download to it even when no request handler is set.
    if (webkit_navigation_action_is_user_gesture(action)) {
        NoteGestureNavigation(uri);
    }
    // Content from LoadAlternate is matched once, by its address, and then forgotten. A later
    // navigation to the same address goes through the handler as usual. Returning false lets the
    // engine go ahead by default.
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
    // A named target frame is used only when the name is not empty and a frame by that name is
    // known; otherwise the main frame is used.
    if (const char* name = webkit_navigation_action_get_frame_name(action)) {
        if (CefRefPtr<CefFrame> named = GetFrame(CefString(name)); named && *name) {
            frame = named;
        }
    }
    CefRefPtr<CefRequest> request = RequestOf(uri_request, TransitionOf(action));
    // If OnBeforeBrowse returns true, the navigation is cancelled at once, and the client hears of
    // it as an aborted load.
    if (handler->OnBeforeBrowse(this, frame, request,
                                webkit_navigation_action_is_redirect(action))) {
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
        ReportAborted(frame, uri);
        return true;
    }
    // The request handler's resource hook runs on the IO thread; the engine
    // waits for the decision meanwhile.
    CefRefPtr<BrowserImpl> self(this);
    // The extra reference keeps the decision alive until a task on the UI queue settles it.
    // Settling it later is why this returns true.
    auto pending = glib::GObjectPtr<WebKitPolicyDecision>::Ref(WEBKIT_POLICY_DECISION(decision));
    // Records how many of the program's own pages have been shown so far. If the count has moved
    // when the answer comes back, for example from 3 to 4, LoadAlternate replaced the page in the
    // meantime.
    const unsigned alternate_loads = alternate_loads_;
    const bool main = frame->IsMain();
    bool posted = IoThread().Post(
        cef_tasks::Closure([self, handler, frame, request, pending, uri, alternate_loads, main] {
            // Runs on the IO thread. The result is carried back to the UI thread, because the
            // decision and the browser state may only be touched there.
            bool cancel = handler->OnBeforeResourceLoad(self.get(), frame, request);
            // Not posted when the runtime stops: the decision goes with the task.
            UiQueue().Post(
                cef_tasks::Closure([self, frame, pending, cancel, uri, alternate_loads, main] {
                    if (cancel) {
                        webkit_policy_decision_ignore(pending.get());
                        self->ReportAborted(frame, uri);
                    } else if (main && self->alternate_loads_ != alternate_loads) {
                        // The hook showed a page of the program's own in its
                        // place: going on with the address would race that
                        // page's load (and could leave the frame empty).
                        webkit_policy_decision_ignore(pending.get());
                    } else {
                        webkit_policy_decision_use(pending.get());
                    }
                }),
                0);
        }),
        0);
    // When the IO thread takes no task, the navigation goes ahead without the resource hook rather
    // than leaving the engine waiting.
    if (!posted) {
        webkit_policy_decision_use(pending.get());
    }
    return true;
}

// Requires a non-empty start address other than about:blank. A load begun for about:blank itself,
// or with no known address, is never treated as refused.
bool BrowserImpl::RefusedByEngine(WebKitWebView* view) const {
    const char* committed = webkit_web_view_get_uri(view);
    return committed && g_strcmp0(committed, kBlankPage) == 0 && !started_url_.empty() &&
           started_url_ != kBlankPage;
}

void BrowserImpl::ReportRefused(const std::string& url) {
    load_failed_ = true;
    cef_log::Warning("the engine refused to load %s", url.c_str());
    if (CefRefPtr<CefLoadHandler> handler = client_ ? client_->GetLoadHandler() : nullptr) {
        handler->OnLoadError(this, main_frame_.get(),
                             IsRefusedPort(url) ? ERR_UNSAFE_PORT : ERR_ADDRESS_INVALID,
                             "refused by the engine", url);
    }
}

// A navigation the client cancelled ends as an aborted load, as a request
// the network layer cancels would.
void BrowserImpl::ReportAborted(CefRefPtr<CefFrame> frame, const std::string& url) {
    // A decision that comes back after the browser closed tells the client nothing more.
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
    // Starts from pop-up window info. OnBeforePopup may change the window info, the client and the
    // settings through these copies, or cancel the pop-up.
    info.SetAsPopup(nullptr, CefString());
    CefRefPtr<CefClient> client = self->client_;
    CefBrowserSettings settings = self->settings_;
    CefPopupFeatures features;
    features.userGesture = webkit_navigation_action_is_user_gesture(action);
    bool no_javascript_access = false;
    CefRefPtr<CefLifeSpanHandler> handler = client ? client->GetLifeSpanHandler() : nullptr;
    if (handler && handler->OnBeforePopup(self.get(), self->main_frame_.get(), uri ? uri : "",
                                          frame_name ? frame_name : "", features, info, client,
                                          settings, &no_javascript_access)) {
        // A null widget tells the engine that no pop-up was made.
        return nullptr;
    }
    // If the handler cleared the client, the pop-up gets its opener's client.
    if (!client) {
        client = self->client_;
    }
    // A related view shares the opener's web process.
    glib::GObjectPtr<WebKitWebView> popup = NewView(settings, "related-view", view);
    // The pop-up's opener window is this browser's own host window.
    CefRefPtr<BrowserImpl> browser = Create(popup.get(), client, info, settings, true, self->host_);
    if (!browser) {
        return nullptr;
    }
    CefRefPtr<CefLifeSpanHandler> popup_handler = client ? client->GetLifeSpanHandler() : nullptr;
    if (popup_handler) {
        // Create leaves OnAfterCreated to its caller. It goes to the pop-up's client, which may
        // differ from the opener's.
        popup_handler->OnAfterCreated(browser.get());
    }
    if (uri && IsRefusedPort(uri)) {
        // The engine leaves such a pop-up empty without a word; it fails as
        // its opener's loads do, once its creation is through.
        std::string refused = uri;
        // Posting lets the engine take the new view first, so the error follows the pop-up's
        // creation. The pop-up may close before the task runs, so closed_ is checked inside it.
        UiQueue().Post(cef_tasks::Closure([browser, refused] {
                           if (!browser->closed_) {
                               browser->ReportRefused(refused);
                           }
                       }),
                       0);
    }
    // The engine takes the view as it is: the browser and its window hold it.
    return GTK_WIDGET(popup.get());
}

}  // namespace cef_browser
