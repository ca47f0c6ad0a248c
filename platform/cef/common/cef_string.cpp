#include "platform/cef/cef_string.h"

#include <cstdint>

namespace cef_text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsScalarValue(char32_t c) {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

void AppendUtf8(std::string& out, char32_t c) {
    if (!IsScalarValue(c)) {
        c = kReplacement;
    }
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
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

// Decodes one code point at `pos`, advancing it; malformed input yields
// U+FFFD and skips one byte, so decoding always makes progress.
char32_t DecodeOne(const std::string& s, size_t& pos) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int extra;
    char32_t c;
    char32_t min;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, min = 0x10000;
    } else {
        ++pos;
        return kReplacement;
    }
    if (pos + extra >= s.size()) {
        ++pos;
        return kReplacement;
    }
    for (int i = 1; i <= extra; ++i) {
        unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return kReplacement;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < min || !IsScalarValue(c)) {
        ++pos;
        return kReplacement;
    }
    pos += extra + 1;
    return c;
}

}  // namespace

std::string WideToUtf8(const std::wstring& wide) {
    std::string out;
    out.reserve(wide.size());
    for (wchar_t w : wide) {
        AppendUtf8(out, static_cast<char32_t>(static_cast<uint32_t>(w)));
    }
    return out;
}

std::wstring Utf8ToWide(const std::string& utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        out += static_cast<wchar_t>(DecodeOne(utf8, pos));
    }
    return out;
}

std::string MakeValidUtf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t start = pos;
        char32_t c = DecodeOne(bytes, pos);
        if (c == kReplacement &&
            !(pos - start == 3 && bytes.compare(start, 3, "\xEF\xBF\xBD") == 0)) {
            AppendUtf8(out, c);
        } else {
            out.append(bytes, start, pos - start);
        }
    }
    return out;
}

}  // namespace cef_text

CefString::CefString(const wchar_t* wide)
    : utf8_(wide ? cef_text::WideToUtf8(std::wstring(wide)) : std::string()) {}

CefString::CefString(const std::wstring& wide) : utf8_(cef_text::WideToUtf8(wide)) {}

std::wstring CefString::ToWString() const {
    return cef_text::Utf8ToWide(utf8_);
}
