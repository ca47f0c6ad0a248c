/*
 * Tests the service-root check, the choice of upload host and the reachability probes against
 * local sockets. A bound socket that never listens stands for a refusing port, a listener with a
 * filled queue stands for a silent host, and a TestService stands for a live one. The service root
 * and upload host come from the MIREL_SERVICE_ROOT and MIREL_UPLOAD_HOST environment variables, so
 * each test unsets what it set. Timing checks bound how long a failed probe may take.
 */
#include "common/net/reachability.h"
#include "common/net/service_root.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "tests/support/test_service.h"

namespace {

using mirel::test::TestService;

// Elapsed seconds as a fraction, taken from the monotonic clock so that a change of the wall clock
// cannot skew the timing checks.
double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A loopback port that takes no connection: bound, never listening.
class ClosedPort {
public:
    ClosedPort() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Binding port 0 lets the kernel choose a free port, and getsockname reads back which one,
        // since the address passed in still holds 0.
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~ClosedPort() { close(fd_); }
    int Port() const { return port_; }

protected:
    int fd_ = -1;
    int port_ = 0;
};

// A host that never answers: a listener whose queue is full drops every
// further connection request without a reply.
class BlackHole : public ClosedPort {
public:
    BlackHole() {
        // A backlog of 0 makes the accept queue as small as the kernel allows, and the loop below
        // fills it with connections that are never accepted.
        listen(fd_, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port_));
        for (int& filler : fillers_) {
            filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        }
        // Waits 100 ms so that the pending handshakes can reach the queue before a test probes the
        // port.
        usleep(100000);
    }
    ~BlackHole() {
        for (int filler : fillers_) {
            close(filler);
        }
    }

private:
    int fillers_[4];
};

TEST(ServiceRoot, OnlyAWebAddressOfAHostAndAPort) {
    for (const char* root : {"http://127.0.0.1", "http://127.0.0.1:8080", "https://svc.example",
                             "HTTPS://Svc.Example:443", "http://[::1]:81"}) {
        // An empty problem text means the root is accepted. The loop below expects a non-empty one
        // for a scheme other than http or https, no scheme, no host, port 0 or 65536, a path,
        // query, fragment, user part or backslash.
        EXPECT_EQ(mirel::ServiceRootProblem(root), "") << root;
    }
    for (const char* root :
         {"javascript:alert(1)", "javascript://x/%0aalert(1)", "file:///etc", "ftp://host",
          "http://", "http://127.0.0.1:0", "http://127.0.0.1:65536", "http://host/path",
          "http://host?x", "http://host#x", "http://user@host", "http://host\\x", "127.0.0.1",
          ""}) {
        EXPECT_NE(mirel::ServiceRootProblem(root), "") << root;
    }
}

// Uploads go to the service's host on the FTP port, whatever port its web
// address names, unless the upload host is set.
TEST(UploadHost, IsTheServicesHostOnPort21UnlessSet) {
    struct Case {
        const char* root;
        const char* upload_host;
        const char* expected;
    } cases[] = {
        {"http://127.0.0.1:8080", nullptr, "127.0.0.1:21"},
        {"http://Svc.Example", nullptr, "svc.example:21"},
        {"https://svc.example:8443/", nullptr, "svc.example:21"},
        {"http://[::1]:81", nullptr, "[::1]:21"},
        {"http://127.0.0.1:8080", "ftp.example:2121", "ftp.example:2121"},
        {"http://127.0.0.1:8080", "ftp.example", "ftp.example"},
        // No host as the reachability test reads it: the upload would reach
        // the host after "@".
        {"http://127.0.0.1:8080", "ftp.example\\@127.0.0.2", ""},
        {"http://127.0.0.1:8080", "user@ftp.example", ""},
        {"http://127.0.0.1:8080", "ftp.example /x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        setenv("MIREL_SERVICE_ROOT", c.root, 1);
        if (c.upload_host) {
            setenv("MIREL_UPLOAD_HOST", c.upload_host, 1);
        }
        EXPECT_EQ(mirel::UploadHost(), c.expected);
        // Cleared after each case, so that a case without an upload host falls back to the service
        // root and not to the previous case's setting.
        unsetenv("MIREL_UPLOAD_HOST");
    }
    unsetenv("MIREL_SERVICE_ROOT");
}

TEST(IsUrlHostReachable, ConnectsToTheUrlsHostAndPort) {
    TestService service;
    EXPECT_TRUE(mirel::IsUrlHostReachable((service.BaseUrl() + "/service/x").c_str()));
    ClosedPort closed;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(mirel::IsUrlHostReachable(
        ("http://127.0.0.1:" + std::to_string(closed.Port()) + "/").c_str()));
    // A refused connection must come back within two seconds rather than waiting out a timeout.
    EXPECT_LT(SecondsSince(start), 2.0);
}

TEST(IsUrlHostReachable, WithoutAHostTestsTheUploadHost) {
    TestService service;
    setenv("MIREL_UPLOAD_HOST", ("127.0.0.1:" + std::to_string(service.Port())).c_str(), 1);
    EXPECT_TRUE(mirel::IsUrlHostReachable(nullptr));
    // A URL whose host part is empty is treated like a null one, so it also probes
    // MIREL_UPLOAD_HOST.
    EXPECT_TRUE(mirel::IsUrlHostReachable("http:///path"));
    ClosedPort closed;
    setenv("MIREL_UPLOAD_HOST", ("127.0.0.1:" + std::to_string(closed.Port())).c_str(), 1);
    EXPECT_FALSE(mirel::IsUrlHostReachable(nullptr));
    unsetenv("MIREL_UPLOAD_HOST");
}

// A silent host or a name that never resolves costs the time budget at most,
// not four full attempts.
TEST(IsUrlHostReachable, ASilentHostIsGivenUpWithinTheBudget) {
    BlackHole hole;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(mirel::IsUrlHostReachable(
        ("http://127.0.0.1:" + std::to_string(hole.Port()) + "/").c_str()));
    double seconds = SecondsSince(start);
    // The lower bound shows that the probe waited out the budget, to within a second, rather than
    // failing early. The upper bound allows two seconds beyond it.
    EXPECT_GT(seconds, mirel::kReachabilityBudgetMs / 1000.0 - 1.0);
    EXPECT_LT(seconds, mirel::kReachabilityBudgetMs / 1000.0 + 2.0);

    start = std::chrono::steady_clock::now();
    // The reserved .invalid domain never resolves, so this bounds how long a failed name lookup
    // may take.
    EXPECT_FALSE(mirel::IsUrlHostReachable("http://no-such-host.invalid/"));
    EXPECT_LT(SecondsSince(start), mirel::kReachabilityBudgetMs / 1000.0 + 2.0);
}

TEST(TryConnectPort80, UsesPort80WhateverTheText) {
    TestService::Options options;
    options.host = mirel::test::UniqueLoopbackAddress();
    options.port = 80;
    TestService service(options);
    // Binding port 80 may need privileges the test runner lacks, and then the test is skipped
    // rather than failed.
    if (!service.Running()) {
        GTEST_SKIP() << "port 80 cannot be bound here";
    }
    EXPECT_TRUE(mirel::TryConnectPort80(options.host.c_str()));
    // The ":1" in the text is not used as the port: the probe still reaches the service on port
    // 80.
    EXPECT_TRUE(mirel::TryConnectPort80((options.host + ":1").c_str()));
    EXPECT_TRUE(mirel::IsUrlHostReachable(("http://" + options.host + "/x").c_str()));
    EXPECT_FALSE(mirel::TryConnectPort80(nullptr));
}

}  // namespace
