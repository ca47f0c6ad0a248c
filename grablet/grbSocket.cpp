/*
 * Wraps one TCP socket of a run. ConnectTcp resolves the host to IPv4, sets send and receive
 * time-outs from the "grablet_timeout" setting, and registers the descriptor with the RunControl
 * before connecting, so a stop can reach a connect that is still blocking. Every call retries
 * after EINTR. ReadableBefore and ReceiveBefore add an overall deadline on top of the per-call
 * time-outs. Close detaches the descriptor from the control before closing it.
 */
#include "grablet/grbSocket.h"

#include "platform/win/settings.h"

#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "grablet/run_control.h"

namespace {

constexpr int kDefaultTimeoutSeconds = 30;

void SetTimeouts(int fd, int seconds) {
    timeval limit{};
    limit.tv_sec = seconds;
    // On Linux the send time-out also bounds a blocking connect.
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

// A signal interrupted connect; the attempt goes on in the kernel.
bool AwaitInterruptedConnect(int fd, int timeout_ms) {
    // A connect still in progress reports completion as writability. SO_ERROR then tells success
    // from failure, and a poll time-out (rc 0) gives false.
    pollfd waiting{fd, POLLOUT, 0};
    int rc;
    do {
        rc = poll(&waiting, 1, timeout_ms);
    } while (rc < 0 && errno == EINTR);
    int error = 0;
    socklen_t size = sizeof error;
    return rc > 0 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

}  // namespace

// The whole text must be a decimal number from 1 to 3600. "45" gives 45, while "45s", "0" or
// "9999" give the default 30.
int NetworkTimeoutSeconds() {
    const std::string text = mirel::GetSetting("grablet_timeout", "");
    if (text.empty()) {
        return kDefaultTimeoutSeconds;
    }
    char* end = nullptr;
    long seconds = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || seconds < 1 || seconds > 3600) {
        return kDefaultTimeoutSeconds;
    }
    return static_cast<int>(seconds);
}

grbSocket::grbSocket(std::shared_ptr<RunControl> control)
    : control_(std::move(control)), timeout_seconds_(kDefaultTimeoutSeconds) {}

// An adopted socket has no control, so Close skips Detach and ConnectTcp skips the stop checks.
std::unique_ptr<grbSocket> grbSocket::Adopt(int fd) {
    auto socket = std::make_unique<grbSocket>(nullptr);
    socket->fd_ = fd;
    return socket;
}

grbSocket::~grbSocket() {
    Close();
}

bool grbSocket::ConnectTcp(const std::string& host, int port) {
    Close();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // An empty host fails before any lookup; CreateDownLoad leaves the host empty for an address
    // it cannot connect to.
    if (host.empty() ||
        getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
        return false;
    }
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> addresses(found, freeaddrinfo);
    // A name lookup cannot be interrupted; a stop that came meanwhile holds here.
    if (control_ && control_->Stopped()) {
        return false;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    // The setting is read on each connect, so a change applies to the next connection.
    timeout_seconds_ = NetworkTimeoutSeconds();
    SetTimeouts(fd, timeout_seconds_);
    // If Attach refuses, fd_ is not yet set, so the descriptor is closed here directly.
    if (control_ && !control_->Attach(fd)) {
        close(fd);
        return false;
    }
    // fd_ is set before connect, so the Close below both detaches and closes.
    fd_ = fd;
    bool connected = connect(fd_, addresses->ai_addr, addresses->ai_addrlen) == 0;
    if (!connected && errno == EINTR) {
        connected = AwaitInterruptedConnect(fd_, timeout_seconds_ * 1000);
    }
    // A stop that lands while connect is finishing may leave connect successful, so the stop is
    // checked again.
    if (!connected || (control_ && control_->Stopped())) {
        Close();
        return false;
    }
    return true;
}

bool grbSocket::SendString(const std::string& text, bool more) {
    size_t sent = 0;
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error rather than a SIGPIPE
    // signal.
    const int flags = MSG_NOSIGNAL | (more ? MSG_MORE : 0);
    while (sent < text.size()) {
        if (fd_ < 0) {
            return false;
        }
        ssize_t n = send(fd_, text.data() + sent, text.size() - sent, flags);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A zero count is treated as failure, so the loop cannot spin without progress.
        if (n <= 0) {
            Close();
            return false;
        }
        sent += static_cast<size_t>(n);
    }
    return fd_ >= 0;
}

ssize_t grbSocket::Receive(void* buffer, size_t length) {
    if (fd_ < 0) {
        return -1;
    }
    ssize_t n;
    do {
        // A time-out from SO_RCVTIMEO ends the loop with -1, since only EINTR is retried.
        n = recv(fd_, buffer, length, 0);
    } while (n < 0 && errno == EINTR);
    return n;
}

bool grbSocket::ReadableBefore(std::chrono::steady_clock::time_point deadline) {
    using std::chrono::milliseconds;
    using std::chrono::steady_clock;
    if (fd_ < 0) {
        // A closed socket counts as readable, so the following Receive returns -1 at once.
        return true;
    }
    pollfd waiting{fd_, POLLIN, 0};
    for (;;) {
        // Rounding up keeps a remainder of 0.4 ms as a 1 ms wait instead of 0, which would make
        // poll return at once and the loop spin.
        const auto left = std::chrono::ceil<milliseconds>(deadline - steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        // A stop shuts the connection down, which ends the wait at once.
        const int rc = poll(&waiting, 1, static_cast<int>(left.count()));
        // Poll errors other than EINTR count as readable, so the Receive that follows reports the
        // error.
        if (rc > 0 || (rc < 0 && errno != EINTR)) {
            return true;
        }
    }
}

ssize_t grbSocket::ReceiveBefore(void* buffer, size_t length,
                                 std::chrono::steady_clock::time_point deadline) {
    if (!ReadableBefore(deadline)) {
        return -1;
    }
    return Receive(buffer, length);
}

// The descriptor is detached while still open, so the control is not left holding a number that
// close frees for reuse.
void grbSocket::Close() {
    if (fd_ < 0) {
        return;
    }
    if (control_) {
        control_->Detach(fd_);
    }
    close(fd_);
    fd_ = -1;
}
