#include "reader/document/page_policy.h"

#include <algorithm>
#include <cctype>

#include "weburl/web_url.h"

namespace mirel::reader {

std::string ServiceOrigin(std::string_view serviceRoot) {
    const std::size_t separator = serviceRoot.find("://");
    if (separator == std::string_view::npos) {
        return {};
    }
    std::string scheme(serviceRoot.substr(0, separator));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (scheme != "http" && scheme != "https") {
        return {};
    }
    const std::string authority = UrlHostText(std::string(serviceRoot));
    std::string host;
    int port = 0;
    // A user part would let the text before "@" pass for the host.
    if (authority.find('@') != std::string::npos || !ParseHostPort(authority, host, port)) {
        return {};
    }
    // ParseHostPort gives 80 for an address without a port, whatever the
    // scheme.
    const bool bracketed = authority.front() == '[';
    const std::size_t hostEnd = bracketed ? authority.find(']') + 1 : 0;
    if (authority.find(':', hostEnd) == std::string::npos) {
        port = scheme == "https" ? 443 : 80;
    }
    return scheme + "://" + (bracketed ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string PagePolicy(std::string_view serviceRoot) {
    const std::string origin = ServiceOrigin(serviceRoot);
    // A directive with no source at all is 'none'.
    auto sources = [&](std::string extra) {
        const std::string both = origin + (origin.empty() || extra.empty() ? "" : " ") + extra;
        return both.empty() ? std::string("'none'") : both;
    };
    return "default-src 'none'; img-src " + sources("data:") + "; media-src " + sources("") +
           "; style-src " + sources("'unsafe-inline'") + "; font-src " + sources("") +
           "; frame-src 'none'; form-action 'none'; base-uri 'none'";
}

}  // namespace mirel::reader
