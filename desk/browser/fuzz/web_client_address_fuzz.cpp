// The main browser's address checks past the authority, on any text a page
// may navigate to or hand over: the escapes' decoding and the path, and the
// origin test that decides whether a page is the service's. No exception
// escapes; an address the reader refuses, or of another origin, is never
// taken for the service's page; the path never holds a query, a fragment or
// a backslash before it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/net/service_root.h"
#include "common/sysutil/text_conversion.h"
#include "desk/browser/web_client_addresses.h"
#include "weburl/web_url.h"

namespace {

void CheckDecoding(const std::string& text) {
    const std::string decoded = UrlDecode(text);
    if (decoded.size() > text.size()) {
        std::abort();
    }
    // Text without escapes and "+" reads as itself.
    if (text.find_first_of("%+") == std::string::npos && decoded != text) {
        std::abort();
    }
    DecodedAddress(Utf8ToWide(text));
}

void CheckOrigin(const std::string& text) {
    const std::wstring url = Utf8ToWide(text);
    // The checks see the address as the engine hands it over: wide text.
    const std::string address = WideToUtf8(url);
    mirel::WebOrigin origin;
    const bool readable = mirel::ParseWebOrigin(address, origin);
    const std::wstring path = PathOf(url);
    if (readable != !path.empty() || readable != IsWebAddress(url)) {
        std::abort();
    }
    if (!path.empty() &&
        (path.front() != L'/' || path.find_first_of(L"?#") != std::wstring::npos)) {
        std::abort();
    }
    mirel::WebOrigin service;
    const bool of_service =
        readable && mirel::ParseWebOrigin(mirel::ServiceRoot(), service) && origin == service;
    const bool taken = IsServiceAddress(url) || IsServicePageUnder(url, L"/") ||
                       IsServicePage(url, path) || IsInlineMsctPage(url);
    if (taken != of_service || IsOutsideHomeSections(url) == of_service) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckDecoding(text);
    CheckOrigin(text);
    return 0;
}
