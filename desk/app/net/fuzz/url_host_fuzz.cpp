// Host extraction of the reachability test and the origin of web addresses
// (the page bridge's check): any text, as a page or a service reply may hand
// over, must split without a crash into a host of name characters (or an
// IPv6 literal) and a port in range, and an origin only from http(s).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "desk/app/net/url_host.h"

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
    mirel::WebOrigin origin;
    if (mirel::ParseWebOrigin(url, origin)) {
        if ((origin.scheme != "http" && origin.scheme != "https") || origin.host.empty() ||
            origin.port < 1 || origin.port > 65535 ||
            origin.host.find_first_of("/@?#\\ \r\nABCDEFGHIJKLMNOPQRSTUVWXYZ") !=
                std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
