#pragma once

// UTF-8 (GTK, pango, files) and wide text (the kit's API) in both directions,
// through the window layer's one validating codec: bytes that are not UTF-8
// (a damaged skin file) and characters that have no UTF-8 form become U+FFFD.

#include <cstring>
#include <string>
#include <string_view>

#include "platform/win/utf8.h"

namespace DuiLib {

inline std::string ToUtf8(const std::wstring& text) {
    return win::utf8::Encode(text);
}

// Up to the first zero character, and at most `length` bytes when given.
inline std::wstring FromUtf8(const char* text, long length = -1) {
    if (!text)
        return std::wstring();
    const size_t size = length >= 0 ? strnlen(text, static_cast<size_t>(length)) : strlen(text);
    return win::utf8::Decode(std::string_view(text, size));
}

}  // namespace DuiLib
