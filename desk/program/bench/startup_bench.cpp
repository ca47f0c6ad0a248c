// Measures MirelDesk as a user starts it, against the local test service:
//   - the time from the program's start to its main window being shown;
//   - the time to the first page loaded (the home section in the main
//     browser) and to the section the start opens (famous-teacher);
//   - the memory of all the program's processes (the program and the
//     engine's processes below it) once the pages have loaded: resident
//     size (RSS) and proportional share (PSS, shared pages split);
//   - the time from the exit request to every process gone.
// In the same run, after each MirelDesk run, the floor: a bare WebKitGTK
// window (webkit_floor) loading the same first page from the same service,
// timed the same way; the ratios say what MirelDesk adds to the engine.
// "Window shown" is the moment the X server maps the program's first
// top-level window, seen by this bench for both programs alike.
// The first run has an empty home (a first start); the others reuse it.
// With --trace, MirelDesk notes each step of its main thread's start
// (MIREL_START_TRACE): the bench prints, step by step in the later runs'
// medians, when the step ended after the spawn, its wall time and the main
// thread's CPU time in it, beside the window shown and the first page.
// Needs a display (Xvfb is enough).
// Run: build/release/bench/startup_bench [runs] [--trace]

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desk/core/posted/mrdk_messages.h"
#include "desk/program/bench/bench_programs.h"
#include "desk/program/bench/map_watch.h"
#include "desk/program/tests/desk_program.h"
#include "platform/win/ui/window.h"
#include "tests/support/test_service.h"

namespace {

using bench::Clock;
using bench::kHomePage;
using bench::Median;
using bench::MsSince;
using bench::Wait;

// kB of the "Rss:" and "Pss:" lines of a process's memory summary.
void AddMemory(pid_t pid, long* rss_kb, long* pss_kb) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line)) {
        long value = std::atol(line.c_str() + std::min<size_t>(line.size(), 4));
        if (line.rfind("Rss:", 0) == 0) {
            *rss_kb += value;
        } else if (line.rfind("Pss:", 0) == 0) {
            *pss_kb += value;
        }
    }
}

// One mark of the start trace: the step's end, after the spawn, and its
// wall and main-thread CPU time since the mark before.
struct StepMark {
    std::string step;
    double end_ms = 0;
    double wall_ms = 0;
    double cpu_ms = 0;
};

// The marks the program `pid` wrote into `path` since it was emptied.
std::vector<StepMark> ReadTrace(const std::string& path, pid_t pid, Clock::time_point start) {
    std::vector<StepMark> marks;
    std::ifstream in(path);
    std::string line;
    long long last_wall = -1;
    long long last_cpu = 0;
    const long long start_ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string process, step, wall, cpu;
        if (!std::getline(fields, process, '\t') || !std::getline(fields, step, '\t') ||
            !std::getline(fields, wall, '\t') || !std::getline(fields, cpu) ||
            std::atol(process.c_str()) != pid) {
            continue;
        }
        const long long wall_ns = std::atoll(wall.c_str());
        const long long cpu_ns = std::atoll(cpu.c_str());
        StepMark mark;
        mark.step = step;
        mark.end_ms = (wall_ns - start_ns) / 1e6;
        mark.wall_ms = (wall_ns - (last_wall < 0 ? start_ns : last_wall)) / 1e6;
        mark.cpu_ms = (cpu_ns - last_cpu) / 1e6;
        last_wall = wall_ns;
        last_cpu = cpu_ns;
        marks.push_back(mark);
    }
    return marks;
}

struct Run {
    std::vector<StepMark> marks;
    double window_ms = -1;
    double home_ms = -1;
    double section_ms = -1;
    double exit_ms = -1;
    long rss_kb = 0;
    long pss_kb = 0;
    size_t processes = 0;
};

struct FloorRun {
    double window_ms = -1;
    double home_ms = -1;
};

// Top-level windows narrower than this are not a main window.
constexpr int kMainWindowMinWidth = 400;

// Milliseconds from `start` to the first main-window-sized map of `pid`.
double MsToShown(bench::MapWatch& maps, pid_t pid, Clock::time_point start) {
    const auto shown = maps.FirstMapOf(pid, kMainWindowMinWidth, 60000);
    return shown ? std::chrono::duration<double, std::milli>(*shown - start).count() : -1;
}

Run MeasureOnce(mirel::test::TestService& service, bench::MapWatch& maps,
                const std::string& trace) {
    Run run;
    service.Reset();
    if (!trace.empty()) {
        std::ofstream emptied(trace, std::ios::trunc);
    }
    auto start = Clock::now();
    desk_test::DeskProgram program(service.BaseUrl());
    run.window_ms = MsToShown(maps, program.pid(), start);
    if (run.window_ms < 0) {
        return run;
    }
    if (Wait([&] { return desk_test::CountLoaded(service, "/html/home/*") > 0; }, 60000)) {
        run.home_ms = MsSince(start);
    }
    if (Wait([&] { return desk_test::CountLoaded(service, "/html/msct/*") > 0; }, 60000)) {
        run.section_ms = MsSince(start);
    }
    // Let the engine settle before measuring.
    usleep(2000 * 1000);
    // Asked only now: a question to the program while it starts would
    // cost its UI thread time the floor does not spend.
    if (!trace.empty()) {
        run.marks = ReadTrace(trace, program.pid(), start);
    }
    const win::HWND hwnd = desk_test::MainWindowOf(program.pid());
    if (!hwnd) {
        return run;
    }
    std::vector<pid_t> tree = program.ProcessTree();
    run.processes = tree.size();
    for (pid_t pid : tree) {
        AddMemory(pid, &run.rss_kb, &run.pss_kb);
    }
    auto exit_start = Clock::now();
    win::PostMessageW(hwnd, win::WM_CLOSE, CloseParam(MainWindowClose::kExit), 0);
    if (program.WaitForExit(30000) == 0 &&
        Wait([&] { return std::none_of(tree.begin(), tree.end(), desk_test::ProcessAlive); },
             30000)) {
        run.exit_ms = MsSince(exit_start);
    }
    return run;
}

// The bare engine program on the same page of the same service, its data in
// a folder of its own that later runs reuse, as MirelDesk's runs do.
FloorRun MeasureFloor(mirel::test::TestService& service, bench::MapWatch& maps,
                      const std::string& data_folder) {
    FloorRun run;
    service.Reset();
    auto start = Clock::now();
    long long shown_ns = 0;
    const pid_t pid = bench::StartFloor(service.BaseUrl() + kHomePage, data_folder, &shown_ns);
    if (pid < 0) {
        return run;
    }
    // The floor's own "window" line says only that it came up; the time is
    // the display's, as MirelDesk's.
    if (shown_ns == 0) {
        bench::EndFloor(pid);
        return run;
    }
    run.window_ms = MsToShown(maps, pid, start);
    if (Wait([&] { return desk_test::CountLoaded(service, "/html/home/*") > 0; }, 60000)) {
        run.home_ms = MsSince(start);
    }
    bench::EndFloor(pid);
    return run;
}

// The trace's steps in the order of the first run, each the median of the
// later runs, with the window shown and the first page among them.
void PrintTrace(const std::vector<Run>& results) {
    std::printf(
        "start trace, median of the later runs (ms after the spawn; wall and main-thread "
        "CPU ms since the mark before)\n");
    std::printf("%-40s %10s %10s %10s\n", "step", "ends at", "wall", "CPU");
    for (const StepMark& first : results.front().marks) {
        std::vector<double> end, wall, cpu;
        for (size_t i = 1; i < results.size(); ++i) {
            for (const StepMark& mark : results[i].marks) {
                if (mark.step == first.step) {
                    end.push_back(mark.end_ms);
                    wall.push_back(mark.wall_ms);
                    cpu.push_back(mark.cpu_ms);
                    break;
                }
            }
        }
        std::printf("%-40s %10.1f %10.1f %10.1f\n", first.step.c_str(), Median(end), Median(wall),
                    Median(cpu));
    }
    std::vector<double> window, page;
    for (size_t i = 1; i < results.size(); ++i) {
        window.push_back(results[i].window_ms);
        page.push_back(results[i].home_ms);
    }
    std::printf("%-40s %10.1f\n%-40s %10.1f\n", "(window shown)", Median(window), "(first page)",
                Median(page));
}

}  // namespace

int main(int argc, char** argv) {
    bool traced = false;
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--trace") {
            traced = true;
        } else {
            runs = std::max(2, std::atoi(argv[i]));
        }
    }
    // A home of its own: nothing of the user's is read or written, nothing
    // is left behind.
    const bench::ScratchHome scratch;
    const std::string& home = scratch.Root();
    if (home.empty()) {
        std::fprintf(stderr, "no scratch home\n");
        return 1;
    }

    mirel::test::TestService service;
    if (!service.Running()) {
        std::fprintf(stderr, "the local test service did not start\n");
        return 1;
    }
    bench::MapWatch maps;
    if (!maps.Running()) {
        std::fprintf(stderr, "no display to watch\n");
        return 1;
    }
    const std::string floor_data = home + "/floor";
    // The program started below finds the trace file in its environment.
    const std::string trace = traced ? home + "/start-trace" : std::string();
    if (traced && setenv("MIREL_START_TRACE", trace.c_str(), 1) != 0) {
        std::fprintf(stderr, "the trace cannot be asked for\n");
        return 1;
    }
    std::vector<Run> results;
    std::vector<FloorRun> floors;
    for (int i = 0; i < runs; ++i) {
        Run run = MeasureOnce(service, maps, trace);
        if (run.window_ms < 0 || run.home_ms < 0 || run.section_ms < 0) {
            std::fprintf(stderr, "run %d: the program did not come up\n", i + 1);
            return 1;
        }
        FloorRun floor = MeasureFloor(service, maps, floor_data);
        if (floor.window_ms < 0 || floor.home_ms < 0) {
            std::fprintf(stderr, "run %d: the bare engine window did not come up\n", i + 1);
            return 1;
        }
        results.push_back(run);
        floors.push_back(floor);
    }
    std::printf("MirelDesk start-up, %d runs (run 1 with an empty home)\n", runs);
    std::printf("%-4s %12s %12s %14s %10s %10s %10s %6s %14s %14s %8s %8s\n", "run", "window ms",
                "home ms", "section ms", "RSS MiB", "PSS MiB", "exit ms", "procs", "floor win ms",
                "floor home ms", "win x", "home x");
    for (size_t i = 0; i < results.size(); ++i) {
        const Run& r = results[i];
        std::printf(
            "%-4zu %12.1f %12.1f %14.1f %10.1f %10.1f %10.1f %6zu %14.1f %14.1f %8.2f %8.2f\n",
            i + 1, r.window_ms, r.home_ms, r.section_ms, r.rss_kb / 1024.0, r.pss_kb / 1024.0,
            r.exit_ms, r.processes, floors[i].window_ms, floors[i].home_ms,
            r.window_ms / floors[i].window_ms, r.home_ms / floors[i].home_ms);
    }
    std::vector<double> window, page, section, pss, floor_window, floor_page;
    // Each run's ratio is taken against the floor run right after it, so
    // that a change of the machine's load between runs weighs less.
    std::vector<double> window_ratio, page_ratio;
    for (size_t i = 1; i < results.size(); ++i) {
        window.push_back(results[i].window_ms);
        page.push_back(results[i].home_ms);
        section.push_back(results[i].section_ms);
        pss.push_back(results[i].pss_kb / 1024.0);
        floor_window.push_back(floors[i].window_ms);
        floor_page.push_back(floors[i].home_ms);
        window_ratio.push_back(results[i].window_ms / floors[i].window_ms);
        page_ratio.push_back(results[i].home_ms / floors[i].home_ms);
    }
    std::printf(
        "median of later runs: window %.1f ms, first page %.1f ms, section %.1f ms, PSS %.1f "
        "MiB\n",
        Median(window), Median(page), Median(section), Median(pss));
    std::printf("bare WebKitGTK window (the floor): window %.1f ms, first page %.1f ms\n",
                Median(floor_window), Median(floor_page));
    std::printf("MirelDesk / floor, median of each run's ratio: window %.2fx, first page %.2fx\n",
                Median(window_ratio), Median(page_ratio));
    const double worst_window = *std::max_element(window_ratio.begin(), window_ratio.end());
    const double worst_page = *std::max_element(page_ratio.begin(), page_ratio.end());
    const bool met = worst_window <= 1.2 && Median(page_ratio) <= 1.1 && worst_page <= 1.3;
    std::printf(
        "worst of the later runs: window %.2fx, first page %.2fx (goal: the window within 1.2x in "
        "every run, the first page within 1.1x in the median and 1.3x in every run): %s\n",
        worst_window, worst_page, met ? "met" : "MISSED");
    std::printf("MirelDesk's window shown %s the floor's first page\n",
                Median(window) <= Median(floor_page) ? "no later than" : "AFTER");
    if (traced) {
        PrintTrace(results);
    }
    return 0;
}
