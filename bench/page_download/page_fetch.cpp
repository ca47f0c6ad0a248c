// One page download the way MirelDesk makes it: the section page prepares a
// download ("Dialog1") and clicks its link; the engine hands it to the main
// browser client, whose route starts a Grablet task into the download
// folder; the task's reports go through the download task list and store.
// Exit status 0 when the file is complete.
//   page_fetch SERVICE_ROOT FOLDER/ MATCH_NAME SIZE [PHASE_FILE]
// PHASE_FILE gets "wall cpu" (seconds) of the download itself: from the
// click to the complete file, the program's own CPU time (the engine is
// already running in the program at that point).
// The service serves the download page at /html/download/routes.html and
// the file at /service/mxhj/mxhj/resource (suggested as MATCH_NAME).

#include <glib.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/settings/user_settings.h"
#include "desk/browser/client_app.h"
#include "desk/browser/page_transfer.h"
#include "desk/browser/web_client.h"
#include "desk/transfer/download_list.h"
#include "platform/win/files.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"

namespace {

using Clock = std::chrono::steady_clock;

// The main window's part: the download folder and the task list that the
// client's downloads join.
class BenchOwner : public WebClientOwner, public ClientTransfers {
public:
    // The settings name a file in `folder` that is never written; the run's
    // download folder is `folder`.
    BenchOwner(const std::wstring& folder, DownloadList& tasks)
        : settings_(folder + L"config.ini"), tasks_(tasks) {
        settings_.SetDownloadFolder(folder);
    }
    void LoadHomePage() override {}
    void NavigateTab(const std::wstring&, int, bool) override {}
    SectionNavigator& Navigator() override { return navigator_; }
    UserSettings* Settings() const override { return &settings_; }
    void SetDownloadFolder(const std::wstring&) override {}
    DownloadList* DownloadTasks() override { return &tasks_; }
    DownloadPrompter* DownloadPrompts() override { return nullptr; }
    int UploadItemCount() const override { return 0; }

private:
    SectionNavigator navigator_;
    mutable UserSettings settings_;
    DownloadList& tasks_;
};

// CPU seconds of this process so far (every thread, Grablet's included).
double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The status of the one task, -1 before it exists.
int TaskStatus(DownloadList& tasks) {
    DownloadListGuard guard(tasks.Lock());
    return tasks.Count() == 0 ? -1 : tasks.At(0).status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s SERVICE_ROOT FOLDER/ MATCH_NAME SIZE [PHASE_FILE]\n",
                     argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    const std::string folder = argv[2];
    const std::string match = argv[3];
    const uintmax_t size = std::stoull(argv[4]);
    setenv("MIREL_SERVICE_ROOT", root.c_str(), 1);
    // Declared before the engine starts: it outlives every task it runs.
    DownloadList tasks;
    tasks.SetPath(win::FromSystemPath(folder + "DownLoad.xml"));
    const std::string cache =
        std::string(g_get_tmp_dir()) + "/mirel-page-fetch-" + std::to_string(getpid());

    CefSettings settings;
    settings.cache_path = cache;
    settings.web_extensions_dir = std::string(MIREL_PRODUCT_DIR_PATH) + "/webext";
    if (!CefInitialize(CefMainArgs(argc, argv), settings, new ClientApp())) {
        std::fprintf(stderr, "CefInitialize failed\n");
        return 1;
    }
    win::WNDCLASSW wc;
    wc.lpfnWndProc = win::DefWindowProcW;
    wc.lpszClassName = L"PageFetchWindow";
    win::RegisterClassW(&wc);
    win::HWND window = win::CreateWindowExW(0, L"PageFetchWindow", L"bench", win::WS_VISIBLE, 0, 0,
                                            800, 600, nullptr, nullptr, nullptr, nullptr);
    BenchOwner owner(win::FromSystemPath(folder), tasks);
    CefRefPtr<WebClient> client = new WebClient();
    client->SetOwner(window, &owner, nullptr);
    client->SetTransfers(&owner, nullptr);

    CefWindowInfo info;
    info.SetAsChild(window, CefRect(0, 0, 640, 480));
    CefBrowserHost::CreateBrowser(info, client.get(), root + "/html/download/routes.html",
                                  CefBrowserSettings());
    int status = 1;
    if (!win::PumpUntil([&] { return client->GetBrowser() && !client->GetBrowser()->IsLoading(); },
                        30000)) {
        std::fprintf(stderr, "the page did not load\n");
    } else {
        Clock::time_point start = Clock::now();
        const double cpu_start = ProcessCpuSeconds();
        client->GetBrowser()->GetMainFrame()->ExecuteJavaScript(
            "prepare('" + folder + "', 'page', '" + match +
                "'); document.getElementById('prepared').click();",
            "", 0);
        bool ended = win::PumpUntil(
            [&] {
                int s = TaskStatus(tasks);
                return s == kDownloadFinished || s == kDownloadFailed;
            },
            3600 * 1000);
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        double cpu = ProcessCpuSeconds() - cpu_start;
        std::error_code error;
        const uintmax_t got = std::filesystem::file_size(folder + "page.mr", error);
        if (ended && TaskStatus(tasks) == kDownloadFinished && !error && got == size) {
            std::printf("page_fetch: click to complete file: wall %.3f s, cpu %.3f s\n", seconds,
                        cpu);
            status = 0;
            if (argc == 6) {
                if (FILE* phase = std::fopen(argv[5], "w")) {
                    std::fprintf(phase, "%.6f %.6f\n", seconds, cpu);
                    std::fclose(phase);
                }
            }
        } else {
            std::fprintf(stderr, "page_fetch: the download did not complete (status %d)\n",
                         TaskStatus(tasks));
        }
    }
    client->WithdrawOwner(&owner);
    if (client->GetBrowser()) {
        client->GetBrowser()->GetHost()->CloseBrowser(true);
    }
    client = nullptr;
    CefShutdown();
    win::DestroyWindow(window);
    std::filesystem::remove_all(cache);
    return status;
}
