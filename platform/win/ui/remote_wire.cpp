// Frames on the windows' sockets, and waiting for them without blocking the
// UI thread: while it waits for another process, it runs the requests other
// processes make of it, so two processes sending to each other never wait on
// each other.

#include "platform/win/ui/remote_wire.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/win/ui/message_loop.h"

namespace win::remote::wire {

namespace {

// Each queued task is called with true to run it, or with false when the
// process exits before the UI thread has run it. Once closed, nothing is
// queued any more: the queue goes with the process's static objects.
std::mutex g_incoming_mutex;
std::deque<std::function<void(bool)>> g_incoming;
bool g_incoming_closed = false;

void DrainIncoming() {
    std::deque<std::function<void(bool)>> batch;
    {
        std::lock_guard<std::mutex> lock(g_incoming_mutex);
        batch.swap(g_incoming);
    }
    for (auto& task : batch) {
        task(true);
    }
}

// Waits until fd is ready; on the UI thread, runs sends that arrive from
// other processes meanwhile.
bool WaitReady(int fd, short events, int timeout_ms) {
    bool ui = IsUiThread();
    int waited = 0;
    while (true) {
        int slice = ui ? 10 : timeout_ms - waited;
        struct pollfd p {
            fd, events, 0
        };
        int r = poll(&p, 1, std::max(slice, 0));
        if (r > 0) {
            return (p.revents & (events | POLLHUP)) != 0;
        }
        if (r < 0 && errno != EINTR) {
            return false;
        }
        waited += slice;
        if (waited >= timeout_ms) {
            return false;
        }
        if (ui) {
            DrainIncoming();
        }
    }
}

bool WriteAll(int fd, const void* p, size_t n) {
    const char* c = static_cast<const char*>(p);
    while (n > 0) {
        if (!WaitReady(fd, POLLOUT, kReplyTimeoutMs)) {
            return false;
        }
        ssize_t w = send(fd, c, n, MSG_NOSIGNAL);
        if (w < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return false;
        }
        c += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

bool ReadAll(int fd, void* p, size_t n, int timeout_ms) {
    char* c = static_cast<char*>(p);
    while (n > 0) {
        if (!WaitReady(fd, POLLIN, timeout_ms)) {
            return false;
        }
        ssize_t r = recv(fd, c, n, 0);
        if (r < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return false;
        }
        if (r == 0) {
            return false;
        }
        c += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

}  // namespace

bool WriteFrame(int fd, std::uint32_t code, const std::vector<char>& payload) {
    std::uint32_t header[3] = {kMagic, code, static_cast<std::uint32_t>(payload.size())};
    return WriteAll(fd, header, sizeof(header)) &&
           (payload.empty() || WriteAll(fd, payload.data(), payload.size()));
}

bool ReadFrame(int fd, std::uint32_t* code, std::vector<char>* payload, int timeout_ms) {
    std::uint32_t header[3];
    if (!ReadAll(fd, header, sizeof(header), timeout_ms) || header[0] != kMagic ||
        header[2] > kMaxPayload) {
        return false;
    }
    *code = header[1];
    payload->resize(header[2]);
    return header[2] == 0 || ReadAll(fd, payload->data(), header[2], timeout_ms);
}

bool SameUser(int fd) {
    struct ucred cred;
    socklen_t len = sizeof(cred);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) {
        return false;
    }
    return cred.uid == geteuid();
}

bool RunForPeer(const std::function<void()>& task) {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    bool ran = false;
    {
        std::lock_guard<std::mutex> lock(g_incoming_mutex);
        if (g_incoming_closed) {
            return false;
        }
        g_incoming.push_back([&](bool run) {
            if (run) {
                task();
            }
            std::lock_guard<std::mutex> l(mutex);
            ran = run;
            done = true;
            cv.notify_one();
        });
    }
    PostTask(DrainIncoming);
    std::unique_lock<std::mutex> lock(mutex);
    cv.wait(lock, [&] { return done; });
    return ran;
}

void ClosePeerTasks() {
    std::deque<std::function<void(bool)>> left;
    {
        std::lock_guard<std::mutex> lock(g_incoming_mutex);
        g_incoming_closed = true;
        left.swap(g_incoming);
    }
    for (auto& task : left) {
        task(false);
    }
}

std::string SocketPath(const std::string& folder, std::uint32_t pid) {
    return folder + "/" + std::to_string(pid) + ".sock";
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
    std::memset(addr, 0, sizeof(*addr));
    addr->sun_family = AF_UNIX;
    if (path.size() >= sizeof(addr->sun_path)) {
        return false;
    }
    std::memcpy(addr->sun_path, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace win::remote::wire
