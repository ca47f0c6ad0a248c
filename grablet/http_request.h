#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class grbSocket;

namespace grablet {

// A reply header grows up to this size; a longer one fails the request
// rather than spilling header bytes into the file.
constexpr size_t kMaxResponseHeaderBytes = 64 * 1024;

struct ResponseHeader {
    int status = 0;               // from the status line
    int64_t content_length = -1;  // -1: no Content-Length field
    int64_t range_start = -1;     // first byte of Content-Range; -1: none
};

// Reads a reply header one byte per receive call, so no body byte is taken,
// up to and including the blank line. False when the connection ends or
// fails first, or the header exceeds kMaxResponseHeaderBytes.
bool ReadResponseHeader(grbSocket& socket, std::string* header);

// Parses a header read by ReadResponseHeader; false when it does not start
// with an HTTP status line.
bool ParseResponseHeader(std::string_view text, ResponseHeader* header);

// A Content-Length value: blanks, an optional sign, decimal digits up to the
// first non-digit. 0 without digits or beyond 2^31 - 1.
int32_t ParseContentLength(std::string_view value);

// Writes a GET of url with an open-ended range from range_start, reads the
// reply header into *header and returns its Content-Length, or 0 when the
// request fails, the status is neither 200 nor 206 or the length is
// missing or not positive.
int32_t SendGetRequest(grbSocket& socket, int64_t range_start, const std::string& url,
                       const std::string& host, const std::string& base_url,
                       ResponseHeader* header);

}  // namespace grablet
