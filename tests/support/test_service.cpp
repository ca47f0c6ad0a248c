#include "tests/support/test_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace mirel::test {

namespace {

std::string SourceDir() {
    const char* dir = std::getenv("MIREL_SOURCE_DIR");
    return dir ? dir : ".";
}

// Reads one line from fd within the time limit; empty on time-out or EOF.
std::string ReadLine(int fd, int timeout_ms) {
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

bool SendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Starts args[0] with the arguments and with the file actions `prepare`
// adds; the process id, or -1 when it cannot be started.
template <typename Prepare>
pid_t Spawn(std::vector<std::string> args, Prepare prepare) {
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

}  // namespace

TestService::TestService() : TestService(Options{}) {}

TestService::TestService(const Options& options) {
    int out_pipe[2];
    int in_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(in_pipe, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot make pipes for the test service";
        return;
    }
    std::string script = SourceDir() + "/tests/service/mirel_service.py";
    std::string port = std::to_string(options.port);
    std::vector<std::string> args = {"/usr/bin/python3", script, "--host",      options.host,
                                     "--port",           port,   "--stdin-exit"};
    if (!options.root.empty()) {
        args.push_back("--root");
        args.push_back(options.root);
    }
    if (!options.tls_cert.empty()) {
        args.insert(args.end(), {"--tls-cert", options.tls_cert, "--tls-key", options.tls_key});
    }
    pid_ = Spawn(args, [&](posix_spawn_file_actions_t* actions) {
        posix_spawn_file_actions_adddup2(actions, in_pipe[0], 0);
        posix_spawn_file_actions_adddup2(actions, out_pipe[1], 1);
    });
    close(in_pipe[0]);
    close(out_pipe[1]);
    stdin_fd_ = in_pipe[1];
    if (pid_ < 0) {
        close(out_pipe[0]);
        ADD_FAILURE() << "cannot start " << script;
        return;
    }
    std::string ready = ReadLine(out_pipe[0], 15000);
    close(out_pipe[0]);
    const std::string prefix = options.tls_cert.empty() ? "READY http://" : "READY https://";
    if (ready.compare(0, prefix.size(), prefix) != 0) {
        ADD_FAILURE() << "the test service did not start: '" << ready << "'";
        return;
    }
    base_url_ = ready.substr(6);
    std::string host_port = ready.substr(prefix.size());
    auto colon = host_port.rfind(':');
    host_ = host_port.substr(0, colon);
    port_ = std::atoi(host_port.c_str() + colon + 1);
}

TestService::~TestService() {
    if (stdin_fd_ >= 0) {
        close(stdin_fd_);
    }
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status;
        waitpid(pid_, &status, 0);
    }
}

bool TestService::SetRule(const std::string& rule_json) {
    return Control("POST", "/__control/rule", rule_json, nullptr);
}

bool TestService::Reset() {
    return Control("POST", "/__control/reset", "", nullptr);
}

std::string TestService::Requests() {
    std::string body;
    Control("GET", "/__control/requests", "", &body);
    return body;
}

size_t TestService::CountRequests(const std::string& path) {
    const std::string all = Requests();
    size_t count = 0;
    for (size_t at = all.find("\"" + path); at != std::string::npos;
         at = all.find("\"" + path, at + 1)) {
        ++count;
    }
    return count;
}

bool TestService::Control(const std::string& method, const std::string& path,
                          const std::string& body, std::string* reply_body) {
    if (!Running()) {
        return false;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port_));
    inet_pton(AF_INET, host_.c_str(), &address.sin_addr);
    std::string request =
        method + " " + path + " HTTP/1.1\r\nHost: " + host_ +
        "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
        body;
    std::string reply;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        SendAll(fd, request)) {
        char buffer[65536];
        ssize_t n;
        while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) {
            reply.append(buffer, static_cast<size_t>(n));
        }
    }
    close(fd);
    bool ok =
        reply.compare(0, 12, "HTTP/1.1 200") == 0 || reply.compare(0, 12, "HTTP/1.0 200") == 0;
    if (reply_body) {
        auto end = reply.find("\r\n\r\n");
        *reply_body = end == std::string::npos ? std::string() : reply.substr(end + 4);
    }
    return ok;
}

bool MakeTestCertificate(const std::string& folder, const std::string& address) {
    std::vector<std::string> args = {"/usr/bin/openssl",
                                     "req",
                                     "-x509",
                                     "-newkey",
                                     "rsa:2048",
                                     "-nodes",
                                     "-days",
                                     "2",
                                     "-subj",
                                     "/CN=" + address,
                                     "-addext",
                                     "subjectAltName=IP:" + address,
                                     "-keyout",
                                     folder + "/key.pem",
                                     "-out",
                                     folder + "/cert.pem"};
    pid_t pid = Spawn(args, [](posix_spawn_file_actions_t* actions) {
        posix_spawn_file_actions_addopen(actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(actions, 2, "/dev/null", O_WRONLY, 0);
    });
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

std::string UniqueLoopbackAddress() {
    unsigned pid = static_cast<unsigned>(getpid());
    return "127." + std::to_string(1 + (pid >> 16) % 250) + "." +
           std::to_string((pid >> 8) & 0xff) + "." + std::to_string(1 + (pid & 0xff) % 254);
}

}  // namespace mirel::test
