#pragma once

// What the program benchmarks share: a home of their own, the floor (a bare
// WebKitGTK window, webkit_floor) started on a page, waiting, medians, and
// what a process costs while it runs (CPU time and wake-ups, per thread
// from /proc).

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/test_home.h"

namespace bench {

using Clock = std::chrono::steady_clock;

// The first page both programs load, after the service root.
inline constexpr char kHomePage[] = "/html/home/detector/detectleft.html?subject=YW&flag=2";

double MsSince(Clock::time_point start);
// Polls every 5 ms; false when `timeout_ms` passed first.
bool Wait(const std::function<bool()>& done, int timeout_ms);
// The median; -1 for none.
double Median(std::vector<double> values);

// A scratch home in TMPDIR (data, config, cache, tmp, run), set as the XDG
// folders and TMPDIR of this process and what it starts, and removed when
// it goes; the product's folders as the test harness finds them
// (MIREL_PRODUCT_DIR, when set, names another product folder to measure,
// such as an earlier build's). Root() is empty on failure.
class ScratchHome {
public:
    ScratchHome();
    const std::string& Root() const { return home_.Root(); }

private:
    mirel::test::TestHome home_;
};

// The floor started on `url` with its data in `data_folder`; its "window
// <ns>" line is read into `shown_ns` (0 when none came within a minute).
// -1 when it could not be started.
pid_t StartFloor(const std::string& url, const std::string& data_folder, long long* shown_ns);
// Ends the floor and every process below it.
void EndFloor(pid_t pid);

// What processes have taken so far, thread by thread: CPU time and
// wake-ups (voluntary context switches: each is a wait that ended).
struct ThreadUsage {
    std::uint64_t cpu_ns = 0;
    std::uint64_t wakes = 0;
};
// By thread id, of every process given.
using Usage = std::map<pid_t, ThreadUsage>;
Usage ReadUsage(const std::vector<pid_t>& processes);

// What the threads took between two readings: a thread that began between
// them counts from its start; one that ended is left out. Only the thread
// `only` when it is not 0.
ThreadUsage Taken(const Usage& before, const Usage& after, pid_t only = 0);

// The X server of this process's display (Xvfb, Xorg, ...), 0 when it is
// not found among the processes this user may read.
pid_t FindXServer();

}  // namespace bench
