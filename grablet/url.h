#pragma once

#include <cstddef>
#include <string>

namespace grablet {

struct SplitUrlResult {
    std::string host;      // up to the first "/" after "http://"
    std::string base_url;  // "http://" host "/" folder part "/"
};

// Host and base URL of a URL (the base URL is sent as the Referer).
SplitUrlResult SplitUrl(const std::string& url);

// GBK text to UTF-8: ASCII bytes stay; each double-byte character becomes
// three bytes, whatever its code point.
std::string AnsiToUtf8(const char* text, size_t length);

// The text after the last "." of the path's last component; the whole
// component when it has no ".".
std::string GetFileExtension(const std::string& path);

// True when text holds a control character (CR and LF among them), which
// could break a request line apart.
bool HasControlCharacters(const std::string& text);

}  // namespace grablet
