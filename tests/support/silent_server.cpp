/*
 * Listens on the loopback at a port the kernel picks, and runs a thread that accepts every
 * connection and keeps its descriptor open without reading or writing. The count is kept under the
 * mutex. Stop wakes the blocked accept, joins the thread and closes the listener and all held
 * connections. Running is true only once the port is known.
 */
#include "tests/support/silent_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace mirel::test {

SilentServer::SilentServer() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        return;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding port 0 lets the kernel choose, and getsockname reads the chosen port back. If any
    // step fails, port_ stays 0, no thread starts and Running is false.
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 64) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
        for (;;) {
            const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                return;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            held_.push_back(fd);
            ++taken_;
        }
    });
}

SilentServer::~SilentServer() {
    Stop();
}

std::string SilentServer::Address() const {
    return "127.0.0.1:" + std::to_string(port_);
}

size_t SilentServer::Taken() {
    std::lock_guard<std::mutex> lock(mutex_);
    return taken_;
}

void SilentServer::Stop() {
    if (listener_ < 0) {
        return;
    }
    // shutdown makes the blocked accept4 return an error, which ends the thread's loop, so the
    // join can finish.
    shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) {
        thread_.join();
    }
    close(listener_);
    listener_ = -1;
    std::lock_guard<std::mutex> lock(mutex_);
    for (int fd : held_) {
        close(fd);
    }
    held_.clear();
}

}  // namespace mirel::test
