#include "weburl/web_url.h"

#include <algorithm>
#include <cstdlib>

namespace mirel {

namespace {

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), AsciiLower);
    return text;
}

bool IsHostNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

bool IsAddress6Char(char c) {
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' ||
           c == '.';
}

bool AllOf(const std::string& text, bool (*allowed)(char)) {
    return std::all_of(text.begin(), text.end(), allowed);
}

// "[v6]" or "[v6]:port": the address and the port text.
bool SplitBracketed(const std::string& text, std::string& host, std::string& port_text) {
    const size_t close = text.find(']');
    if (close == std::string::npos) {
        return false;
    }
    host = text.substr(1, close - 1);
    if (host.empty() || host.find(':') == std::string::npos || !AllOf(host, IsAddress6Char)) {
        return false;
    }
    const std::string tail = text.substr(close + 1);
    if (tail.empty()) {
        return true;
    }
    if (tail.front() != ':') {
        return false;
    }
    port_text = tail.substr(1);
    return true;
}

// An authority without a user part: host and port, the default port when
// none is written.
bool ParseAuthority(const std::string& text, int default_port, std::string& host, int& port) {
    if (text.find('@') != std::string::npos) {
        return false;
    }
    std::string port_text;
    if (!text.empty() && text.front() == '[') {
        if (!SplitBracketed(text, host, port_text)) {
            return false;
        }
    } else {
        const size_t colon = text.find(':');
        host = text.substr(0, colon);
        if (colon != std::string::npos) {
            port_text = text.substr(colon + 1);
        }
        if (host.empty() || !AllOf(host, IsHostNameChar)) {
            return false;
        }
    }
    port = default_port;
    if (port_text.empty()) {
        return true;
    }
    if (port_text.size() > 5 || port_text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    port = std::atoi(port_text.c_str());
    return port > 0 && port <= 65535;
}

int DefaultPort(const std::string& scheme) {
    return scheme == "https" ? 443 : 80;
}

// The host as an address writes it: an IPv6 literal in brackets.
std::string HostText(const WebOrigin& origin) {
    return origin.host.find(':') != std::string::npos ? "[" + origin.host + "]" : origin.host;
}

}  // namespace

std::string UrlHostText(const std::string& url) {
    size_t start = url.find("//");
    start = start == std::string::npos ? 0 : start + 2;
    size_t end = url.find_first_of("/?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool ParseHostPort(const std::string& text, std::string& host, int& port) {
    return ParseAuthority(text, 80, host, port);
}

bool ParseWebAddress(const std::string& url, WebAddress& address) {
    WebAddress parsed;
    for (const char* scheme : {"http", "https"}) {
        const std::string prefix = std::string(scheme) + "://";
        if (Lower(url.substr(0, prefix.size())) == prefix) {
            parsed.origin.scheme = scheme;
        }
    }
    if (parsed.origin.scheme.empty()) {
        return false;
    }
    const size_t start = parsed.origin.scheme.size() + 3;
    const size_t end = std::min(url.find_first_of("/?#\\", start), url.size());
    // Web engines end the authority at a backslash, libcurl and HTTP peers
    // read on to the next "/" (taking "host\@" as a user part): no reading
    // of such an address can speak for all of them.
    if (end < url.size() && url[end] == '\\') {
        return false;
    }
    if (!ParseAuthority(url.substr(start, end - start), DefaultPort(parsed.origin.scheme),
                        parsed.origin.host, parsed.origin.port)) {
        return false;
    }
    parsed.origin.host = Lower(parsed.origin.host);
    parsed.rest = url.substr(end);
    address = std::move(parsed);
    return true;
}

bool ParseWebOrigin(const std::string& url, WebOrigin& origin) {
    WebAddress address;
    if (!ParseWebAddress(url, address)) {
        return false;
    }
    origin = std::move(address.origin);
    return true;
}

std::string AuthorityText(const WebOrigin& origin) {
    std::string text = HostText(origin);
    if (origin.port != DefaultPort(origin.scheme)) {
        text += ":" + std::to_string(origin.port);
    }
    return text;
}

std::string OriginSourceText(const WebOrigin& origin) {
    return origin.scheme + "://" + HostText(origin) + ":" + std::to_string(origin.port);
}

}  // namespace mirel
