// Measures what MirelDesk costs while it waits, against the local test
// service, beside the floor (webkit_floor: a bare WebKitGTK window on the
// same first page) in the same run:
//   - CPU time of the program's own process (all its threads), of all its
//     processes (the engine's below it) and of the X server, as a share of
//     one core;
//   - wake-ups per second of the program's process (voluntary context
//     switches of all its threads: each is a wait that ended) and of its
//     main thread alone;
// in three states, each for a while once the pages have loaded and the
// start's last work is over (25 s): the window shown, minimised, and hidden (MirelDesk to the tray,
// the floor's window hidden). MirelDesk starts signed in from a saved
// session, so that nothing on its window moves; "signed-out" as second
// argument measures the first start (the overlay under the sign-in window).
// The service's home lists are too short to scroll: the lists are still.
// Without a window manager (Xvfb) the floor's window stays mapped when asked
// to minimise, as nothing iconifies it; MirelDesk takes the request itself.
// Needs a display (Xvfb is enough).
// Run: build/release/bench/idle_bench [runs] [signed-in|signed-out] [seconds] [settle seconds]

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desk/core/posted/mrdk_messages.h"
#include "desk/program/bench/bench_programs.h"
#include "desk/program/tests/desk_program.h"
#include "platform/win/ui/window.h"
#include "tests/support/test_service.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Wait;

enum State { kShown, kMinimised, kHidden, kStates };
const char* const kStateNames[kStates] = {"shown", "minimised", "hidden"};

// One state's cost, per second of the measurement.
struct Cost {
    double cpu = 0;       // % of a core, the program's process
    double tree_cpu = 0;  // % of a core, all its processes
    double x_cpu = 0;     // % of a core, the X server (-1: not found)
    double wakes = 0;     // per second, the program's process
    double main_wakes = 0;
};

struct Costs {
    Cost state[kStates];
    bool ok = false;
};

// Measures the process (and those below it) for `seconds`.
Cost Measure(pid_t pid, int seconds) {
    const pid_t x = bench::FindXServer();
    const std::vector<pid_t> tree = desk_test::ProcessTreeOf(pid);
    const bench::Usage before = bench::ReadUsage({pid});
    const bench::Usage tree_before = bench::ReadUsage(tree);
    const bench::Usage x_before = bench::ReadUsage({x});
    const auto start = Clock::now();
    sleep(static_cast<unsigned>(seconds));
    const double ms = bench::MsSince(start);
    const bench::Usage after = bench::ReadUsage({pid});
    const bench::Usage tree_after = bench::ReadUsage(tree);
    const bench::Usage x_after = bench::ReadUsage({x});
    const auto share = [ms](const bench::ThreadUsage& taken) {
        return taken.cpu_ns / 1e6 / ms * 100.0;
    };
    const auto rate = [ms](const bench::ThreadUsage& taken) { return taken.wakes / ms * 1e3; };
    Cost cost;
    cost.cpu = share(bench::Taken(before, after));
    cost.tree_cpu = share(bench::Taken(tree_before, tree_after));
    cost.x_cpu = x ? share(bench::Taken(x_before, x_after)) : -1;
    cost.wakes = rate(bench::Taken(before, after));
    cost.main_wakes = rate(bench::Taken(before, after, pid));
    return cost;
}

// A session the test service knows from its start: the program starts
// signed in.
void SaveSession(const std::string& home) {
    const std::string folder = home + "/data/Mirel/main/userinfo/Temp";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/FileInfoTemp.ini") << "[Cookie]\nMyCookie=\"AKsaved1001\"\n";
}

// The user's choice that the title bar's close hides the window to the tray.
void ChooseCloseToTray(const std::string& home) {
    std::filesystem::create_directories(home + "/config/Mirel");
    std::ofstream(home + "/config/Mirel/config.ini") << "[CloseButtonSetting]\nType=1\n";
}

Costs MeasureDesk(mirel::test::TestService& service, int settle_s, int seconds) {
    Costs costs;
    service.Reset();
    desk_test::DeskProgram program(service.BaseUrl());
    win::HWND hwnd = program.WaitForMainWindow(60000);
    if (!hwnd || !desk_test::WaitForPageLoaded(service, "/html/home/*", 1, 60000)) {
        return costs;
    }
    sleep(static_cast<unsigned>(settle_s));
    const pid_t pid = program.pid();
    costs.state[kShown] = Measure(pid, seconds);
    win::ShowWindow(hwnd, win::SW_MINIMIZE);
    sleep(1);
    costs.state[kMinimised] = Measure(pid, seconds);
    win::ShowWindow(hwnd, win::SW_RESTORE);
    sleep(1);
    // The title bar's close: hidden to the tray, as the user chose.
    win::PostMessageW(hwnd, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
    if (!Wait([&] { return !win::IsWindowVisible(hwnd); }, 10000) || !program.Running()) {
        return costs;
    }
    sleep(1);
    costs.state[kHidden] = Measure(pid, seconds);
    win::PostMessageW(hwnd, win::WM_CLOSE, CloseParam(MainWindowClose::kExit), 0);
    costs.ok = program.WaitForExit(30000) == 0;
    return costs;
}

// The floor iconifies its window on SIGUSR1 and hides it on SIGUSR2.
Costs MeasureFloor(mirel::test::TestService& service, const std::string& data_folder, int settle_s,
                   int seconds) {
    Costs costs;
    service.Reset();
    long long shown_ns = 0;
    const pid_t pid =
        bench::StartFloor(service.BaseUrl() + bench::kHomePage, data_folder, &shown_ns);
    if (pid < 0) {
        return costs;
    }
    if (shown_ns > 0 && desk_test::WaitForPageLoaded(service, "/html/home/*", 1, 60000)) {
        sleep(static_cast<unsigned>(settle_s));
        costs.state[kShown] = Measure(pid, seconds);
        kill(pid, SIGUSR1);
        sleep(1);
        costs.state[kMinimised] = Measure(pid, seconds);
        kill(pid, SIGUSR2);
        sleep(1);
        costs.state[kHidden] = Measure(pid, seconds);
        costs.ok = true;
    }
    bench::EndFloor(pid);
    return costs;
}

void PrintRow(const char* who, int run, const char* state, const Cost& c) {
    char x[16];
    if (c.x_cpu < 0) {
        std::snprintf(x, sizeof x, "%s", "n/a");
    } else {
        std::snprintf(x, sizeof x, "%.2f", c.x_cpu);
    }
    std::printf("%-10s %3d %-10s %9.2f %9.2f %8s %9.1f %9.1f\n", who, run, state, c.cpu, c.tree_cpu,
                x, c.wakes, c.main_wakes);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const bool signed_out = argc > 2 && std::strcmp(argv[2], "signed-out") == 0;
    const int seconds = argc > 3 ? std::max(2, std::atoi(argv[3])) : 10;
    // Past the start's own late work: the first page's load watch ends by
    // its 20-s limit. A shorter wait (the test suite's smoke run) measures
    // the start's tail too.
    const int settle_s = argc > 4 ? std::max(0, std::atoi(argv[4])) : 25;
    const bench::ScratchHome scratch;
    const std::string& home = scratch.Root();
    if (home.empty()) {
        std::fprintf(stderr, "no scratch home\n");
        return 1;
    }
    ChooseCloseToTray(home);
    if (!signed_out) {
        SaveSession(home);
    }
    mirel::test::TestService service;
    if (!service.Running()) {
        std::fprintf(stderr, "the local test service did not start\n");
        return 1;
    }
    std::vector<Costs> desk;
    std::vector<Costs> floor;
    for (int i = 0; i < runs; ++i) {
        desk.push_back(MeasureDesk(service, settle_s, seconds));
        if (!desk.back().ok) {
            std::fprintf(stderr, "run %d: MirelDesk did not come up, hide or end\n", i + 1);
            return 1;
        }
        floor.push_back(MeasureFloor(service, home + "/floor", settle_s, seconds));
        if (!floor.back().ok) {
            std::fprintf(stderr, "run %d: the bare engine window did not come up\n", i + 1);
            return 1;
        }
    }
    std::printf(
        "MirelDesk while it waits (%s), %d runs of %d s per state\n",
        signed_out ? "signed out: the overlay and the sign-in window" : "signed in, lists still",
        runs, seconds);
    std::printf("%-10s %3s %-10s %9s %9s %8s %9s %9s\n", "program", "run", "state", "CPU %",
                "all CPU %", "X CPU %", "wakes/s", "main/s");
    for (int i = 0; i < runs; ++i) {
        for (int s = 0; s < kStates; ++s) {
            PrintRow("MirelDesk", i + 1, kStateNames[s], desk[i].state[s]);
            PrintRow("floor", i + 1, kStateNames[s], floor[i].state[s]);
        }
    }
    std::printf("medians; MirelDesk / floor as the median of each run's ratio\n");
    const double cpu_goal[kStates] = {1.5, 1.2, 1.2};
    for (int s = 0; s < kStates; ++s) {
        std::vector<double> cpu, floor_cpu, ratio, wakes, main_wakes;
        for (int i = 0; i < runs; ++i) {
            cpu.push_back(desk[i].state[s].cpu);
            floor_cpu.push_back(floor[i].state[s].cpu);
            ratio.push_back(desk[i].state[s].cpu / std::max(1e-3, floor[i].state[s].cpu));
            wakes.push_back(desk[i].state[s].wakes);
            main_wakes.push_back(desk[i].state[s].main_wakes);
        }
        const double r = Median(ratio);
        const double w = Median(wakes);
        std::printf(
            "%-10s CPU %.2f%% vs floor %.2f%%: %.2fx (goal %.1fx: %s); wake-ups %.1f/s, main "
            "thread %.1f/s (goal 5/s: %s)\n",
            kStateNames[s], Median(cpu), Median(floor_cpu), r, cpu_goal[s],
            r <= cpu_goal[s] ? "met" : "MISSED", w, Median(main_wakes), w <= 5 ? "met" : "MISSED");
    }
    return 0;
}
