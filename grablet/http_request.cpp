/*
 * Carries out one ranged HTTP/1.1 GET. SendGetRequest sends the request lines, reads the reply
 * header one byte at a time up to the blank line under a single deadline, and parses the status
 * line and a few fields into ResponseHeader. It then turns down any reply it cannot store as the
 * file's bytes. RangeValidator picks the value a later resumed request sends in If-Range, so the
 * server sends the whole file again if it has changed.
 */
#include "grablet/http_request.h"

#include <cctype>
#include <chrono>
#include <limits>
#include <vector>

#include "grablet/grbSocket.h"
#include "grablet/url.h"

namespace grablet {

namespace {

// The unsigned char casts keep tolower defined for bytes above 127.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string_view SkipBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    return text;
}

// Digits at the start of text as a non-negative number; -1 when there are
// none or the number exceeds limit.
int64_t LeadingNumber(std::string_view text, int64_t limit) {
    int64_t value = 0;
    size_t digits = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            break;
        }
        const int digit = c - '0';
        // Overflow is checked before multiplying. With limit 999, value 99 and digit 9, (999-9)/10
        // = 99 passes and gives 999, while value 100 and digit 0 gives 99 < 100 and -1.
        if (value > (limit - digit) / 10) {
            return -1;
        }
        value = value * 10 + digit;
        ++digits;
    }
    // Without digits, "" or "abc" give -1 rather than 0.
    return digits ? value : -1;
}

// "HTTP/1.1 206 Partial Content" -> 206; 0 when it is no status line.
int ParseStatusLine(std::string_view line) {
    if (line.substr(0, 5) != "HTTP/") {
        return 0;
    }
    // "HTTP/1.1 206 Partial Content" leaves "206 Partial Content". "HTTP/1.1 2060" fails the check
    // at code[3], and "099" gives 99 and so 0.
    auto space = line.find(' ');
    if (space == std::string_view::npos) {
        return 0;
    }
    std::string_view code = line.substr(space + 1);
    if (code.size() < 3 || (code.size() > 3 && code[3] != ' ')) {
        return 0;
    }
    int64_t status = LeadingNumber(code.substr(0, 3), 999);
    return status >= 100 ? static_cast<int>(status) : 0;
}

std::string_view TrimBlanks(std::string_view text) {
    text = SkipBlanks(text);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// The number at the start of *text, which moves past its digits; -1 when
// there are none.
int64_t TakeNumber(std::string_view* text) {
    const int64_t value = LeadingNumber(*text, std::numeric_limits<int64_t>::max());
    size_t digits = 0;
    // Digits are skipped separately because LeadingNumber returns only the value; a number that
    // overflows gives -1 and is still passed over.
    while (digits < text->size() && (*text)[digits] >= '0' && (*text)[digits] <= '9') {
        ++digits;
    }
    text->remove_prefix(digits);
    return value;
}

// "bytes 300-999/1000" or "bytes 300-999/*"; false when it is neither or
// names no range of a file of that size.
bool ParseContentRange(std::string_view value, ResponseHeader* header) {
    // "bytes 300-999/1000" gives 300, then "-", 999, "/" and 1000 > 999 with nothing after it.
    // "bytes 300-999/999" fails because the total must exceed the end.
    value = TrimBlanks(value);
    if (!EqualsIgnoringCase(value.substr(0, 6), "bytes ")) {
        return false;
    }
    value = SkipBlanks(value.substr(6));
    const int64_t start = TakeNumber(&value);
    if (start < 0 || value.substr(0, 1) != "-") {
        return false;
    }
    value.remove_prefix(1);
    const int64_t end = TakeNumber(&value);
    if (end < start || value.substr(0, 1) != "/") {
        return false;
    }
    value.remove_prefix(1);
    int64_t total = -1;
    if (value != "*") {
        total = TakeNumber(&value);
        if (total <= end || !value.empty()) {
            return false;
        }
    }
    // The fields are written only on success, so an unreadable Content-Range leaves all three at
    // -1 while has_content_range is true.
    header->range_start = start;
    header->range_end = end;
    header->range_total = total;
    return true;
}

// A validator goes back to the server in a request line of its own, so one
// that could break that line apart is not kept.
std::string Validator(std::string_view value) {
    std::string text(TrimBlanks(value));
    return HasControlCharacters(text) ? std::string() : text;
}

void ParseField(std::string_view name, std::string_view value, ResponseHeader* header) {
    if (EqualsIgnoringCase(name, "Content-Length")) {
        const int64_t length = ParseContentLength(value);
        // The first Content-Length is kept. "10" then "12" keeps 10 and sets conflicting_lengths.
        // An unreadable value counts as 0.
        if (header->content_length >= 0 && header->content_length != length) {
            header->conflicting_lengths = true;
        }
        if (header->content_length < 0) {
            header->content_length = length;
        }
    } else if (EqualsIgnoringCase(name, "Transfer-Encoding")) {
        // Once set, the flag stays true; "chunked" sets it, and "Identity" in any case does not.
        header->transfer_coded =
            header->transfer_coded || !EqualsIgnoringCase(TrimBlanks(value), "identity");
    } else if (EqualsIgnoringCase(name, "Content-Range") && !header->has_content_range) {
        header->has_content_range = true;
        ParseContentRange(value, header);
    } else if (EqualsIgnoringCase(name, "ETag") && header->etag.empty()) {
        header->etag = Validator(value);
    } else if (EqualsIgnoringCase(name, "Last-Modified") && header->last_modified.empty()) {
        header->last_modified = Validator(value);
    }
}

}  // namespace

bool ReadResponseHeader(grbSocket& socket, std::string* header) {
    header->clear();
    // One deadline covers the whole header, not each byte.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(socket.TimeoutSeconds());
    while (header->size() < kMaxResponseHeaderBytes) {
        char byte;
        if (socket.ReceiveBefore(&byte, 1, deadline) != 1) {
            return false;
        }
        header->push_back(byte);
        if (header->size() >= 4 && header->compare(header->size() - 4, 4, "\r\n\r\n") == 0) {
            return true;
        }
    }
    return false;
}

int32_t ParseContentLength(std::string_view value) {
    value = SkipBlanks(value);
    bool negative = false;
    // "-5" gives -5 and "+7" gives 7; SendGetRequest later turns a non-positive length into 0.
    if (!value.empty() && (value.front() == '+' || value.front() == '-')) {
        negative = value.front() == '-';
        value.remove_prefix(1);
    }
    int64_t number = LeadingNumber(value, std::numeric_limits<int32_t>::max());
    if (number < 0) {
        return 0;
    }
    return static_cast<int32_t>(negative ? -number : number);
}

bool ParseResponseHeader(std::string_view text, ResponseHeader* header) {
    *header = ResponseHeader{};
    // Without any CRLF the whole text is taken as the status line.
    auto end = text.find("\r\n");
    header->status = ParseStatusLine(text.substr(0, end));
    if (header->status == 0) {
        return false;
    }
    // Each pass moves past one CRLF. The empty lines at the end have no colon and are skipped.
    while (end != std::string_view::npos) {
        text.remove_prefix(end + 2);
        end = text.find("\r\n");
        std::string_view line = text.substr(0, end);
        auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        ParseField(line.substr(0, colon), line.substr(colon + 1), header);
    }
    return true;
}

std::string RangeValidator(const ResponseHeader& header) {
    // A weak ETag may stand for other bytes; it cannot promise a range.
    if (!header.etag.empty() && header.etag.compare(0, 2, "W/") != 0) {
        return header.etag;
    }
    return header.last_modified;
}

int32_t SendGetRequest(grbSocket& socket, int64_t range_start, const std::string& url,
                       const std::string& host, const std::string& base_url,
                       const std::string& if_range, ResponseHeader* header) {
    *header = ResponseHeader{};
    // Each line goes out separately with MSG_MORE on all but the last, so the kernel can send them
    // together. A range_start of 0 asks for "bytes=0-", the whole file.
    std::vector<std::string> lines = {
        "GET " + url + " HTTP/1.1\r\n",
        "Host: " + host + "\r\n",
        "Accept: \r\n",
        "Referer: " + base_url + "\r\n",
        "User-Agent: Mozilla/4.0 (compatible; MSIE 5.0; Windows NT; DigExt; DTS Agent;)\r\n",
        "Range: bytes=" + std::to_string(range_start) + "-\r\n",
    };
    if (!if_range.empty()) {
        lines.push_back("If-Range: " + if_range + "\r\n");
    }
    lines.push_back("\r\n");
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!socket.SendString(lines[i], i + 1 < lines.size())) {
            return 0;
        }
    }
    std::string text;
    if (!ReadResponseHeader(socket, &text) || !ParseResponseHeader(text, header)) {
        return 0;
    }
    // 206 carries the asked range, while 200 carries the whole file from its first byte.
    if (header->status != 200 && header->status != 206) {
        return 0;
    }
    // Chunk framing would be stored as the file's bytes, and of two lengths
    // neither can be trusted.
    if (header->transfer_coded || header->conflicting_lengths) {
        return 0;
    }
    // A missing length (-1) or 0 gives 0. ParseContentLength caps the value, so the cast cannot
    // overflow.
    return header->content_length > 0 ? static_cast<int32_t>(header->content_length) : 0;
}

}  // namespace grablet
