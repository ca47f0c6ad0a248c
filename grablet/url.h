#pragma once

#include <cstddef>
#include <string>

namespace grablet {

struct SplitUrlResult {
    std::string host;      // the host to connect to, in lower case
    int port = 80;         // the port to connect to: the address's, else 80
    std::string base_url;  // "http://" host[:port] "/" folder part "/"
};

// Host, port and base URL of an http address (the base URL is sent as the
// Referer). The address is read as everything that checks addresses reads
// it (weburl/web_url.h), so the host and port connected to are the ones
// that were checked, never a text found further on. False for anything
// else: another scheme, a user part, a backslash in the authority, a host
// that is no host name or IPv4 address, a blank or a control character
// anywhere (the request line carries the address as it is). The folder part is the text after the
// authority and its "/", up to the last "/" (the whole text when it has none).
bool SplitUrl(const std::string& url, SplitUrlResult* result);

// The Host field of a request to host and port: the host, with ":port"
// unless the port is 80.
std::string HostField(const std::string& host, int port);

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
