#include "desk/pages/answer/html_text.h"

#include <cstdint>
#include <cstring>

#include "platform/win/utf8.h"

namespace mirel {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Numeric references to NUL read as U+FFFD, as the browser reads them.
void AppendCharacter(std::string& out, unsigned long code) {
    win::utf8::AppendUtf8(out,
                          code == 0 || code > 0x10FFFF ? 0xFFFD : static_cast<std::uint32_t>(code));
}

// "&#...": the code and the length of the reference (an optional ";"
// included); 0 when there are no digits.
std::size_t NumericReference(const std::string& text, std::size_t at, unsigned long& code) {
    std::size_t i = at + 2;
    const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) {
        ++i;
    }
    const std::size_t digits = i;
    code = 0;
    for (; i < text.size() && (hex ? IsHexDigit(text[i]) : IsDigit(text[i])); ++i) {
        const char c = text[i];
        const unsigned long digit = IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
        code = code > 0x10FFFF ? code : code * (hex ? 16 : 10) + digit;
    }
    if (i == digits) {
        return 0;
    }
    if (i < text.size() && text[i] == ';') {
        ++i;
    }
    return i - at;
}

struct NamedReference {
    const char* name;
    unsigned long code;
};

constexpr NamedReference kNamed[] = {{"amp;", '&'},  {"lt;", '<'},    {"gt;", '>'},
                                     {"quot;", '"'}, {"apos;", '\''}, {"nbsp;", 0xA0}};

}  // namespace

std::size_t CharacterReferenceLength(const std::string& text, std::size_t at) {
    std::size_t i = at + 1;
    if (i < text.size() && text[i] == '#') {
        ++i;
        const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
        i += hex ? 1 : 0;
        const std::size_t digits = i;
        while (i < text.size() && (hex ? IsHexDigit(text[i]) : IsDigit(text[i]))) {
            ++i;
        }
        return i > digits && i < text.size() && text[i] == ';' ? i + 1 - at : 0;
    }
    if (i >= text.size() || !IsAsciiLetter(text[i])) {
        return 0;
    }
    while (i < text.size() && (IsAsciiLetter(text[i]) || IsDigit(text[i]))) {
        ++i;
    }
    return i < text.size() && text[i] == ';' ? i + 1 - at : 0;
}

std::string DecodeCharacterReferences(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        unsigned long code = 0;
        if (i + 1 < text.size() && text[i + 1] == '#') {
            if (const std::size_t length = NumericReference(text, i, code)) {
                AppendCharacter(out, code);
                i += length;
                continue;
            }
        }
        bool named = false;
        for (const NamedReference& reference : kNamed) {
            const std::size_t length = std::strlen(reference.name);
            if (text.compare(i + 1, length, reference.name) == 0) {
                AppendCharacter(out, reference.code);
                i += 1 + length;
                named = true;
                break;
            }
        }
        if (!named) {
            out += text[i++];
        }
    }
    return out;
}

std::string EscapeAttribute(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '\0':
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace mirel
