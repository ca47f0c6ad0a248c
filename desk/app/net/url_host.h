#pragma once

#include <string>

namespace mirel {

// The host part of a URL as the reachability test takes it: the text after
// the first "//" (the whole URL without one), up to the first "/", "?" or "#".
// A user part and a port stay in the text.
std::string UrlHostText(const std::string& url);

// Splits "[user@]host[:port]" into the host and the port (80 without one).
// False when the text holds no usable host name or address, or a bad port.
bool ParseHostPort(const std::string& text, std::string& host, int& port);

// Where an http or https address comes from, as a browser compares it: the
// scheme and the host in lower case (an IPv6 address without its brackets)
// and the port, the scheme's default when none is written.
struct WebOrigin {
    std::string scheme;
    std::string host;
    int port = 0;

    friend bool operator==(const WebOrigin& a, const WebOrigin& b) {
        return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
    }
};

// The origin of an http or https address. Its authority ends at the first
// "/", "?", "#" or "\" (web engines read a backslash there as a slash) and
// is split as ParseHostPort does. False for any other scheme and for an
// authority that ParseHostPort refuses.
bool ParseWebOrigin(const std::string& url, WebOrigin& origin);

}  // namespace mirel
