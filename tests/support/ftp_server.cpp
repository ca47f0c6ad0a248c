/*
 * Starts the Python FTP server as a watched child with the account and root from Options, then
 * waits up to 15 seconds for a line "READY <port>". The number after those six characters becomes
 * port_, which makes Running() true. When that line does not come, port_ stays 0 and the test is
 * marked failed, but the pid and stdin are still kept, so the destructor stops the process.
 */
#include "tests/support/ftp_server.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"

namespace mirel::test {

FtpTestServer::FtpTestServer(Options options) : options_(std::move(options)) {
    mkdir(options_.root.c_str(), 0755);
    const char* dir = std::getenv("MIREL_SOURCE_DIR");
    const std::string script = std::string(dir ? dir : ".") + "/tests/support/ftp_server.py";
    std::vector<std::string> args = {"/usr/bin/python3", script,           "--root",
                                     options_.root,      "--user",         options_.user,
                                     "--password",       options_.password};
    if (options_.cut_after > 0) {
        args.push_back("--cut-after");
        args.push_back(std::to_string(options_.cut_after));
    }
    WatchedChild child = StartWatchedChild(args, 15000);
    pid_ = child.pid;
    stdin_fd_ = child.stdin_fd;
    if (child.ready.compare(0, 6, "READY ") != 0) {
        ADD_FAILURE() << "the FTP server did not start: '" << child.ready << "'";
        return;
    }
    port_ = std::atoi(child.ready.c_str() + 6);
}

FtpTestServer::~FtpTestServer() {
    WatchedChild child{pid_, stdin_fd_, {}};
    StopWatchedChild(&child);
}

}  // namespace mirel::test
