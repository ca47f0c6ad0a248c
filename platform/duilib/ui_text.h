#pragma once

// UTF-8 (GTK, pango, files) and wide text (the kit's API) in both directions.

#include <glib.h>

#include <cstring>
#include <string>

#include "platform/glib/gobject_ptr.h"

namespace DuiLib {

inline std::string ToUtf8(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        char buf[6];
        int n = g_unichar_to_utf8(static_cast<gunichar>(wc), buf);
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

// Up to the first zero character. Bytes that are not UTF-8 (a damaged skin
// file) each become U+FFFD: the fast conversion would read past them.
inline std::wstring FromUtf8(const char* text, long length = -1) {
    if (!text)
        return std::wstring();
    if (length >= 0)
        length = static_cast<long>(strnlen(text, static_cast<size_t>(length)));
    glib::GCharPtr valid(g_utf8_make_valid(text, length));
    glong n = 0;
    glib::GMallocPtr<gunichar> ucs(g_utf8_to_ucs4_fast(valid.get(), -1, &n));
    return std::wstring(ucs.get(), ucs.get() + n);
}

}  // namespace DuiLib
