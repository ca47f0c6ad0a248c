/*
 * Converts wide text to UTF-8 and bytes to Base64 by hand, one wide character or one three-byte
 * group at a time.
 */
#include "desk/app/net/text_interim.h"

namespace mirel::interim {

std::string WideToUtf8(const std::wstring& text) {
    std::string out;
    for (wchar_t wc : text) {
        auto c = static_cast<char32_t>(wc);
        // A NUL ends the text even inside the string; surrogate values and values above U+10FFFF
        // become U+FFFD.
        if (c == 0) {
            break;
        }
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // Example: U+00E9 gives 0xC3 0xA9, from 0xC0|3 and 0x80|0x29.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

void Base64Encode(const std::uint8_t* bytes, std::size_t count, std::string& out) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    out.clear();
    // Each started three-byte group yields four output characters; out is cleared first, so a
    // count of 0 leaves it empty.
    out.reserve((count + 2) / 3 * 4);
    for (std::size_t i = 0; i < count; i += 3) {
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (i + 1 < count) {
            group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        }
        if (i + 2 < count) {
            group |= bytes[i + 2];
        }
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        // Missing bytes of the last group read as zero and show as "=", so "Ma" gives "TWE=".
        out += i + 1 < count ? kAlphabet[(group >> 6) & 63] : '=';
        out += i + 2 < count ? kAlphabet[group & 63] : '=';
    }
}

}  // namespace mirel::interim
