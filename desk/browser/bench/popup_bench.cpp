// What a page's window bursts cost, on the real engine with the main browser
// client: a section page opens 1,000 windows of the service as it loads,
// then 1,000 more from script the program runs (as the user's action).
// Prints the browsers made, the time the bursts took, and the resident
// memory of MirelDesk's process and of the web processes before and after.
// Needs a display (Xvfb is enough). Run: build/release/bench/popup_bench

#include <dirent.h>
#include <glib.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "desk/browser/client_app.h"
#include "desk/browser/load_watch.h"
#include "desk/browser/web_client.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/ui/window.h"
#include "tests/support/test_service.h"

namespace {

using Clock = std::chrono::steady_clock;

// Resident memory of a process in MiB (0 when it is gone).
double ResidentMiB(int pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// The resident memory of this process's web processes, in MiB.
double WebProcessesMiB() {
    double total = 0;
    DIR* proc = opendir("/proc");
    if (!proc) {
        return 0;
    }
    const int self = getpid();
    while (dirent* entry = readdir(proc)) {
        const int pid = std::atoi(entry->d_name);
        if (pid <= 0) {
            continue;
        }
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        if (close == std::string::npos || line.find("WebKitWebProces") == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        int parent = 0;
        rest >> state >> parent;
        if (parent == self) {
            total += ResidentMiB(pid);
        }
    }
    closedir(proc);
    return total;
}

// Runs the UI loop until `done` answers true; false on time-out.
bool Pump(const std::function<bool()>& done, int timeout_ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    guint tick = g_timeout_add(
        50, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    bool ok = true;
    while (!done()) {
        if (Clock::now() > deadline) {
            ok = false;
            break;
        }
        g_main_context_iteration(nullptr, TRUE);
    }
    g_source_remove(tick);
    return ok;
}

// Lets the engine settle (loads, garbage) for a while.
void Settle(int ms) {
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    Pump([&] { return Clock::now() >= until; }, ms + 1000);
}

}  // namespace

int main(int argc, char** argv) {
    setenv("MIREL_SOURCE_DIR", MIREL_SOURCE_DIR_PATH, 0);
    mirel::test::TestService service;
    if (!service.Running()) {
        std::fprintf(stderr, "the local test service did not start\n");
        return 1;
    }
    setenv("MIREL_SERVICE_ROOT", service.BaseUrl().c_str(), 1);
    const std::string cache =
        std::string(g_get_tmp_dir()) + "/mirel-popup-bench-" + std::to_string(getpid());
    win::OverrideModuleFolderForTest(win::FromSystemPath(MIREL_PRODUCT_DIR_PATH));

    CefSettings settings;
    settings.cache_path = cache;
    settings.web_extensions_dir = std::string(MIREL_PRODUCT_DIR_PATH) + "/webext";
    if (!CefInitialize(CefMainArgs(argc, argv), settings, new ClientApp())) {
        std::fprintf(stderr, "CefInitialize failed\n");
        return 1;
    }
    win::WNDCLASSW wc;
    wc.lpfnWndProc = win::DefWindowProcW;
    wc.lpszClassName = L"PopupBenchWindow";
    win::RegisterClassW(&wc);
    win::HWND window = win::CreateWindowExW(0, L"PopupBenchWindow", L"bench", win::WS_VISIBLE, 0, 0,
                                            800, 600, nullptr, nullptr, nullptr, nullptr);

    int status = 0;
    {
        LoadWatchList watches;
        CefRefPtr<WebClient> client = new WebClient(&watches);
        client->SetOwner(window, nullptr, nullptr);
        client->SetTabRect(win::RECT{0, 0, 640, 480});
        CefWindowInfo info;
        info.SetAsChild(window, CefRect(0, 0, 640, 480));
        CefBrowserHost::CreateBrowser(info, client.get(),
                                      service.BaseUrl() + "/html/home/detector/detectleft.html",
                                      CefBrowserSettings());
        if (!Pump([&] { return client->GetBrowser() && !client->GetBrowser()->IsLoading(); },
                  30000)) {
            std::fprintf(stderr, "the main page did not load\n");
            status = 1;
        } else {
            Settle(1000);
            const double program_before = ResidentMiB(getpid());
            const double web_before = WebProcessesMiB();
            // The section's browser, as the main window opens it; its page
            // opens its windows as it loads.
            const Clock::time_point start = Clock::now();
            const std::string section_page = service.BaseUrl() + "/html/xt/popups.html?n=1000";
            client->OpenProgramPopup(kSectionTx, CefString(section_page).ToWString());
            CefRefPtr<CefBrowser> page;
            const bool opened = Pump(
                [&] {
                    page = client->Sections().BrowserOf(kSectionTx);
                    return page && page->GetMainFrame()->GetURL().ToString() == section_page &&
                           !page->IsLoading();
                },
                120000);
            // The second burst is over once the page's message after it
            // arrives.
            bool done = false;
            client->MessageDelegates().Add("popup-bench-done", "", [&done](const PageMessage&) {
                done = true;
                return true;
            });
            bool answered = false;
            if (opened) {
                page->GetMainFrame()->ExecuteJavaScript(
                    "openPopups(1000); app.sendMessage('popup-bench-done', []);", "", 0);
                answered = Pump([&] { return done; }, 120000);
            }
            const double burst_ms =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            Settle(3000);
            if (!opened || !answered) {
                std::fprintf(stderr, "the section page did not load\n");
                status = 1;
            }
            std::printf("window.open calls: 2000; browsers made: %d (main and section included)\n",
                        client->BrowserCount());
            std::printf("section page load and bursts: %.0f ms\n", burst_ms);
            std::printf("MirelDesk resident: %.0f MiB before, %.0f MiB after\n", program_before,
                        ResidentMiB(getpid()));
            std::printf("web processes resident: %.0f MiB before, %.0f MiB after\n", web_before,
                        WebProcessesMiB());
            client->CloseAllForExit();
            Pump([&] { return client->BrowserCount() == 0; }, 10000);
        }
    }
    CefShutdown();
    win::DestroyWindow(window);
    win::OverrideModuleFolderForTest(L"");
    std::error_code ignored;
    std::filesystem::remove_all(cache, ignored);
    return status;
}
