#include "platform/cef/browser/runtime.h"

#include <ftw.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <vector>

#include "platform/cef/browser/browser_impl.h"
#include "platform/cef/cef_cookie.h"
#include "platform/cef/common/closure_task.h"
#include "platform/cef/common/layer_log.h"
#include "platform/cef/common/wire.h"
#include "platform/win/ui/message_loop.h"

namespace cef_browser {

namespace {

Runtime* g_runtime = nullptr;

std::string ExecutableDir() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        return ".";
    }
    path[n] = '\0';
    std::string full(path);
    size_t slash = full.rfind('/');
    return slash == std::string::npos ? "." : full.substr(0, slash);
}

// Each web process gets a number of its own (so its frame identifiers never
// meet another process's) and the data the application object adds.
void OnInitializeWebExtensions(WebKitWebContext* context, gpointer) {
    Runtime* runtime = GetRuntime();
    if (!runtime) {
        return;
    }
    runtime->next_process_index = runtime->next_process_index % 2047 + 1;
    CefRefPtr<CefListValue> extra_info = CefListValue::Create();
    if (CefRefPtr<CefBrowserProcessHandler> handler =
            runtime->app ? runtime->app->GetBrowserProcessHandler() : nullptr) {
        handler->OnRenderProcessThreadCreated(extra_info);
    }
    GVariant* extra = cef_wire::EncodeList(*extra_info);
    if (!extra) {
        cef_log::Warning("start-up data for the web process is too deep; sending none");
        extra = cef_wire::EncodeList(*CefListValue::Create());
    }
    GVariant* data = g_variant_new("(ii@av)", runtime->next_process_index,
                                   runtime->settings.uncaught_exception_stack_size, extra);
    webkit_web_context_set_web_extensions_initialization_user_data(context, data);
    if (!runtime->extensions_dir.empty()) {
        webkit_web_context_set_web_extensions_directory(context, runtime->extensions_dir.c_str());
    }
}

// The name under which a process claims a cache folder's website data.
std::wstring DataLockName(const std::string& cache_path) {
    glib::GOwned<char, free> real(realpath(cache_path.c_str(), nullptr));
    std::string path = real ? real.get() : cache_path;
    std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : path) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    char name[40];
    std::snprintf(name, sizeof name, "cef-data-%016llx", static_cast<unsigned long long>(hash));
    return std::wstring(name, name + std::char_traits<char>::length(name));
}

// The engine keeps one set of website data files per folder and expects to
// be alone with them. The first process of the user takes the cache
// folder's; a further one keeps its website data and disk cache in a
// folder of its own for the run. Cookies stay shared: their store is a
// database that several processes may use at once.
glib::GObjectPtr<WebKitWebsiteDataManager> MakeDataManager(Runtime* runtime,
                                                           const std::string& cache_path) {
    using Manager = glib::GObjectPtr<WebKitWebsiteDataManager>;
    if (cache_path.empty()) {
        return Manager::Adopt(webkit_website_data_manager_new_ephemeral());
    }
    g_mkdir_with_parents(cache_path.c_str(), 0700);
    std::string base = cache_path;
    runtime->data_lock = win::CreateMutexW(DataLockName(cache_path).c_str(), true);
    if (!runtime->data_lock || win::GetLastError() == win::ERROR_ALREADY_EXISTS) {
        std::string pattern = std::string(g_get_tmp_dir()) + "/mirel-browser-XXXXXX";
        if (g_mkdtemp(pattern.data())) {
            runtime->private_data_dir = pattern;
            base = pattern;
            cef_log::Warning("the browser data in %s is in use; this run keeps its own in %s",
                             cache_path.c_str(), pattern.c_str());
        }
    }
    std::string data = base + "/data";
    std::string cache = base + "/cache";
    return Manager::Adopt(webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
}

// Removes what it is given and goes on whatever happens.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    remove(path);
    return 0;
}

}  // namespace

Runtime* GetRuntime() {
    return g_runtime;
}

cef_tasks::MainContextQueue& UiQueue() {
    static cef_tasks::MainContextQueue queue;
    return queue;
}

cef_tasks::TaskThread& IoThread() {
    static cef_tasks::TaskThread thread;
    return thread;
}

void RunOnUi(std::function<void()> fn) {
    if (UiQueue().RunsOnCurrentThread()) {
        fn();
        return;
    }
    UiQueue().Post(cef_tasks::Closure(std::move(fn)), 0);
}

}  // namespace cef_browser

using cef_browser::GetRuntime;
using cef_browser::Runtime;

int CefExecuteProcess(const CefMainArgs&, CefRefPtr<CefApp>, void*) {
    return -1;
}

bool CefInitialize(const CefMainArgs& args, const CefSettings& settings,
                   CefRefPtr<CefApp> application, void*) {
    if (cef_browser::g_runtime) {
        cef_log::Warning("CefInitialize called twice");
        return false;
    }
    if (settings.multi_threaded_message_loop) {
        cef_log::Warning("a message loop on another thread is not offered");
        return false;
    }
    // Browsers live in windows of the program's window layer, on its UI
    // thread; without a display there is nothing to show them in.
    win::InitUi();
    if (win::IsHeadless() || !win::IsUiThread()) {
        cef_log::Warning("browsers need a display and the UI thread");
        return false;
    }
    auto* runtime = new Runtime;
    runtime->app = application;
    runtime->settings = settings;

    CefRefPtr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
    if (!settings.command_line_args_disabled) {
        command_line->InitFromArgv(args.argc, args.argv);
    }
    if (application) {
        application->OnBeforeCommandLineProcessing(CefString(), command_line);
    }
    CefCommandLine::SetGlobal(command_line);

    // The render side is loaded only for an application that has one.
    if (application && application->GetRenderProcessHandler()) {
        runtime->extensions_dir = settings.web_extensions_dir.empty()
                                      ? cef_browser::ExecutableDir() + "/webext"
                                      : settings.web_extensions_dir.ToString();
    }

    runtime->data_manager = cef_browser::MakeDataManager(runtime, settings.cache_path.ToString());
    runtime->context = glib::GObjectPtr<WebKitWebContext>::Adopt(
        webkit_web_context_new_with_website_data_manager(runtime->data_manager.get()));
    webkit_web_context_set_cache_model(runtime->context.get(), WEBKIT_CACHE_MODEL_WEB_BROWSER);
    if (!settings.cache_path.empty()) {
        std::string cookies = settings.cache_path.ToString() + "/Cookies";
        webkit_cookie_manager_set_persistent_storage(
            webkit_website_data_manager_get_cookie_manager(runtime->data_manager.get()),
            cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    }
    if (settings.ignore_certificate_errors) {
        webkit_website_data_manager_set_tls_errors_policy(runtime->data_manager.get(),
                                                          WEBKIT_TLS_ERRORS_POLICY_IGNORE);
    }
    g_signal_connect(runtime->context.get(), "initialize-web-extensions",
                     G_CALLBACK(cef_browser::OnInitializeWebExtensions), nullptr);
    cef_browser::ConnectDownloads(runtime->context.get());

    cef_browser::g_runtime = runtime;
    cef_browser::UiQueue().Start();
    cef_browser::IoThread().Start();

    if (application) {
        if (CefRefPtr<CefBrowserProcessHandler> handler = application->GetBrowserProcessHandler()) {
            handler->OnContextInitialized();
        }
    }
    return true;
}

void CefShutdown() {
    Runtime* runtime = cef_browser::g_runtime;
    if (!runtime) {
        return;
    }
    // Close what is still open, at once: no page is asked any more.
    std::vector<CefRefPtr<cef_browser::BrowserImpl>> open;
    for (auto& [id, browser] : runtime->browsers) {
        open.push_back(browser);
    }
    for (auto& browser : open) {
        browser->Destroy();
    }
    // Cookie changes asked for before the end (a sign-out's deletions) reach
    // the store, and no answer comes back into an engine that is gone.
    const gint64 give_up = g_get_monotonic_time() + 3 * G_TIME_SPAN_SECOND;
    while (cef_browser::CookieChangesInFlight() && g_get_monotonic_time() < give_up) {
        if (!g_main_context_iteration(nullptr, FALSE)) {
            g_usleep(1000);
        }
    }
    cef_browser::IoThread().Stop();
    cef_browser::UiQueue().Stop();
    // Let the engine finish what the closed views left pending.
    for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
    }
    cef_browser::g_runtime = nullptr;
    CefCommandLine::SetGlobal(nullptr);
    runtime->context.reset();
    runtime->data_manager.reset();
    if (!runtime->private_data_dir.empty()) {
        nftw(runtime->private_data_dir.c_str(), cef_browser::RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    delete runtime;
}

void CefDoMessageLoopWork() {
    g_main_context_iteration(nullptr, FALSE);
}

// The program has one loop, the window layer's: quitting it ends nested
// (modal) loops too.
void CefRunMessageLoop() {
    if (cef_browser::g_runtime) {
        win::RunMessageLoop();
    }
}

void CefQuitMessageLoop() {
    if (cef_browser::g_runtime) {
        win::QuitMessageLoop();
    }
}

bool CefCurrentlyOn(CefThreadId thread_id) {
    switch (thread_id) {
        case TID_UI:
            return cef_browser::UiQueue().RunsOnCurrentThread();
        case TID_IO:
        case TID_FILE:
        case TID_FILE_USER_BLOCKING:
        case TID_DB:
        case TID_CACHE:
            return cef_browser::IoThread().RunsOnCurrentThread();
        default:
            return false;
    }
}

bool CefPostDelayedTask(CefThreadId thread_id, CefRefPtr<CefTask> task, int64_t delay_ms) {
    switch (thread_id) {
        case TID_UI:
            return cef_browser::UiQueue().Post(task, delay_ms);
        case TID_IO:
        case TID_FILE:
        case TID_FILE_USER_BLOCKING:
        case TID_DB:
        case TID_CACHE:
            return cef_browser::IoThread().Post(task, delay_ms);
        default:
            return false;
    }
}

bool CefPostTask(CefThreadId thread_id, CefRefPtr<CefTask> task) {
    return CefPostDelayedTask(thread_id, task, 0);
}
