// Measures the page bridge on the real engine and prints two figures:
//   - the time from CefInitialize to the end of the first page's load;
//   - round trips per second of a page message and the program's call back
//     (app.sendMessage -> process message -> SendJsInvoke -> page function).
// Needs a display (Xvfb is enough). Run: build/release/bench/bridge_bench

#include <glib.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "desk/browser/client_app.h"
#include "desk/browser/js_invoke.h"
#include "platform/cef/cef_client.h"
#include "platform/win/ui/window.h"
#include "tests/support/test_service.h"

namespace {

using Clock = std::chrono::steady_clock;

// Records the first main-frame load end. It answers each "ping" with a "pong" call carrying the
// same number until stop_at, then sets finished.
class BenchClient : public CefClient, public CefLoadHandler {
public:
    CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }

    void OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int) override {
        // Only the first main-frame load is timed; later loads and subframes are ignored.
        if (frame->IsMain() && !loaded) {
            loaded = true;
            load_end = Clock::now();
        }
    }

    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefProcessId,
                                  CefRefPtr<CefProcessMessage> message) override {
        if (message->GetName() != "ping") {
            return false;
        }
        // The ping that arrives after stop_at is counted too, but it gets no answer.
        ++round_trips;
        if (Clock::now() < stop_at) {
            std::string n = std::to_string(message->GetArgumentList()->GetInt(0));
            SendJsInvoke(browser, "pong", 1, n.c_str());
        } else {
            finished = true;
        }
        return true;
    }

    bool loaded = false;
    Clock::time_point load_end;
    // Stays at the clock's epoch until main sets it, so a ping arriving earlier would end the run
    // at once.
    Clock::time_point stop_at;
    long round_trips = 0;
    bool finished = false;

private:
    IMPLEMENT_REFCOUNTING(BenchClient);
};

// Runs the UI loop (blocking, as the program's loop does) until done.
bool Pump(const bool& done, int timeout_ms) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    // A 100 ms source that does nothing keeps the blocking iteration waking, so the deadline is
    // checked even when no event arrives.
    guint tick = g_timeout_add(
        100, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bool ok = true;
    while (!done) {
        if (Clock::now() > deadline) {
            ok = false;
            break;
        }
        g_main_context_iteration(nullptr, TRUE);
    }
    // The tick is removed on both outcomes, so a later Pump starts with no leftover source.
    g_source_remove(tick);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    // The 0 keeps a value already set in the environment. MIREL_SERVICE_ROOT below is always
    // overwritten with the test service's address.
    setenv("MIREL_SOURCE_DIR", MIREL_SOURCE_DIR_PATH, 0);
    mirel::test::TestService service;
    if (!service.Running()) {
        std::fprintf(stderr, "the local test service did not start\n");
        return 1;
    }
    setenv("MIREL_SERVICE_ROOT", service.BaseUrl().c_str(), 1);
    // The process id keeps concurrent runs from sharing one cache. The folder is removed at the
    // end.
    std::string cache =
        std::string(g_get_tmp_dir()) + "/mirel-bridge-bench-" + std::to_string(getpid());

    CefSettings settings;
    settings.cache_path = cache;
    settings.web_extensions_dir = std::string(MIREL_PRODUCT_DIR_PATH) + "/webext";
    // The first-load time starts before CefInitialize, so it includes the engine's start-up.
    Clock::time_point start = Clock::now();
    if (!CefInitialize(CefMainArgs(argc, argv), settings, new ClientApp())) {
        std::fprintf(stderr, "CefInitialize failed\n");
        return 1;
    }
    win::WNDCLASSW wc;
    wc.lpfnWndProc = win::DefWindowProcW;
    wc.lpszClassName = L"BridgeBenchWindow";
    win::RegisterClassW(&wc);
    win::HWND window = win::CreateWindowExW(0, L"BridgeBenchWindow", L"bench", win::WS_VISIBLE, 0,
                                            0, 800, 600, nullptr, nullptr, nullptr, nullptr);

    CefRefPtr<BenchClient> client = new BenchClient();
    CefWindowInfo info;
    info.SetAsChild(window, CefRect(0, 0, 640, 480));
    // CreateBrowserSync returns the browser at once; its first load then runs inside Pump.
    CefRefPtr<CefBrowser> browser = CefBrowserHost::CreateBrowserSync(
        info, client.get(), service.BaseUrl() + "/bridge/bench.html", CefBrowserSettings());
    int status = 0;
    if (!browser || !Pump(client->loaded, 30000)) {
        std::fprintf(stderr, "the first page did not load\n");
        status = 1;
    } else {
        double first_load_ms =
            std::chrono::duration<double, std::milli>(client->load_end - start).count();
        const double seconds = 3.0;
        // The pings run for three seconds from here, and "start();" begins the page's side of the
        // loop.
        client->stop_at =
            Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        Clock::time_point rt_start = Clock::now();
        browser->GetMainFrame()->ExecuteJavaScript("start();", "", 0);
        if (!Pump(client->finished, 60000)) {
            std::fprintf(stderr, "the round trips stopped\n");
            status = 1;
        }
        // elapsed runs until finished was seen, a little past stop_at, and it divides the count to
        // give the rate.
        double elapsed = std::chrono::duration<double>(Clock::now() - rt_start).count();
        std::printf("CefInitialize to first page load end: %.1f ms\n", first_load_ms);
        std::printf(
            "page message + callback round trips: %ld in %.2f s = %.0f per second "
            "(%.3f ms each)\n",
            client->round_trips, elapsed, client->round_trips / elapsed,
            elapsed * 1000.0 / static_cast<double>(client->round_trips));
    }
    // The last reference is dropped before CefShutdown. The cache folder is deleted only after
    // shutdown, and a removal error is ignored.
    browser = nullptr;
    CefShutdown();
    win::DestroyWindow(window);
    std::error_code ignored;
    std::filesystem::remove_all(cache, ignored);
    return status;
}
