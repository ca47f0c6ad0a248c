/*
 * Converts GBK text through the ANSI code page, either a whole text into UTF-8 or a double-byte
 * pair into one UTF-16 unit, and fails whenever the conversion reports loss.
 */
#include "grablet/codepage.h"

#include "platform/win/codepage.h"

namespace grablet {

bool GbkToUtf8(const std::string& gbk, std::string* utf8) {
    bool lossy = false;
    std::wstring wide = win::MultiByteToWide(win::CodePage::Ansi, gbk, &lossy);
    if (lossy) {
        return false;
    }
    *utf8 = win::WideToMultiByte(win::CodePage::Utf8, wide);
    return true;
}

bool GbkPairToUtf16(unsigned char lead, unsigned char trail, char16_t* unit) {
    const char pair[] = {static_cast<char>(lead), static_cast<char>(trail)};
    bool lossy = false;
    std::wstring wide =
        win::MultiByteToWide(win::CodePage::Ansi, std::string_view(pair, 2), &lossy);
    // A pair must yield exactly one wide character that fits in a char16_t.
    if (lossy || wide.size() != 1 || wide[0] > 0xFFFF) {
        return false;
    }
    *unit = static_cast<char16_t>(wide[0]);
    return true;
}

}  // namespace grablet
