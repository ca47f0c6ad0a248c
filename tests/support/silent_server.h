#pragma once

// A TCP address on the loopback that takes connections and never says a
// word (a stalled FTP or HTTP server), until it goes: a client waits on it
// for as long as a test needs. Its going closes every connection it took.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mirel::test {

class SilentServer {
public:
    SilentServer();
    ~SilentServer();  // Stop()
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    bool Running() const { return port_ > 0; }
    int Port() const { return port_; }
    // "127.0.0.1:<port>".
    std::string Address() const;
    // Connections taken so far.
    size_t Taken();
    // Closes the listener and every connection it took.
    void Stop();

private:
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<int> held_;
    size_t taken_ = 0;
};

}  // namespace mirel::test
