/*
 * Percent-encodes values and joins name=value pairs with "&" into a form body.
 */
#include "desk/app/net/url_encode.h"

namespace mirel {

namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

}  // namespace

std::string UrlEncode(std::string_view value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size() * 3);
    for (unsigned char c : value) {
        // Only RFC 3986 unreserved characters pass unchanged. Everything else, a space included,
        // becomes %XX in upper-case hex, so "a b&" gives "a%20b%26".
        if (IsUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string FormBody(std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) {
            body += '&';
        }
        // Names are appended as given and only values are encoded; an empty list gives an empty
        // body.
        body += name;
        body += '=';
        body += UrlEncode(value);
    }
    return body;
}

}  // namespace mirel
