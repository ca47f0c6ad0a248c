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
    int status = 0;                    // from the status line
    int64_t content_length = -1;       // -1: no Content-Length field
    bool conflicting_lengths = false;  // Content-Length fields that disagree
    bool transfer_coded = false;       // a Transfer-Encoding other than identity
    bool has_content_range = false;    // a Content-Range field, readable or not
    // "bytes 300-999/1000": 300, 999 and 1000; all -1 when the field is
    // missing or unreadable, the total alone -1 when it is "*".
    int64_t range_start = -1;
    int64_t range_end = -1;
    int64_t range_total = -1;
    std::string etag;           // empty: none, or one that could not be sent back
    std::string last_modified;  // likewise
};

// Reads a reply header one byte per receive call, so no body byte is taken,
// up to and including the blank line. False when the connection ends or
// fails first, the header exceeds kMaxResponseHeaderBytes or it has not
// arrived whole within the socket's time-out: a server that drips its
// header cannot hold the run longer than one silent one.
bool ReadResponseHeader(grbSocket& socket, std::string* header);

// Parses a header read by ReadResponseHeader; false when it does not start
// with an HTTP status line.
bool ParseResponseHeader(std::string_view text, ResponseHeader* header);

// A Content-Length value: blanks, an optional sign, decimal digits up to the
// first non-digit. 0 without digits or beyond 2^31 - 1.
int32_t ParseContentLength(std::string_view value);

// The validator that an If-Range field may carry for this reply: a strong
// ETag, else Last-Modified; empty when the reply has neither.
std::string RangeValidator(const ResponseHeader& header);

// Writes a GET of url with an open-ended range from range_start (with
// If-Range: if_range unless it is empty), reads the reply header into
// *header and returns its Content-Length, or 0 when the request fails, the
// status is neither 200 nor 206, the length is missing, not positive or
// given twice over with different values, or the body comes in a transfer
// coding (which would be stored as if it were the file).
int32_t SendGetRequest(grbSocket& socket, int64_t range_start, const std::string& url,
                       const std::string& host, const std::string& base_url,
                       const std::string& if_range, ResponseHeader* header);

}  // namespace grablet
