// Measures how a large download history weighs on MirelDesk's start: the
// time from the program's start to its main window shown, with an empty
// download store and with a store of 10,000 finished downloads whose files
// the user has since deleted (each is dropped from the store at the start).
// The two kinds of start alternate, so a change of the machine's load
// weighs on both. Goal: the large store within 1.2x of the empty one.
// Needs a display (Xvfb is enough).
// Run: build/release/bench/store_startup_bench [pairs of runs] [records]

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "desk/core/posted/mrdk_messages.h"
#include "desk/program/tests/desk_program.h"
#include "platform/win/ui/window.h"
#include "tests/support/test_home.h"
#include "tests/support/test_service.h"

namespace {

using Clock = std::chrono::steady_clock;

// A store of `records` finished downloads into `folder`, none of whose
// files exist any more, behind the reserved entry.
std::string LargeStore(int records, const std::string& folder) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<下载文件信息>\n";
    for (int i = 0; i < records; ++i) {
        const std::string name = "paper" + std::to_string(i) + ".pdf";
        xml += "    <文件信息 文件名=\"" + name + "\" 文件路径=\"" + folder +
               "\" 后缀名=\".pdf\" 进度=\"100\" 状态=\"0\" 时间=\"2026/01/02 03:04:05 \" "
               "大小=\"1048576\" URL=\"http://127.0.0.1/source/" +
               name + "\" />\n";
    }
    xml +=
        "    <文件信息 文件名=\"保留\" 文件路径=\"保留\" 后缀名=\"保留\" 进度=\"0\" 状态=\"0\" "
        "时间=\"\" 大小=\"0\" URL=\"\" />\n</下载文件信息>\n";
    return xml;
}

// Milliseconds from the start to the main window shown (looked for every
// 5 ms); -1 when it does not show within two minutes. The program is closed
// again before this returns.
double TimeToMainWindow(mirel::test::TestService& service) {
    service.Reset();
    const Clock::time_point start = Clock::now();
    desk_test::DeskProgram program(service.BaseUrl());
    win::HWND shown = nullptr;
    while (!shown && Clock::now() - start < std::chrono::minutes(2)) {
        win::HWND hwnd = desk_test::MainWindowOf(program.pid());
        if (hwnd && win::IsWindowVisible(hwnd)) {
            shown = hwnd;
        } else {
            usleep(5000);
        }
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (shown) {
        // Closed, and every process of it gone, before the next start.
        const std::vector<pid_t> tree = program.ProcessTree();
        win::PostMessageW(shown, win::WM_CLOSE, CloseParam(MainWindowClose::kExit), 0);
        program.WaitForExit(30000);
        const Clock::time_point closed = Clock::now();
        while (std::any_of(tree.begin(), tree.end(), desk_test::ProcessAlive) &&
               Clock::now() - closed < std::chrono::seconds(30)) {
            usleep(10000);
        }
    }
    return shown ? ms : -1;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 7;
    const int records = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10000;
    setenv("MIREL_SOURCE_DIR", MIREL_SOURCE_DIR_PATH, 1);
    setenv("MIREL_PRODUCT_DIR", MIREL_PRODUCT_DIR_PATH, 1);
    // A home of its own under the bench folder: nothing of the user's is
    // read or written, and no MirelDesk of the user is in the way.
    setenv("MIREL_TEST_SCRATCH", MIREL_BENCH_DIR_PATH, 1);
    mirel::test::TestHome home;
    const std::string runtime = home.Root() + "/run";
    mkdir(runtime.c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::string config = home.DataHome() + "/Mirel/config";
    const std::string store = config + "/DownLoad.xml";
    const std::string downloads = home.Root() + "/downloads/";
    mkdir((home.DataHome() + "/Mirel").c_str(), 0755);
    mkdir(config.c_str(), 0755);
    mkdir(downloads.c_str(), 0755);
    const std::string large = LargeStore(records, downloads);

    mirel::test::TestService service;
    if (!service.Running()) {
        std::fprintf(stderr, "the local test service did not start\n");
        return 1;
    }
    // The very first start fills the engine's caches: not measured.
    if (TimeToMainWindow(service) < 0) {
        std::fprintf(stderr, "the program did not come up\n");
        return 1;
    }
    std::vector<double> empty, full, ratios;
    std::printf("MirelDesk start to main window, empty store against %d dropped records\n",
                records);
    std::printf("%-4s %14s %14s %8s\n", "pair", "empty ms", "large ms", "ratio");
    for (int i = 0; i < pairs; ++i) {
        unlink(store.c_str());
        const double without = TimeToMainWindow(service);
        mirel::test::WriteFile(store, large);
        const double with = TimeToMainWindow(service);
        if (without < 0 || with < 0) {
            std::fprintf(stderr, "pair %d: the program did not come up\n", i + 1);
            return 1;
        }
        if (mirel::test::ReadFile(store).find("paper") != std::string::npos) {
            std::fprintf(stderr, "pair %d: the dropped records are still in the store\n", i + 1);
            return 1;
        }
        empty.push_back(without);
        full.push_back(with);
        ratios.push_back(with / without);
        std::printf("%-4d %14.1f %14.1f %8.2f\n", i + 1, without, with, with / without);
    }
    const double ratio = Median(ratios);
    std::printf(
        "median: empty %.1f ms, large %.1f ms; median of the pairs' ratios %.2fx (goal: "
        "within 1.2x) %s\n",
        Median(empty), Median(full), ratio, ratio <= 1.2 ? "met" : "NOT MET");
    return 0;
}
