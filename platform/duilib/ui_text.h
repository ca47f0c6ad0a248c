#pragma once

// UTF-8 (GTK, pango, files) and wide text (the kit's API) in both directions.

#include <glib.h>

#include <string>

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

inline std::wstring FromUtf8(const char* text, long length = -1) {
    if (!text)
        return std::wstring();
    glong n = 0;
    gunichar* ucs = g_utf8_to_ucs4_fast(text, length, &n);
    std::wstring out(ucs, ucs + n);
    g_free(ucs);
    return out;
}

}  // namespace DuiLib
