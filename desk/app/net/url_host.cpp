/*
 * Parses URL authorities. UrlHostText cuts the host text out of a URL, and ParseAuthority splits
 * and checks it against a default port. ParseHostPort passes 80 as that default, and
 * ParseWebOrigin passes the scheme's default. ParseWebOrigin also lower-cases the scheme and host,
 * so two origins compare field by field.
 */
#include "desk/app/net/url_host.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace mirel {

namespace {

bool IsHostNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

bool IsAddress6Char(char c) {
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' ||
           c == '.';
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// ParseHostPort with the port that an authority without one has.
bool ParseAuthority(const std::string& text, int default_port, std::string& host, int& port) {
    size_t at = text.rfind('@');
    std::string rest = at == std::string::npos ? text : text.substr(at + 1);
    std::string port_text;
    if (!rest.empty() && rest.front() == '[') {
        size_t close = rest.find(']');
        if (close == std::string::npos) {
            return false;
        }
        host = rest.substr(1, close - 1);
        if (host.empty() || host.find(':') == std::string::npos) {
            return false;
        }
        for (char c : host) {
            if (!IsAddress6Char(c)) {
                return false;
            }
        }
        std::string tail = rest.substr(close + 1);
        if (!tail.empty()) {
            if (tail.front() != ':') {
                return false;
            }
            port_text = tail.substr(1);
        }
    } else {
        size_t colon = rest.find(':');
        // Without brackets the first colon starts the port, so "h:1:2" leaves "1:2" as port text,
        // which the digit test refuses.
        host = rest.substr(0, colon);
        if (colon != std::string::npos) {
            port_text = rest.substr(colon + 1);
        }
        if (host.empty()) {
            return false;
        }
        for (char c : host) {
            if (!IsHostNameChar(c)) {
                return false;
            }
        }
    }
    // An empty port text keeps the default, so "host:" counts as having no port.
    port = default_port;
    if (port_text.empty()) {
        return true;
    }
    // Five digits at most keeps atoi within int range; 0 and values above 65535 are refused.
    if (port_text.size() > 5 || port_text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    port = std::atoi(port_text.c_str());
    return port > 0 && port <= 65535;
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

bool ParseWebOrigin(const std::string& url, WebOrigin& origin) {
    const size_t separator = url.find("://");
    if (separator == std::string::npos) {
        return false;
    }
    WebOrigin parsed;
    parsed.scheme = Lower(url.substr(0, separator));
    int default_port = 0;
    if (parsed.scheme == "http") {
        default_port = 80;
    } else if (parsed.scheme == "https") {
        default_port = 443;
    } else {
        return false;
    }
    const size_t start = separator + 3;
    const size_t end = url.find_first_of("/?#\\", start);
    const std::string authority =
        url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!ParseAuthority(authority, default_port, parsed.host, parsed.port)) {
        return false;
    }
    parsed.host = Lower(parsed.host);
    // Results go into origin only on success, so a refused URL leaves it as it was.
    origin = parsed;
    return true;
}

}  // namespace mirel
