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

}  // namespace mirel
