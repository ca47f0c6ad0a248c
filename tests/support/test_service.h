#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <utility>

namespace mirel::test {

// The local test service (tests/service/mirel_service.py) run for one test:
// started on a loopback address in the constructor, stopped in the
// destructor. It also stops by itself when the test process dies, because it
// watches the pipe on its standard input.
class TestService {
public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 0;          // 0: an ephemeral port
        std::string root;      // fixture folder; empty: tests/service/fixtures
        std::string tls_cert;  // with tls_key: the service speaks HTTPS
        std::string tls_key;

        // A plain HTTP service of the files in root.
        static Options Serving(std::string root, std::string host = "127.0.0.1", int port = 0) {
            Options options;
            options.host = std::move(host);
            options.port = port;
            options.root = std::move(root);
            return options;
        }
    };

    TestService();
    explicit TestService(const Options& options);
    ~TestService();
    TestService(const TestService&) = delete;
    TestService& operator=(const TestService&) = delete;

    bool Running() const { return pid_ > 0 && !base_url_.empty(); }
    // "http://127.0.0.1:PORT" (or https://), without a trailing slash.
    const std::string& BaseUrl() const { return base_url_; }
    const std::string& Host() const { return host_; }
    int Port() const { return port_; }

    // Sets a reply rule (a JSON object, see mirel_service.py); true on success.
    bool SetRule(const std::string& rule_json);
    // Forgets rules and captured requests.
    bool Reset();
    // Every request received so far, as the service's JSON text.
    std::string Requests();
    // How many requests so far were for a path (and query) that begins
    // with `path`.
    size_t CountRequests(const std::string& path);
    // How many requests a "hold" rule keeps unanswered now.
    size_t HeldRequests();
    // The held requests are answered as their rule says.
    bool ReleaseHeld();

private:
    bool Control(const std::string& method, const std::string& path, const std::string& body,
                 std::string* reply_body);

    pid_t pid_ = -1;
    int stdin_fd_ = -1;
    std::string host_;
    int port_ = 0;
    std::string base_url_;
};

// Makes a throwaway self-signed certificate for the address (127.0.0.1 by
// default) with the openssl command, into folder/cert.pem and
// folder/key.pem. False when it fails.
bool MakeTestCertificate(const std::string& folder, const std::string& address = "127.0.0.1");

// A loopback address of its own for a test that needs a fixed port (such as
// port 80): 127.X.Y.Z chosen from the process id, so parallel tests differ.
std::string UniqueLoopbackAddress();

// A service of the files in root on port 80 (where Grablet connects) of a
// loopback address of this test's own other than `avoid`: the unique one, or
// one near it when that is taken. Null when none is free.
std::unique_ptr<TestService> ServeOnPort80(const std::string& root, const std::string& avoid = "");

}  // namespace mirel::test
