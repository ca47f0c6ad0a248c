#pragma once

// Small pieces of HTML's text rules that the sanitiser reads and writes
// with.

#include <cstddef>
#include <string>

namespace mirel {

inline char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
inline bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool IsHtmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
// Where a tag's or an attribute's name ends.
inline bool IsTagBreak(char c) {
    return IsHtmlSpace(c) || c == '/' || c == '>';
}

// The length of the whole character reference at `at` ("&name;", "&#65;",
// "&#x41;", semicolon included), or 0 when the "&" starts none.
std::size_t CharacterReferenceLength(const std::string& text, std::size_t at);

// The text with its numeric references and the common named ones ("amp",
// "lt", "gt", "quot", "apos", "nbsp") replaced by their characters (UTF-8);
// a reference to no character becomes U+FFFD, any other stays as it is.
std::string DecodeCharacterReferences(const std::string& text);

// The text as a double-quoted attribute value: "&", "\"", "<" and ">" as
// references, NUL left out.
std::string EscapeAttribute(const std::string& text);

}  // namespace mirel
