#pragma once

// The one reading of web addresses in the products: whatever checks where
// an address leads (the page bridge, the download routes, the pages'
// pictures) and whatever then connects there (Grablet) split it here, so
// the host that was checked is the host that is reached.

#include <string>

namespace mirel {

// The host part of a URL as the reachability test takes it: the text after
// the first "//" (the whole URL without one), up to the first "/", "?" or "#".
// A user part and a port stay in the text.
std::string UrlHostText(const std::string& url);

// Splits "host[:port]" into the host and the port (80 without one). False
// when the text holds no usable host name or address, a bad port, or a user
// part ("@"): the text before "@" would pass for a host to some readers and
// not to others.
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
    friend bool operator!=(const WebOrigin& a, const WebOrigin& b) { return !(a == b); }
};

// An http or https address split at the end of its authority.
struct WebAddress {
    WebOrigin origin;
    // What follows the authority, as written: path, query and fragment
    // (empty, or beginning with "/", "?" or "#").
    std::string rest;
};

// The scheme ("http" or "https", in any case) stands at the very start and
// is followed by "://"; the authority runs to the first "/", "?" or "#" and
// is split as ParseHostPort does, with the scheme's default port. False for
// anything else: another scheme, leading blanks, a backslash in the
// authority (web engines end the authority there, libcurl and HTTP peers
// do not), a user part, a host of other characters than letters, digits,
// "-", "." and "_" (percent escapes included), an IPv6 literal of other
// characters than hexadecimal digits, ":" and ".", a port outside 1 to
// 65535.
bool ParseWebAddress(const std::string& url, WebAddress& address);
// The origin part of ParseWebAddress.
bool ParseWebOrigin(const std::string& url, WebOrigin& origin);

// The host as an address writes it: an IPv6 literal in brackets, with
// ":port" when the port is not the scheme's default (the Host header).
std::string AuthorityText(const WebOrigin& origin);
// "scheme://host:port" with the port always written, as a content security
// policy names a source.
std::string OriginSourceText(const WebOrigin& origin);

}  // namespace mirel
