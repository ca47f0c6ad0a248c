// Feeds arbitrary bytes as a server's reply through the reply-header reader
// and parser, over a real socket pair.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "grablet/grbSocket.h"
#include "grablet/http_request.h"
#include "grablet/url.h"

namespace {

// What the download relies on of a parsed header, whatever the bytes were.
bool Sound(const grablet::ResponseHeader& parsed) {
    if (parsed.status < 100 || parsed.status > 999) {
        return false;
    }
    const bool no_range = parsed.range_start < 0 && parsed.range_end < 0 && parsed.range_total < 0;
    const bool range = parsed.range_start >= 0 && parsed.range_end >= parsed.range_start &&
                       (parsed.range_total < 0 || parsed.range_total > parsed.range_end);
    if (!no_range && !(range && parsed.has_content_range)) {
        return false;
    }
    // Validators go back into a request line.
    return !grablet::HasControlCharacters(parsed.etag) &&
           !grablet::HasControlCharacters(parsed.last_modified);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // More than the reader ever takes; the socket buffer must hold it all.
    if (size > grablet::kMaxResponseHeaderBytes + 1024) {
        return 0;
    }
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        return 0;
    }
    int buffer = static_cast<int>(size) * 2 + 4096;
    setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    setsockopt(pair[0], SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    size_t sent = 0;
    while (sent < size) {
        ssize_t n = send(pair[1], data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            break;
        }
        sent += static_cast<size_t>(n);
    }
    close(pair[1]);

    auto socket = grbSocket::Adopt(pair[0]);
    std::string header;
    if (grablet::ReadResponseHeader(*socket, &header)) {
        if (header.size() > grablet::kMaxResponseHeaderBytes ||
            header.compare(header.size() - 4, 4, "\r\n\r\n") != 0) {
            __builtin_trap();
        }
        grablet::ResponseHeader parsed;
        if (grablet::ParseResponseHeader(header, &parsed) && !Sound(parsed)) {
            __builtin_trap();
        }
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    grablet::ParseContentLength(text);
    return 0;
}
