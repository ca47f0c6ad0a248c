#pragma once

#include <cstddef>
#include <string>

namespace grablet {

struct SplitUrlResult {
    std::string host;      // the host to connect to, in lower case
    std::string base_url;  // "http://" host "/" folder part "/"
};

// Host and base URL of an http address of port 80 (the base URL is sent as
// the Referer). The address is read as everything that checks addresses
// reads it (weburl/web_url.h), so the host connected to is the one that was
// checked, never a text found further on. False for anything else: another
// scheme, another port, a user part, a host that is no host name or IPv4
// address. The folder part is the text after the authority and its "/", up
// to the last "/" (the whole text when it has none).
bool SplitUrl(const std::string& url, SplitUrlResult* result);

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
