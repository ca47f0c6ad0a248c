#pragma once

// Helper programs of the tests (the test service, the FTP server): started
// with a pipe on their standard input that they watch, so they end when the
// test process dies, and a first line on standard output that says they
// are ready.

#include <spawn.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace mirel::test {

// Starts args[0] (a full path) with the arguments and the file actions
// `prepare` adds; the process id, or -1 when it cannot be started.
pid_t SpawnChild(std::vector<std::string> args,
                 const std::function<void(posix_spawn_file_actions_t*)>& prepare);

// Reads one line from fd within the time limit; empty on time-out or EOF.
std::string ReadLineWithin(int fd, int timeout_ms);

// A started helper: its pid (-1 when it did not start), the write end of its
// standard input, and its first line of output (empty when none came in
// `timeout_ms`).
struct WatchedChild {
    pid_t pid = -1;
    int stdin_fd = -1;
    std::string ready;
};
WatchedChild StartWatchedChild(const std::vector<std::string>& args, int timeout_ms);
// Closes its standard input, ends it and reaps it.
void StopWatchedChild(WatchedChild* child);

}  // namespace mirel::test
