#pragma once

// A real FTP server for one test (tests/support/ftp_server.py over
// pyftpdlib): a loopback address, a free port, a throwaway account and a
// folder of its own. Started in the constructor, stopped in the destructor.

#include <sys/types.h>

#include <string>

namespace mirel::test {

class FtpTestServer {
public:
    struct Options {
        std::string root;  // the served folder (made when missing)
        std::string user = "upl-test";
        std::string password = "throwaway-secret";
        // > 0: the first upload's data connection is cut after that many
        // bytes reached the file.
        long long cut_after = 0;
    };

    explicit FtpTestServer(Options options);
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    bool Running() const { return port_ > 0; }
    std::string Host() const { return "127.0.0.1"; }
    int Port() const { return port_; }
    const Options& Account() const { return options_; }
    // Where a remote name lands on disk.
    std::string PathOf(const std::string& remoteName) const {
        return options_.root + "/" + remoteName;
    }

private:
    Options options_;
    pid_t pid_ = -1;
    int stdin_fd_ = -1;
    int port_ = 0;
};

}  // namespace mirel::test
