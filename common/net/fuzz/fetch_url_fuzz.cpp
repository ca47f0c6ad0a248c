// The reading that decides where libcurl connects: any text, as a redirect
// or a reply may hand over, is either refused or read by libcurl exactly as
// the address checks (weburl) read it, so that the origin a caller compares
// is the one the transfer reaches. No exception escapes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/net/curl_handle.h"
#include "weburl/web_url.h"

namespace {

// A part of libcurl's own reading, lower-cased; empty when it has none.
std::string LibcurlPart(CURLU* url, CURLUPart part, unsigned int flags = 0) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text) {
        return {};
    }
    std::string part_text(text);
    curl_free(text);
    for (char& c : part_text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return part_text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    mirel::WebOrigin origin;
    const mirel::CurlUrl parsed = mirel::ParseFetchUrl(url, origin);
    if (!parsed) {
        return 0;
    }
    mirel::WebOrigin checked;
    if (!mirel::ParseWebOrigin(url, checked) || checked != origin) {
        std::abort();
    }
    const std::string host =
        origin.host.find(':') != std::string::npos ? "[" + origin.host + "]" : origin.host;
    if (LibcurlPart(parsed.get(), CURLUPART_SCHEME) != origin.scheme ||
        LibcurlPart(parsed.get(), CURLUPART_HOST) != host ||
        LibcurlPart(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT) !=
            std::to_string(origin.port) ||
        !LibcurlPart(parsed.get(), CURLUPART_USER).empty()) {
        std::abort();
    }
    // Nothing before the path that one reader would end the host at and
    // another read on past.
    const std::string authority = url.substr(0, url.find_first_of("/?#", origin.scheme.size() + 3));
    if (authority.find_first_of("\\@% \t\r\n") != std::string::npos) {
        std::abort();
    }
    return 0;
}
