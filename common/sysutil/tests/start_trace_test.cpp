#include "common/sysutil/start_trace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_home.h"

extern char** environ;

namespace {

constexpr char kChildMarks[] = "MIREL_START_TRACE_CHILD";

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

// Marks enough lines to fill a pipe many times over, in a process of its
// own (the trace is opened once per process).
TEST(StartTraceChild, MarksManyTimes) {
    if (!std::getenv(kChildMarks)) {
        GTEST_SKIP() << "run by StartTrace.APipeThatNobodyReadsNeverHoldsUpTheStart only";
    }
    for (int i = 0; i < 20000; ++i) {
        mirel::MarkStartStep("a step with a name long enough to fill the pipe soon");
    }
}

// A trace named at a pipe: without a reader, or with one that never reads,
// the marks go on and the process ends.
TEST(StartTrace, APipeThatNobodyReadsNeverHoldsUpTheStart) {
    mirel::test::TestHome home;
    const std::string fifo = home.Root() + "/trace.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string self(4096, '\0');
    self.resize(static_cast<size_t>(readlink("/proc/self/exe", &self[0], self.size())));
    for (const bool reader : {false, true}) {
        SCOPED_TRACE(reader ? "a reader that never reads" : "no reader");
        const int read_end = reader ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
        ASSERT_EQ(reader, read_end >= 0);
        ASSERT_EQ(setenv("MIREL_START_TRACE", fifo.c_str(), 1), 0);
        ASSERT_EQ(setenv(kChildMarks, "1", 1), 0);
        std::string filter = "--gtest_filter=StartTraceChild.MarksManyTimes";
        char* argv[] = {&self[0], &filter[0], nullptr};
        pid_t child = -1;
        const int spawned = posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, environ);
        unsetenv(kChildMarks);
        unsetenv("MIREL_START_TRACE");
        ASSERT_EQ(spawned, 0);
        int status = 0;
        pid_t ended = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((ended = waitpid(child, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < until) {
            usleep(10000);
        }
        if (ended == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        if (read_end >= 0) {
            close(read_end);
        }
        EXPECT_EQ(ended, child) << "the marks wait on the pipe";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

}  // namespace
