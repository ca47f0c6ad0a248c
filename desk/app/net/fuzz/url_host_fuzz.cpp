// Host extraction of the reachability test: any text, as a page or a service
// reply may hand over, must split without a crash into a host of name
// characters (or an IPv6 literal) and a port in range.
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
    return 0;
}
