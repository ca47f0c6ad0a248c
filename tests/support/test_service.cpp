/*
 * TestService starts the Python service as a watched child and reads the base URL, host and port
 * from its READY line. Its control methods each open one HTTP/1.1 connection to a /__control path
 * and read until the service closes it. The free functions make a certificate with openssl, derive
 * a loopback address from the process id, and search nearby addresses for one where port 80 can be
 * bound.
 */
#include "tests/support/test_service.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/support/child_process.h"

namespace mirel::test {

namespace {

// The socket is bound and closed at once, so a true answer means only that the address was free at
// that moment. SO_REUSEADDR keeps a recently closed connection on the port from making it look
// taken.
bool CanBind(const std::string& address, int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return false;
    }
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = inet_pton(AF_INET, address.c_str(), &where.sin_addr) == 1 &&
              bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
    close(fd);
    return ok;
}

// Another loopback address near the first, for when that one is taken.
std::string Neighbour(const std::string& address, int attempt) {
    // The first octet is always 127. Text that does not parse as four numbers is returned
    // unchanged.
    unsigned a, b, c, d;
    if (std::sscanf(address.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) != 4) {
        return address;
    }
    // The last octet stays in 1..254. For example d = 10 gives 1 + 47 % 254 = 48 on attempt 1 and
    // 1 + 84 = 85 on attempt 2.
    d = 1 + (d + 37u * static_cast<unsigned>(attempt)) % 254;
    return "127." + std::to_string(b) + "." + std::to_string(c) + "." + std::to_string(d);
}

std::string SourceDir() {
    const char* dir = std::getenv("MIREL_SOURCE_DIR");
    return dir ? dir : ".";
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

}  // namespace

TestService::TestService() : TestService(Options{}) {}

TestService::TestService(const Options& options) {
    // MIREL_SOURCE_DIR is set by the test main; without it the path is relative to the current
    // folder.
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
    WatchedChild child = StartWatchedChild(args, 15000);
    pid_ = child.pid;
    stdin_fd_ = child.stdin_fd;
    if (pid_ < 0) {
        ADD_FAILURE() << "cannot start " << script;
        return;
    }
    const std::string ready = child.ready;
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
    // The child is rebuilt from the saved pid and stdin descriptor.
    WatchedChild child{pid_, stdin_fd_, {}};
    StopWatchedChild(&child);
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
    // Any JSON string in the reply that begins with the path counts, so "/a" counts requests to
    // both "/a" and "/ab".
    for (size_t at = all.find("\"" + path); at != std::string::npos;
         at = all.find("\"" + path, at + 1)) {
        ++count;
    }
    return count;
}

size_t TestService::HeldRequests() {
    std::string body;
    if (!Control("GET", "/__control/held", "", &body)) {
        return 0;
    }
    // The number after the first colon is read, so a reply like {"held": 3} gives 3. A failed
    // request or a reply with no colon gives 0.
    const size_t at = body.find(':');
    return at == std::string::npos ? 0 : std::strtoul(body.c_str() + at + 1, nullptr, 10);
}

bool TestService::ReleaseHeld() {
    return Control("POST", "/__control/release", "", nullptr);
}

bool TestService::Control(const std::string& method, const std::string& path,
                          const std::string& body, std::string* reply_body) {
    // Nothing is sent when the service never reached READY.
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
    // Connection: close makes the service end the connection after replying, which is what stops
    // the recv loop below. Content-Length is always sent, 0 for an empty body.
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
    // Only a 200 status line in HTTP/1.1 or 1.0 counts as success. A failed connect or send leaves
    // the reply empty and so gives false. The body is still handed back for other statuses.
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
    // openssl's output goes to /dev/null. Success needs both the wait and an exit status of 0.
    pid_t pid = SpawnChild(args, [](posix_spawn_file_actions_t* actions) {
        posix_spawn_file_actions_addopen(actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(actions, 2, "/dev/null", O_WRONLY, 0);
    });
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// For example pid 0x12345: (pid >> 16) = 1 gives 2, the middle byte 0x23 gives 35, and 0x45 gives
// 1 + 69 = 70, so the address is 127.2.35.70. The second octet stays in 1..250 and the last in
// 1..254. Pids with the same low 16 bits whose high parts are equal modulo 250 share an address.
std::string UniqueLoopbackAddress() {
    unsigned pid = static_cast<unsigned>(getpid());
    return "127." + std::to_string(1 + (pid >> 16) % 250) + "." +
           std::to_string((pid >> 8) & 0xff) + "." + std::to_string(1 + (pid & 0xff) % 254);
}

std::unique_ptr<TestService> ServeOnPort80(const std::string& root, const std::string& avoid) {
    const std::string first = UniqueLoopbackAddress();
    // It tries at most 16 addresses: the unique one, then 15 neighbours. It skips `avoid` and any
    // address where port 80 will not bind. A service that never reports READY is destroyed, which
    // stops its child, before the next address is tried.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string address = attempt == 0 ? first : Neighbour(first, attempt);
        if (address == avoid || !CanBind(address, 80)) {
            continue;
        }
        auto service =
            std::make_unique<TestService>(TestService::Options::Serving(root, address, 80));
        if (service->Running()) {
            return service;
        }
    }
    return nullptr;
}

}  // namespace mirel::test
