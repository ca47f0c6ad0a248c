/*
 * Percent-encodes text for form bodies and query strings. One helper appends each byte either as
 * itself or as "%" and two uppercase hex digits, and UrlEncode, FormBody and QueryText build on
 * it.
 */
#include "common/net/url_encode.h"

#include "platform/win/utf8.h"

namespace mirel {

namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

void AppendUrlEncoded(std::string& out, std::string_view value) {
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : value) {
        if (IsUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High nibble first, then the low one: a space, 0x20, becomes "%20", and the UTF-8
            // byte 0xC3 becomes "%C3".
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
}

}  // namespace

std::string UrlEncode(std::string_view value) {
    std::string out;
    out.reserve(value.size() * 3);
    AppendUrlEncoded(out, value);
    return out;
}

std::string FormBody(std::initializer_list<std::pair<std::string_view, std::string_view>> fields) {
    // Reserved once and written in place: a body may carry a password's
    // cipher text, and no outgrown buffer or temporary keeps a copy of it.
    size_t size = 0;
    for (const auto& [name, value] : fields) {
        // This is an upper bound: 2 covers the "=" and a separating "&", and 3 per value byte
        // covers a byte that is fully encoded. For name "a" and value "b&" it gives 1 + 2 + 6 = 9
        // for the six characters of "a=b%26".
        size += name.size() + 2 + 3 * value.size();
    }
    std::string body;
    body.reserve(size);
    for (const auto& [name, value] : fields) {
        if (!body.empty()) {
            body += '&';
        }
        body += name;
        body += '=';
        AppendUrlEncoded(body, value);
    }
    return body;
}

}  // namespace mirel

std::wstring QueryText(const std::wstring& text) {
    // UrlEncode's output is pure ASCII, so decoding it as UTF-8 gives the same characters as a
    // wide string.
    return win::utf8::Decode(mirel::UrlEncode(win::utf8::Encode(text)));
}
