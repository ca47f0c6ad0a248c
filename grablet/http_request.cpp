#include "grablet/http_request.h"

#include <cctype>
#include <limits>

#include "grablet/grbSocket.h"

namespace grablet {

namespace {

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
        if (value > (limit - digit) / 10) {
            return -1;
        }
        value = value * 10 + digit;
        ++digits;
    }
    return digits ? value : -1;
}

// "HTTP/1.1 206 Partial Content" -> 206; 0 when it is no status line.
int ParseStatusLine(std::string_view line) {
    if (line.substr(0, 5) != "HTTP/") {
        return 0;
    }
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

// "bytes 300-999/1000" -> 300.
int64_t ParseRangeStart(std::string_view value) {
    value = SkipBlanks(value);
    if (!EqualsIgnoringCase(value.substr(0, 6), "bytes ")) {
        return -1;
    }
    return LeadingNumber(SkipBlanks(value.substr(6)), std::numeric_limits<int64_t>::max());
}

}  // namespace

bool ReadResponseHeader(grbSocket& socket, std::string* header) {
    header->clear();
    while (header->size() < kMaxResponseHeaderBytes) {
        char byte;
        if (socket.Receive(&byte, 1) != 1) {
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
    auto end = text.find("\r\n");
    header->status = ParseStatusLine(text.substr(0, end));
    if (header->status == 0) {
        return false;
    }
    while (end != std::string_view::npos) {
        text.remove_prefix(end + 2);
        end = text.find("\r\n");
        std::string_view line = text.substr(0, end);
        auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        std::string_view name = line.substr(0, colon);
        std::string_view value = line.substr(colon + 1);
        if (EqualsIgnoringCase(name, "Content-Length") && header->content_length < 0) {
            header->content_length = ParseContentLength(value);
        } else if (EqualsIgnoringCase(name, "Content-Range") && header->range_start < 0) {
            header->range_start = ParseRangeStart(value);
        }
    }
    return true;
}

int32_t SendGetRequest(grbSocket& socket, int64_t range_start, const std::string& url,
                       const std::string& host, const std::string& base_url,
                       ResponseHeader* header) {
    *header = ResponseHeader{};
    const std::string lines[] = {
        "GET " + url + " HTTP/1.1\r\n",
        "Host: " + host + "\r\n",
        "Accept: \r\n",
        "Referer: " + base_url + "\r\n",
        "User-Agent: Mozilla/4.0 (compatible; MSIE 5.0; Windows NT; DigExt; DTS Agent;)\r\n",
        "Range: bytes=" + std::to_string(range_start) + "-\r\n",
        "\r\n",
    };
    const size_t count = sizeof lines / sizeof lines[0];
    for (size_t i = 0; i < count; ++i) {
        if (!socket.SendString(lines[i], i + 1 < count)) {
            return 0;
        }
    }
    std::string text;
    if (!ReadResponseHeader(socket, &text) || !ParseResponseHeader(text, header)) {
        return 0;
    }
    if (header->status != 200 && header->status != 206) {
        return 0;
    }
    return header->content_length > 0 ? static_cast<int32_t>(header->content_length) : 0;
}

}  // namespace grablet
