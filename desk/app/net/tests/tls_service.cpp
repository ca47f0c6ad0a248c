/*
 * Runs external programs through posix_spawnp for tests. openssl makes a short-lived self-signed
 * certificate. TlsTestService then starts the Python test service with that certificate and reads
 * its READY line from a pipe to learn the address. It keeps the child's stdin open until the
 * destructor closes it, signals the child and reaps it. Running is false when no READY line
 * arrived.
 */
#include "desk/app/net/tests/tls_service.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

extern char** environ;

namespace mirel::test {

namespace {

pid_t Spawn(std::vector<std::string> args, posix_spawn_file_actions_t* actions) {
    std::vector<char*> argv;
    for (auto& arg : args) {
        // The pointers point into args, which is held by value here and so outlives the spawn
        // call.
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    return pid;
}

std::string ReadLine(int fd, int timeout_ms) {
    std::string line;
    while (true) {
        pollfd waiting{fd, POLLIN, 0};
        // The timeout applies to each byte. A timeout, end of file or read error returns empty and
        // drops any partial line. Reading one byte at a time consumes nothing past the newline.
        if (poll(&waiting, 1, timeout_ms) <= 0) {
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

}  // namespace

bool MakeTestCertificate(const std::string& folder) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // openssl's stderr goes to /dev/null, so its messages stay out of the test output.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = Spawn({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                       "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                       "-keyout", folder + "/key.pem", "-out", folder + "/cert.pem"},
                      &actions);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

TlsTestService::TlsTestService(const std::string& folder) {
    int out_pipe[2];
    int in_pipe[2];
    // O_CLOEXEC keeps the pipe ends out of the child, apart from the copies dup2 places on its
    // stdin and stdout.
    if (pipe2(out_pipe, O_CLOEXEC) != 0) {
        return;
    }
    if (pipe2(in_pipe, O_CLOEXEC) != 0) {
        close(out_pipe[0]);
        close(out_pipe[1]);
        return;
    }
    const char* source = std::getenv("MIREL_SOURCE_DIR");
    std::string script = std::string(source ? source : ".") + "/tests/service/mirel_service.py";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    pid_ = Spawn({"/usr/bin/python3", script, "--stdin-exit", "--tls-cert", folder + "/cert.pem",
                  "--tls-key", folder + "/key.pem"},
                 &actions);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends are closed here so that the parent sees end of file if the service exits
    // before reporting ready.
    close(in_pipe[0]);
    close(out_pipe[1]);
    stdin_fd_ = in_pipe[1];
    std::string ready = pid_ > 0 ? ReadLine(out_pipe[0], 15000) : std::string();
    close(out_pipe[0]);
    const std::string prefix = "READY https://";
    if (ready.compare(0, prefix.size(), prefix) == 0) {
        base_url_ = ready.substr(6);
        port_ = std::atoi(ready.c_str() + ready.rfind(':') + 1);
    }
}

TlsTestService::~TlsTestService() {
    if (stdin_fd_ >= 0) {
        close(stdin_fd_);
    }
    if (pid_ > 0) {
        // Reaping after SIGTERM leaves no zombie child behind.
        kill(pid_, SIGTERM);
        int status;
        waitpid(pid_, &status, 0);
    }
}

}  // namespace mirel::test
