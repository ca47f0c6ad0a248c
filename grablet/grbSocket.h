#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>

class RunControl;

// One TCP connection of a run. It registers itself with the run's control
// while open, so a stop can shut it down, and closes itself exactly once.
// Connect, send and receive give up after the network time-out (setting
// MIREL_GRABLET_TIMEOUT, seconds, default 30), so a silent server cannot hold
// a run forever.
class grbSocket {
public:
    explicit grbSocket(std::shared_ptr<RunControl> control);
    // Takes over a connected descriptor (no run control).
    static std::unique_ptr<grbSocket> Adopt(int fd);
    virtual ~grbSocket();
    grbSocket(const grbSocket&) = delete;
    grbSocket& operator=(const grbSocket&) = delete;

    // Resolves host (its first IPv4 address) and connects to port. False on
    // any failure or when the run was stopped meanwhile.
    bool ConnectTcp(const std::string& host, int port);
    // Sends all of text; more: further text follows at once (lets the
    // kernel put the lines of one request into one segment). On failure the
    // connection is closed.
    bool SendString(const std::string& text, bool more);
    // Up to length bytes: the count, 0 when the peer has closed, -1 on an
    // error or time-out.
    ssize_t Receive(void* buffer, size_t length);
    // True when a receive would not wait (bytes, the peer's end or an
    // error are there) before the deadline; false when the deadline passed.
    bool ReadableBefore(std::chrono::steady_clock::time_point deadline);
    // As Receive, and -1 also when nothing has arrived by the deadline.
    ssize_t ReceiveBefore(void* buffer, size_t length,
                          std::chrono::steady_clock::time_point deadline);
    // The network time-out this connection was opened with, in seconds.
    int TimeoutSeconds() const { return timeout_seconds_; }
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

private:
    std::shared_ptr<RunControl> control_;
    int fd_ = -1;
    int timeout_seconds_;
};

// The network time-out in seconds.
int NetworkTimeoutSeconds();
