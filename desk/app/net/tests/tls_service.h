#pragma once

#include <sys/types.h>

#include <string>

namespace mirel::test {

// Makes a throwaway self-signed certificate for 127.0.0.1 with the openssl
// command, into folder/cert.pem and folder/key.pem. False when it fails.
bool MakeTestCertificate(const std::string& folder);

// The local test service speaking HTTPS with that certificate, serving the
// fixture folder; stopped by the destructor.
class TlsTestService {
public:
    explicit TlsTestService(const std::string& folder);
    ~TlsTestService();
    TlsTestService(const TlsTestService&) = delete;
    TlsTestService& operator=(const TlsTestService&) = delete;

    bool Running() const { return !base_url_.empty(); }
    // "https://127.0.0.1:PORT"
    const std::string& BaseUrl() const { return base_url_; }
    int Port() const { return port_; }

private:
    pid_t pid_ = -1;
    int stdin_fd_ = -1;
    int port_ = 0;
    std::string base_url_;
};

}  // namespace mirel::test
