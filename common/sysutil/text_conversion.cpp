/*
 * Converts text between wide strings and UTF-8 or the ANSI code page by calling the win code page
 * conversions. Each std::string or std::wstring is first cut at its first zero by CutAtZero.
 * WideToAnsi takes a C string, which already ends at its zero.
 */
#include "common/sysutil/text_conversion.h"

#include "platform/win/codepage.h"

namespace {

template <typename Text>
Text CutAtZero(Text text) {
    // For "ab\0cd" of size 5 the zero is at 2, so the text becomes "ab"; text without a zero comes
    // back whole.
    typename Text::size_type zero = text.find(typename Text::value_type{0});
    if (zero != Text::npos) {
        text.resize(zero);
    }
    return text;
}

}  // namespace

std::string WideToUtf8(std::wstring text) {
    return win::WideToMultiByte(win::CodePage::Utf8, CutAtZero(std::move(text)));
}

std::wstring Utf8ToWide(std::string text) {
    return win::MultiByteToWide(win::CodePage::Utf8, CutAtZero(std::move(text)));
}

std::string WideToAnsiString(std::wstring text) {
    return win::WideToMultiByte(win::CodePage::Ansi, CutAtZero(std::move(text)));
}

std::wstring AnsiToWideString(std::string text) {
    return win::MultiByteToWide(win::CodePage::Ansi, CutAtZero(std::move(text)));
}

int WideToAnsi(const wchar_t* text, std::string& out) {
    if (!text) {
        return 0;
    }
    out = win::WideToMultiByte(win::CodePage::Ansi, text);
    return 1;
}

// Unlike WideToAnsiString, the conversion ends at the first character the code page cannot hold
// instead of putting '?'.
std::string WideToAnsiChs(std::wstring text) {
    return win::WideToMultiByteUntilUnmappable(win::CodePage::Ansi, CutAtZero(std::move(text)));
}
