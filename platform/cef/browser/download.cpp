// Downloads: the engine's WebKitDownload as the client's download item, with
// the destination chosen by the client's download handler.

#include <atomic>

#include "platform/cef/browser/browser_impl.h"
#include "platform/cef/browser/runtime.h"
#include "platform/cef/common/layer_log.h"

namespace cef_browser {

namespace {

// The data key under which each download carries its DownloadState.
constexpr char kStateKey[] = "cef-download";

// Per-download state owned by the engine's download object and freed with it. `canceled` is also
// set on failure, and `decided` blocks a second destination.
struct DownloadState {
    uint32_t id = 0;
    CefRefPtr<BrowserImpl> browser;
    std::string suggested_name;
    std::string path;
    bool complete = false;
    bool canceled = false;
    bool failed = false;
    bool decided = false;
    bool user_gesture = false;
    gint64 started_us = 0;
};

DownloadState* StateOf(WebKitDownload* download) {
    return static_cast<DownloadState*>(g_object_get_data(G_OBJECT(download), kStateKey));
}

// A snapshot of the download as it is now.
class DownloadItemImpl : public CefDownloadItem {
public:
    // The state is copied, so later changes to the download are not seen by this item.
    DownloadItemImpl(WebKitDownload* download, const DownloadState& state) : state_(state) {
        if (WebKitURIRequest* request = webkit_download_get_request(download)) {
            url_ = webkit_uri_request_get_uri(request);
        }
        if (WebKitURIResponse* response = webkit_download_get_response(download)) {
            // A content length of 0 (unknown) makes GetPercentComplete report -1 until completion.
            total_ = static_cast<int64_t>(webkit_uri_response_get_content_length(response));
            const char* mime = webkit_uri_response_get_mime_type(response);
            mime_ = mime ? mime : "";
            if (SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response)) {
                const char* disposition =
                    soup_message_headers_get_one(headers, "Content-Disposition");
                disposition_ = disposition ? disposition : "";
            }
        }
        received_ = static_cast<int64_t>(webkit_download_get_received_data_length(download));
        gint64 elapsed_us = g_get_monotonic_time() - state.started_us;
        // This is the average rate since the download started, not a momentary one. For example,
        // 500000 bytes after 2000000 µs gives 250000 bytes per second; zero elapsed time gives 0.
        speed_ = elapsed_us > 0 ? received_ * G_USEC_PER_SEC / elapsed_us : 0;
    }

    bool IsValid() override { return true; }
    bool IsInProgress() override { return !state_.complete && !state_.canceled && !state_.failed; }
    bool IsComplete() override { return state_.complete; }
    bool IsCanceled() override { return state_.canceled; }
    int64_t GetCurrentSpeed() override { return speed_; }
    int GetPercentComplete() override {
        if (total_ <= 0) {
            return state_.complete ? 100 : -1;
        }
        // For example, 50 of 200 bytes gives 25; integer division rounds down.
        return static_cast<int>(received_ * 100 / total_);
    }
    int64_t GetTotalBytes() override { return total_; }
    int64_t GetReceivedBytes() override { return received_; }
    CefString GetFullPath() override { return state_.path; }
    uint32_t GetId() override { return state_.id; }
    CefString GetURL() override { return url_; }
    CefString GetSuggestedFileName() override { return state_.suggested_name; }
    CefString GetContentDisposition() override { return disposition_; }
    CefString GetMimeType() override { return mime_; }
    bool IsStartedByUserGesture() override { return state_.user_gesture; }

private:
    DownloadState state_;
    std::string url_;
    std::string mime_;
    std::string disposition_;
    int64_t total_ = 0;
    int64_t received_ = 0;
    int64_t speed_ = 0;
    IMPLEMENT_REFCOUNTING(DownloadItemImpl);
};

void SetDestination(WebKitDownload* download, const std::string& path) {
    DownloadState* state = StateOf(download);
    // Only the first destination counts; once a destination is decided, or after cancellation,
    // later calls do nothing.
    if (!state || state->canceled || state->decided) {
        return;
    }
    state->decided = true;
    // The path is stored before conversion, so updates after a refused path still report it. A
    // relative or empty path fails g_filename_to_uri and the download is cancelled.
    state->path = path;
    glib::GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    if (!uri) {
        cef_log::Warning("download path %s is not usable; download cancelled", path.c_str());
        webkit_download_cancel(download);
        return;
    }
    // The destination is used as given: the dialog has already asked about overwriting, and a path
    // from the client is taken as-is.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri.get());
}

void ChooseDestination(WebKitDownload* download, const std::string& proposal) {
    DownloadState* state = StateOf(download);
    if (!state) {
        return;
    }
    // The dialog is parented to the browser's top-level window when that is a window; otherwise it
    // has no parent.
    GtkWidget* view =
        state->browser && state->browser->view() ? GTK_WIDGET(state->browser->view()) : nullptr;
    GtkWidget* top = view ? gtk_widget_get_toplevel(view) : nullptr;
    GtkFileChooserNative* chooser =
        gtk_file_chooser_native_new(nullptr, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr,
                                    GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
    glib::GCharPtr folder(g_path_get_dirname(proposal.c_str()));
    glib::GCharPtr name(g_path_get_basename(proposal.c_str()));
    // The folder is set only for an absolute proposal. For "/srv/out/a.txt" the folder is
    // "/srv/out" and the name "a.txt"; a relative proposal keeps only its base name.
    if (g_path_is_absolute(proposal.c_str())) {
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder.get());
    }
    gtk_file_chooser_set_current_name(
        GTK_FILE_CHOOSER(chooser), proposal.empty() ? state->suggested_name.c_str() : name.get());
    // The chooser holds the download until it goes; it lets itself go once
    // it has answered.
    g_signal_connect_data(
        chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
            auto* d = static_cast<WebKitDownload*>(data);
            // Any answer but accept, closing the dialog included, cancels the download. An
            // accepted dialog without a filename passes "", which SetDestination refuses and
            // cancels.
            if (response == GTK_RESPONSE_ACCEPT) {
                glib::GCharPtr file(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
                SetDestination(d, file ? file.get() : "");
            } else {
                webkit_download_cancel(d);
            }
            // This drops the creation reference of the dialog; the download's reference is dropped
            // by the destroy notify when the handler goes.
            g_object_unref(dialog);
        }),
        g_object_ref(download), [](gpointer data, GClosure*) { g_object_unref(data); },
        GConnectFlags(0));
    // The dialog does not block; the decision arrives later through the response handler.
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

// Cancels the download on the UI thread unless it is cancelled already or
// past the point `too_late` names.
void CancelUnless(glib::GObjectPtr<WebKitDownload> owner, bool (*too_late)(const DownloadState&)) {
    RunOnUi([owner, too_late] {
        DownloadState* state = StateOf(owner.get());
        // The state is checked inside the UI task, so the decision uses the download's state when
        // the task runs, not when Cancel was called.
        if (state && !state->canceled && !too_late(*state)) {
            webkit_download_cancel(owner.get());
        }
    });
}

class BeforeDownloadCallbackImpl : public CefBeforeDownloadCallback {
public:
    explicit BeforeDownloadCallbackImpl(WebKitDownload* download)
        : download_(glib::GObjectPtr<WebKitDownload>::Ref(download)) {}

    void Continue(const CefString& download_path, bool show_dialog) override {
        glib::GObjectPtr<WebKitDownload> owner = download_;
        std::string path = download_path.ToString();
        RunOnUi([owner, path, show_dialog] {
            WebKitDownload* download = owner.get();
            DownloadState* state = StateOf(download);
            // A repeated Continue, or one after a decision or cancel, does nothing.
            if (state && !state->decided && !state->canceled) {
                std::string target = path;
                // An empty path becomes the user's download folder, or the home folder, joined
                // with the suggested name.
                if (target.empty()) {
                    const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
                    target =
                        std::string(dir ? dir : g_get_home_dir()) + "/" + state->suggested_name;
                }
                if (show_dialog) {
                    ChooseDestination(download, target);
                } else {
                    SetDestination(download, target);
                }
            }
        });
    }

    void Cancel() override {
        // Once a destination is decided, this callback no longer cancels; the item callback from
        // later updates still can.
        CancelUnless(download_, [](const DownloadState& state) { return state.decided; });
    }

private:
    glib::GObjectPtr<WebKitDownload> download_;
    IMPLEMENT_REFCOUNTING(BeforeDownloadCallbackImpl);
};

class DownloadItemCallbackImpl : public CefDownloadItemCallback {
public:
    explicit DownloadItemCallbackImpl(WebKitDownload* download)
        : download_(glib::GObjectPtr<WebKitDownload>::Ref(download)) {}

    void Cancel() override {
        // Cancels at any point until the download is marked complete.
        CancelUnless(download_, [](const DownloadState& state) { return state.complete; });
    }

private:
    glib::GObjectPtr<WebKitDownload> download_;
    IMPLEMENT_REFCOUNTING(DownloadItemCallbackImpl);
};

CefRefPtr<CefDownloadHandler> HandlerOf(DownloadState* state) {
    // Null when the download has no state, browser or client, and then nothing is reported.
    if (!state || !state->browser || !state->browser->GetClient()) {
        return nullptr;
    }
    return state->browser->GetClient()->GetDownloadHandler();
}

void ReportUpdate(WebKitDownload* download) {
    DownloadState* state = StateOf(download);
    CefRefPtr<CefDownloadHandler> handler = HandlerOf(state);
    if (!handler) {
        return;
    }
    // Each update gets a fresh snapshot and a fresh callback that holds its own reference to the
    // download.
    CefRefPtr<CefDownloadItem> item = new DownloadItemImpl(download, *state);
    CefRefPtr<CefDownloadItemCallback> callback = new DownloadItemCallbackImpl(download);
    handler->OnDownloadUpdated(state->browser.get(), item, callback);
}

gboolean OnDecideDestination(WebKitDownload* download, gchar* suggested_filename, gpointer) {
    DownloadState* state = StateOf(download);
    if (!state) {
        return FALSE;
    }
    // The name is stored first so items and the default path can use it.
    state->suggested_name = suggested_filename ? suggested_filename : "";
    CefRefPtr<CefDownloadHandler> handler = HandlerOf(state);
    if (!handler) {
        // Without a download handler nothing is downloaded.
        webkit_download_cancel(download);
        return TRUE;
    }
    // TRUE tells the engine the destination is being handled; it is set later through the callback
    // or the dialog.
    CefRefPtr<CefDownloadItem> item = new DownloadItemImpl(download, *state);
    CefRefPtr<CefBeforeDownloadCallback> callback = new BeforeDownloadCallbackImpl(download);
    handler->OnBeforeDownload(state->browser.get(), item, state->suggested_name, callback);
    return TRUE;
}

// Every chunk of received data produces one update to the client.
void OnReceivedData(WebKitDownload* download, guint64, gpointer) {
    ReportUpdate(download);
}

void OnFailed(WebKitDownload* download, GError* error, gpointer) {
    DownloadState* state = StateOf(download);
    if (!state) {
        return;
    }
    // A user cancel sets only `canceled`. Any other failure sets both `canceled` and `failed`, so
    // the item reports canceled and not in progress.
    if (error && error->domain == WEBKIT_DOWNLOAD_ERROR &&
        error->code == WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER) {
        state->canceled = true;
    } else {
        state->failed = true;
        state->canceled = true;
        cef_log::Debug("download failed: %s", error ? error->message : "unknown");
    }
    ReportUpdate(download);
}

void OnFinished(WebKitDownload* download, gpointer) {
    DownloadState* state = StateOf(download);
    // A failed or cancelled download is never marked complete, even if a finish is signalled
    // afterwards.
    if (!state || state->canceled || state->failed) {
        return;
    }
    state->complete = true;
    ReportUpdate(download);
}

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
    // The atomic counter hands out ids from 1 upward, each one once.
    static std::atomic<uint32_t> next_id{0};
    BrowserImpl* browser = BrowserImpl::FromView(webkit_download_get_web_view(download));
    if (!browser) {
        // Not started by one of the program's browsers.
        return;
    }
    // Ownership passes to the download object through the destroy notify below, so the state lives
    // exactly as long as the download.
    auto* state = new DownloadState;
    state->id = ++next_id;
    state->browser = browser;
    state->started_us = g_get_monotonic_time();
    if (WebKitURIRequest* request = webkit_download_get_request(download)) {
        state->user_gesture = browser->TakeGestureNavigation(webkit_uri_request_get_uri(request));
    }
    g_object_set_data_full(G_OBJECT(download), kStateKey, state,
                           [](gpointer data) { delete static_cast<DownloadState*>(data); });
    // The handlers get no user data; each finds its state through StateOf.
    g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), nullptr);
    g_signal_connect(download, "received-data", G_CALLBACK(OnReceivedData), nullptr);
    g_signal_connect(download, "failed", G_CALLBACK(OnFailed), nullptr);
    g_signal_connect(download, "finished", G_CALLBACK(OnFinished), nullptr);
}

}  // namespace

void ConnectDownloads(WebKitWebContext* context) {
    // Connects a handler that sets up state and signals for each download the context starts that
    // belongs to one of the program's browsers.
    g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
}

}  // namespace cef_browser
