// Host extraction of the reachability test and the split of web addresses
// (the page bridge's check, the download routes, Grablet's connection): any
// text, as a page or a service reply may hand over, must split without a
// crash into a host of name characters (or an IPv6 literal) and a port in
// range, an origin only from http(s), and a rest that gives the address
// back whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "weburl/web_url.h"

namespace {

bool Lowered(const std::string& text) {
    for (char c : text) {
        if (c >= 'A' && c <= 'Z') {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string url(reinterpret_cast<const char*>(data), size);
    std::string text = mirel::UrlHostText(url);
    if (text.find('/') != std::string::npos) {
        std::abort();
    }
    std::string host;
    int port = 0;
    if (mirel::ParseHostPort(text, host, port)) {
        if (host.empty() || port < 1 || port > 65535 ||
            host.find_first_of("/@?# \r\n") != std::string::npos) {
            std::abort();
        }
    }
    mirel::WebAddress address;
    if (mirel::ParseWebAddress(url, address)) {
        const mirel::WebOrigin& origin = address.origin;
        if ((origin.scheme != "http" && origin.scheme != "https") || origin.host.empty() ||
            origin.port < 1 || origin.port > 65535 || !Lowered(origin.host) ||
            origin.host.find_first_of("/@?#\\% \r\n") != std::string::npos) {
            std::abort();
        }
        // The authority ends where the rest begins, and nothing is lost; a
        // backslash never ends it (libcurl and HTTP peers would read on).
        if (!address.rest.empty() && address.rest.find_first_of("/?#") != 0) {
            std::abort();
        }
        if (url.size() < address.rest.size() ||
            url.compare(url.size() - address.rest.size(), std::string::npos, address.rest) != 0) {
            std::abort();
        }
        const std::string authority = url.substr(0, url.size() - address.rest.size());
        if (authority.find_first_of("\\@%") != std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
