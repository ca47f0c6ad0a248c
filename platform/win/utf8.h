#pragma once

// The one UTF-8 codec of the programs, header only so that the web-process
// module (which carries no sanitizer runtime and links no window layer) uses
// the same code as the program.
//
// Decoding replaces each maximal ill-formed subpart (Unicode's recommended
// practice, which current Windows follows) with one U+FFFD: overlong forms,
// encoded surrogates and values above U+10FFFF are ill-formed. Encoding
// joins a valid surrogate pair into the one character it stands for and
// replaces a lone surrogate or a value above U+10FFFF with U+FFFD. Embedded
// zero characters are text like any other.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace win::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

namespace internal {

inline bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

// What a lead byte starts: the sequence's length (0 for a byte that starts
// none) and the range its second byte must be in, which keeps out overlong
// forms, surrogates and values above U+10FFFF.
struct Lead {
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

inline Lead ReadLead(unsigned char lead) {
    if (lead < 0x80) {
        return {1, 0, 0};
    }
    if (InRange(lead, 0xC2, 0xDF)) {
        return {2, 0x80, 0xBF};
    }
    if (lead == 0xE0) {
        return {3, 0xA0, 0xBF};
    }
    if (InRange(lead, 0xE1, 0xEC) || InRange(lead, 0xEE, 0xEF)) {
        return {3, 0x80, 0xBF};
    }
    if (lead == 0xED) {
        return {3, 0x80, 0x9F};
    }
    if (lead == 0xF0) {
        return {4, 0x90, 0xBF};
    }
    if (InRange(lead, 0xF1, 0xF3)) {
        return {4, 0x80, 0xBF};
    }
    if (lead == 0xF4) {
        return {4, 0x80, 0x8F};
    }
    return {};
}

inline bool IsScalarValue(std::uint32_t value) {
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

}  // namespace internal

// One character from the start of `bytes` (not empty): its value and how
// many bytes it took. An ill-formed subpart gives U+FFFD for all its bytes
// and `valid` false.
struct Decoded {
    char32_t value;
    std::size_t length;
    bool valid;
};

inline Decoded DecodeOne(std::string_view bytes) {
    auto byte = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    internal::Lead lead = internal::ReadLead(byte(0));
    if (lead.length == 1) {
        return {byte(0), 1, true};
    }
    if (lead.length == 0 || bytes.size() < 2 || !internal::InRange(byte(1), lead.low, lead.high)) {
        return {kReplacement, 1, false};
    }
    std::size_t i = 2;
    while (i < lead.length && i < bytes.size() && internal::InRange(byte(i), 0x80, 0xBF)) {
        ++i;
    }
    if (i < lead.length) {
        return {kReplacement, i, false};
    }
    char32_t value = byte(0) & (0xFF >> (lead.length + 1));
    for (std::size_t k = 1; k < lead.length; ++k) {
        value = (value << 6) | (byte(k) & 0x3F);
    }
    return {value, lead.length, true};
}

// Appends one Unicode scalar value (anything else becomes U+FFFD).
inline void AppendUtf8(std::string& out, std::uint32_t value) {
    if (!internal::IsScalarValue(value)) {
        value = kReplacement;
    }
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else if (value < 0x800) {
        out += static_cast<char>(0xC0 | (value >> 6));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        out += static_cast<char>(0xE0 | (value >> 12));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (value >> 18));
        out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
}

// *replaced (when given) becomes true when any sequence was ill-formed.
inline std::wstring Decode(std::string_view bytes, bool* replaced = nullptr) {
    std::wstring out;
    out.reserve(bytes.size());
    bool lossy = false;
    while (!bytes.empty()) {
        Decoded next = DecodeOne(bytes);
        out += static_cast<wchar_t>(next.value);
        lossy = lossy || !next.valid;
        bytes.remove_prefix(next.length);
    }
    if (replaced) {
        *replaced = lossy;
    }
    return out;
}

// *replaced (when given) becomes true when any character was replaced.
inline std::string Encode(std::wstring_view text, bool* replaced = nullptr) {
    std::string out;
    out.reserve(text.size());
    bool lossy = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto unit = static_cast<std::uint32_t>(text[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
            auto next = static_cast<std::uint32_t>(text[i + 1]);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        lossy = lossy || !internal::IsScalarValue(unit);
        AppendUtf8(out, unit);
    }
    if (replaced) {
        *replaced = lossy;
    }
    return out;
}

// The bytes with every ill-formed subpart replaced by U+FFFD; well-formed
// text comes back as it was.
inline std::string Sanitize(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        Decoded next = DecodeOne(bytes);
        if (next.valid) {
            out.append(bytes.data(), next.length);
        } else {
            AppendUtf8(out, kReplacement);
        }
        bytes.remove_prefix(next.length);
    }
    return out;
}

// The longest start of the bytes that is at most `max` bytes long and ends
// where a character ends, so that a character is never cut in half (an
// ill-formed subpart counts as one character).
inline std::string_view CutAtCharacter(std::string_view bytes, std::size_t max) {
    std::size_t end = 0;
    while (end < bytes.size()) {
        const std::size_t next = end + DecodeOne(bytes.substr(end)).length;
        if (next > max) {
            break;
        }
        end = next;
    }
    return bytes.substr(0, end);
}

}  // namespace win::utf8
