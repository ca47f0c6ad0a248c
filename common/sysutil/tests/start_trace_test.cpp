#include "common/sysutil/start_trace.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_home.h"

namespace {

struct TraceLine {
    long pid = 0;
    std::string step;
    long long wall_ns = 0;
    long long cpu_ns = 0;
};

std::vector<TraceLine> ReadTrace(const std::string& path) {
    std::vector<TraceLine> lines;
    std::ifstream in(path);
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream fields(text);
        TraceLine line;
        std::string pid, wall, cpu;
        if (std::getline(fields, pid, '\t') && std::getline(fields, line.step, '\t') &&
            std::getline(fields, wall, '\t') && std::getline(fields, cpu)) {
            line.pid = std::stol(pid);
            line.wall_ns = std::stoll(wall);
            line.cpu_ns = std::stoll(cpu);
        }
        lines.push_back(line);
    }
    return lines;
}

// The variable is read once per process, at the first mark: this is the
// only test of the program that marks.
TEST(StartTrace, EachMarkIsOneLineWithTheProcessItsStepAndBothClocks) {
    mirel::test::TestHome home;
    const std::string path = home.Root() + "/trace";
    ASSERT_EQ(setenv("MIREL_START_TRACE", path.c_str(), 1), 0);
    mirel::MarkStartStep("first");
    // Work between two marks shows in the marking thread's CPU time.
    volatile unsigned long spin = 0;
    for (unsigned long i = 0; i < 20000000UL; ++i) {
        spin = spin + i;
    }
    mirel::MarkStartStep("Window: Create");
    std::thread([] { mirel::MarkStartStep("another thread"); }).join();
    unsetenv("MIREL_START_TRACE");

    const std::vector<TraceLine> lines = ReadTrace(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].step, "first");
    EXPECT_EQ(lines[1].step, "Window: Create");
    EXPECT_EQ(lines[2].step, "another thread");
    for (const TraceLine& line : lines) {
        EXPECT_EQ(line.pid, static_cast<long>(getpid())) << line.step;
        EXPECT_GT(line.wall_ns, 0) << line.step;
        EXPECT_GE(line.cpu_ns, 0) << line.step;
    }
    EXPECT_LE(lines[0].wall_ns, lines[1].wall_ns);
    EXPECT_LE(lines[1].wall_ns, lines[2].wall_ns);
    EXPECT_GT(lines[1].cpu_ns, lines[0].cpu_ns);
    // The thread's CPU time comes from the scheduler's clock, not the wall
    // clock: over the spin the two may part by some hundred nanoseconds.
    constexpr long long kClocksApartNs = 1000000;
    EXPECT_GE(lines[1].wall_ns - lines[0].wall_ns + kClocksApartNs,
              lines[1].cpu_ns - lines[0].cpu_ns);
}

}  // namespace
