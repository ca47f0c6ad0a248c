/*
 * Starts helper programs with posix_spawn and talks to them over pipes: the child's stdin is a
 * pipe the test keeps open, and its stdout is read only for the first line, which says it is
 * ready. Stopping closes that stdin, sends SIGTERM and waits, so the child is reaped.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace mirel::test {

// `args` is taken by value because argv needs non-const pointers into strings that must live until
// posix_spawn returns. argv[0] is used as a path, with no PATH search, and the parent's
// environment is passed on.
pid_t SpawnChild(std::vector<std::string> args,
                 const std::function<void(posix_spawn_file_actions_t*)>& prepare) {
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    prepare(&actions);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Reads one byte per call so nothing past the newline is taken from the pipe. Each poll waits only
// for what is left of one deadline, so the whole line must arrive within timeout_ms; a partial
// line at time-out or EOF is dropped.
std::string ReadLineWithin(int fd, int timeout_ms) {
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (true) {
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        deadline - std::chrono::steady_clock::now())
                                        .count());
        if (left <= 0) {
            return {};
        }
        pollfd waiting{fd, POLLIN, 0};
        if (poll(&waiting, 1, left) <= 0) {
            return {};
        }
        char c;
        if (read(fd, &c, 1) != 1) {
            return {};
        }
        if (c == '\n') {
            return line;
        }
        line += c;
    }
}

WatchedChild StartWatchedChild(const std::vector<std::string>& args, int timeout_ms) {
    WatchedChild child;
    int out_pipe[2];
    int in_pipe[2];
    // O_CLOEXEC keeps these ends out of the child, except the two that dup2 copies onto its stdin
    // and stdout, which do not carry the flag.
    if (pipe2(out_pipe, O_CLOEXEC) != 0) {
        return child;
    }
    if (pipe2(in_pipe, O_CLOEXEC) != 0) {
        close(out_pipe[0]);
        close(out_pipe[1]);
        return child;
    }
    child.pid = SpawnChild(args, [&](posix_spawn_file_actions_t* actions) {
        posix_spawn_file_actions_adddup2(actions, in_pipe[0], 0);
        posix_spawn_file_actions_adddup2(actions, out_pipe[1], 1);
    });
    // The parent closes the child's ends, so reading out_pipe[0] reaches EOF once the child closes
    // its stdout.
    close(in_pipe[0]);
    close(out_pipe[1]);
    child.stdin_fd = in_pipe[1];
    if (child.pid > 0) {
        child.ready = ReadLineWithin(out_pipe[0], timeout_ms);
    }
    close(out_pipe[0]);
    return child;
}

void StopWatchedChild(WatchedChild* child) {
    // Closing stdin first gives the child its end of input; SIGTERM and waitpid then end and reap
    // it.
    if (child->stdin_fd >= 0) {
        close(child->stdin_fd);
        child->stdin_fd = -1;
    }
    if (child->pid > 0) {
        kill(child->pid, SIGTERM);
        int status;
        waitpid(child->pid, &status, 0);
        child->pid = -1;
    }
}

}  // namespace mirel::test
