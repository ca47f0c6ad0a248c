/*
 * Derives the reader page's content security policy from the service root, whose origin alone is
 * allowed for pictures, media, styles and fonts.
 */
#include "reader/document/page_policy.h"

#include "weburl/web_url.h"

namespace mirel::reader {

std::string ServiceOrigin(std::string_view serviceRoot) {
    WebOrigin origin;
    return ParseWebOrigin(std::string(serviceRoot), origin) ? OriginSourceText(origin)
                                                            : std::string();
}

std::string PagePolicy(std::string_view serviceRoot) {
    const std::string origin = ServiceOrigin(serviceRoot);
    // A directive with no source at all is 'none'.
    auto sources = [&](std::string extra) {
        // The blank joins two parts only when both exist: without an origin, sources("data:")
        // gives "data:" and sources("") gives "'none'".
        const std::string both = origin + (origin.empty() || extra.empty() ? "" : " ") + extra;
        return both.empty() ? std::string("'none'") : both;
    };
    return "default-src 'none'; img-src " + sources("data:") + "; media-src " + sources("") +
           "; style-src " + sources("'unsafe-inline'") + "; font-src " + sources("") +
           "; frame-src 'none'; form-action 'none'; base-uri 'none'";
}

}  // namespace mirel::reader
