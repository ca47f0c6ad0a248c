/*
 * Test helpers that drive the browser framework and its GTK/WebKit widgets from the test thread.
 * Runtime initializes the framework with a per-process cache and one host window, and Open creates
 * browsers as children of that window. RunUntil and RunFor pump the message loop until a condition
 * or deadline, and every waiting helper polls state through them. RecordingClient appends each
 * callback it receives to public vectors that tests and WaitForMessage inspect. The remaining
 * helpers find web views and web process ids, synthesize mouse clicks, and answer a native dialog
 * from a background thread while the test thread keeps pumping.
 */
#include "platform/cef/tests/cef_harness.h"

#include <dirent.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/glib/gobject_ptr.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/native.h"
#include "platform/win/ui/window.h"

namespace cef_test {

bool RunUntil(const std::function<bool()>& done, int timeout_ms) {
    return win::PumpUntil(done, timeout_ms);
}

void RunFor(int ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The extra second of timeout means the pump's own limit cannot end the wait before the
    // deadline does.
    RunUntil([&] { return std::chrono::steady_clock::now() >= until; }, ms + 1000);
}

namespace {

class CookieList : public CefCookieVisitor {
public:
    // `count` is zero-based, so `done` is set on the last cookie. If Visit is never called, `done`
    // stays false and AllCookies returns only after the full wait.
    bool Visit(const CefCookie& cookie, int count, int total, bool&) override {
        seen.push_back(cookie);
        done = count + 1 == total;
        return true;
    }
    std::vector<CefCookie> seen;
    bool done = false;
    IMPLEMENT_REFCOUNTING(CookieList);
};

}  // namespace

std::vector<CefCookie> AllCookies(int wait_ms) {
    CefRefPtr<CookieList> visitor = new CookieList();
    EXPECT_TRUE(CefCookieManager::GetGlobalManager()->VisitAllCookies(visitor.get()));
    RunUntil([&] { return visitor->done; }, wait_ms);
    return visitor->seen;
}

bool RecordingClient::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId,
                                               CefRefPtr<CefProcessMessage> message) {
    // The argument list is copied so the record stays usable after the message is released. The
    // on_message hook then decides the return value, which is false when no hook is set.
    messages.push_back({browser->GetIdentifier(), message->GetName().ToString(),
                        message->GetArgumentList()->Copy(), message->GetSenderFrameId(),
                        message->IsSentInUserEvent()});
    return on_message ? on_message(browser, message) : false;
}

void RecordingClient::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
    created.push_back(browser);
}

void RecordingClient::OnBeforeClose(CefRefPtr<CefBrowser>) {
    ++closed;
}

void RecordingClient::OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                int httpStatusCode) {
    loads.push_back({browser->GetIdentifier(), frame->IsMain(), frame->GetName().ToString(),
                     frame->GetURL().ToString(), httpStatusCode});
}

void RecordingClient::OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, ErrorCode errorCode,
                                  const CefString&, const CefString&) {
    load_errors.push_back(errorCode);
}

void RecordingClient::OnRenderProcessTerminated(CefRefPtr<CefBrowser>, cef_termination_status_t) {
    ++terminated;
}

void RecordingClient::OnTitleChange(CefRefPtr<CefBrowser>, const CefString& title) {
    titles.push_back(title.ToString());
}

std::vector<RecordingClient::Message> RecordingClient::MessagesNamed(
    const std::string& name) const {
    std::vector<Message> found;
    for (const Message& m : messages) {
        if (m.name == name) {
            found.push_back(m);
        }
    }
    return found;
}

bool RecordingClient::WaitForMessage(const std::string& name, size_t count, int timeout_ms) {
    // Counts all recorded messages with that name, including ones received before this call.
    return RunUntil([&] { return CountOf(name) >= count; }, timeout_ms);
}

std::vector<std::string> RecordingClient::NamesInOrder() const {
    std::vector<std::string> names;
    for (const Message& m : messages) {
        names.push_back(m.name);
    }
    return names;
}

std::string TestCachePath() {
    const char* tmp = std::getenv("TMPDIR");
    // The process id keeps parallel test processes from sharing a cache directory. TMPDIR is used
    // if set, otherwise /tmp.
    return std::string(tmp ? tmp : "/tmp") + "/browser-cache-" + std::to_string(getpid());
}

Runtime::Runtime(CefRefPtr<CefApp> app, CefSettings settings) {
    // The engine's GPU code would keep a shader cache in the test's home,
    // which goes away with the test while web processes may still write.
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    // Cache and extension directories are filled in only when the caller left them empty.
    if (settings.cache_path.empty()) {
        settings.cache_path = TestCachePath();
    }
    if (settings.web_extensions_dir.empty()) {
        const char* product = std::getenv("MIREL_PRODUCT_DIR");
        settings.web_extensions_dir = std::string(product ? product : ".") + "/webext";
    }
    started_ = CefInitialize(CefMainArgs(0, nullptr), settings, app);
    // The static makes the class registration happen once per process. Later Runtimes reuse the
    // class, or go without a window if registration failed.
    static const bool registered = [] {
        win::WNDCLASSW wc;
        wc.lpfnWndProc = win::DefWindowProcW;
        wc.lpszClassName = L"CefTestWindow";
        return win::RegisterClassW(&wc) != 0;
    }();
    if (registered) {
        window_ = win::CreateWindowExW(0, L"CefTestWindow", L"browser test", win::WS_VISIBLE, 0, 0,
                                       800, 600, nullptr, nullptr, nullptr, nullptr);
    }
    // Started means both that initialization succeeded and that the host window exists.
    started_ = started_ && window_;
}

Runtime::~Runtime() {
    // The framework is shut down before its host window is destroyed. Events left pending
    // afterwards are drained with non-blocking iterations.
    CefShutdown();
    if (window_) {
        win::DestroyWindow(window_);
    }
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

CefRefPtr<CefBrowser> Runtime::Open(CefRefPtr<RecordingClient> client, const std::string& url,
                                    bool wait_for_load) {
    CefWindowInfo info;
    info.SetAsChild(window_, CefRect(0, 0, 640, 480));
    // Only load records added after this point count, so an earlier load of another or the same
    // browser cannot end the wait.
    size_t loads_before = client->loads.size();
    CefRefPtr<CefBrowser> browser =
        CefBrowserHost::CreateBrowserSync(info, client.get(), url, CefBrowserSettings());
    if (browser && wait_for_load) {
        int id = browser->GetIdentifier();
        bool loaded = RunUntil([&] {
            for (size_t i = loads_before; i < client->loads.size(); ++i) {
                if (client->loads[i].browser_id == id && client->loads[i].main_frame) {
                    return true;
                }
            }
            return false;
        });
        // On timeout, null is returned even though the browser was created.
        if (!loaded) {
            return nullptr;
        }
    }
    return browser;
}

GtkWidget* ViewOf(CefRefPtr<CefBrowser> browser) {
    GtkWidget* container =
        browser ? win::GetNativeContainer(browser->GetHost()->GetWindowHandle()) : nullptr;
    if (!container) {
        return nullptr;
    }
    glib::GListPtr children(gtk_container_get_children(GTK_CONTAINER(container)));
    // The web view is taken to be the first child of the browser's native container.
    return children ? GTK_WIDGET(children->data) : nullptr;
}

namespace {

void CountViews(GtkWidget* widget, gpointer count) {
    // Recursion stops at a web view, so views nested inside one are not counted.
    if (WEBKIT_IS_WEB_VIEW(widget)) {
        ++*static_cast<size_t*>(count);
        return;
    }
    if (GTK_IS_CONTAINER(widget)) {
        gtk_container_forall(GTK_CONTAINER(widget), CountViews, count);
    }
}

}  // namespace

size_t WebViewCount() {
    size_t count = 0;
    glib::GListPtr windows(gtk_window_list_toplevels());
    for (GList* item = windows.get(); item; item = item->next) {
        CountViews(GTK_WIDGET(item->data), &count);
    }
    return count;
}

void SendButton(GtkWidget* view, int type, unsigned button, double x, double y) {
    GdkEvent* event = gdk_event_new(static_cast<GdkEventType>(type));
    // gdk_event_free drops a reference on the event's window, so this extra reference balances it.
    event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view)));
    event->button.button = button;
    event->button.x = x;
    event->button.y = y;
    event->button.time = GDK_CURRENT_TIME;
    gdk_event_set_device(
        event, gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(view))));
    gtk_widget_event(view, event);
    gdk_event_free(event);
}

void ClickView(GtkWidget* view, double x, double y) {
    // Button 1 press then release, pumping for 50 ms after each so the view handles them in order.
    for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
        SendButton(view, type, 1, x, y);
        RunFor(50);
    }
}

std::string TitleOf(CefRefPtr<CefBrowser> browser) {
    GtkWidget* view = ViewOf(browser);
    const char* title = view ? webkit_web_view_get_title(WEBKIT_WEB_VIEW(view)) : nullptr;
    return title ? title : "";
}

std::vector<int> WebProcessIds() {
    std::vector<int> ids;
    DIR* proc = opendir("/proc");
    if (!proc) {
        return ids;
    }
    int self = getpid();
    while (dirent* entry = readdir(proc)) {
        // Non-numeric entries in /proc give 0 and are skipped.
        int pid = std::atoi(entry->d_name);
        if (pid <= 0) {
            continue;
        }
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        size_t open = line.find('(');
        // The search uses the last ')' because the process name itself may contain parentheses.
        // The state and parent pid follow after ") ".
        size_t close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) {
            continue;
        }
        std::string name = line.substr(open + 1, close - open - 1);
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        int parent = 0;
        rest >> state >> parent;
        // Only direct children of this process count. The kernel truncates process names to 15
        // characters, hence the shortened prefix.
        if (parent == self && name.rfind("WebKitWebProces", 0) == 0) {
            ids.push_back(pid);
        }
    }
    closedir(proc);
    return ids;
}

DialogAnswerer::DialogAnswerer(int result, std::wstring file)
    : thread_([this, result, file] {
          auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
          while (win::GetOpenDialog().kind == win::DialogKind::kNone) {
              if (std::chrono::steady_clock::now() > deadline) {
                  finished_ = true;
                  return;
              }
              std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
          seen_ = win::GetOpenDialog();
          win::EndOpenDialog(result, file);
          finished_ = true;
      }) {}

DialogAnswerer::~DialogAnswerer() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

const win::DialogRecord& DialogAnswerer::Seen() {
    // The dialog may still have to come up on this thread.
    RunUntil([&] { return finished_.load(); }, 45000);
    if (thread_.joinable()) {
        thread_.join();
    }
    return seen_;
}

}  // namespace cef_test
