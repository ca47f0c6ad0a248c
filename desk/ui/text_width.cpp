#include "desk/ui/text_width.h"

#include <locale.h>
#include <wctype.h>

#include <cstdint>

namespace {

// The blocks whose characters draw at full width: Hangul Jamo, the CJK
// radicals, symbols and punctuation, kana, Bopomofo, the ideographs, Yi,
// Hangul syllables, the compatibility ideographs and forms, the full-width
// forms.
struct Block {
    std::uint32_t first;
    std::uint32_t last;
};
constexpr Block kFullWidthBlocks[] = {
    {0x1100, 0x115F}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF}, {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF}, {0xA960, 0xA97F}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6},
};

bool IsFullWidth(std::uint32_t code) {
    for (const Block& block : kFullWidthBlocks) {
        if (code >= block.first && code <= block.last) {
            return true;
        }
    }
    return false;
}

// Letters and digits by Unicode's classes, whatever locale the program runs
// in. Without the built-in C.UTF-8 locale nothing counts (every unit above
// U+00FF is then wide).
bool IsLetterOrDigit(std::uint32_t code) {
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return unicode != locale_t{} && iswalnum_l(static_cast<wint_t>(code), unicode) != 0;
}

// A unit above U+00FF draws wide unless it is a letter or digit of an
// alphabetic script (Latin beyond Latin-1, Greek, Cyrillic, ...), which draws
// about as narrow as a Latin one. The ideographs, kana and Hangul are letters
// too in Unicode's sense, but they draw at full width, and so do the
// full-width letters and digits: they stay wide.
bool IsWideUnit(std::uint32_t code) {
    return code > 0xFF && (IsFullWidth(code) || !IsLetterOrDigit(code));
}

}  // namespace

TextUnits CountTextUnits(const std::wstring& text) {
    TextUnits units;
    for (wchar_t c : text) {
        auto code = static_cast<std::uint32_t>(c);
        if (code > 0xFFFF) {
            // Two UTF-16 units, neither a letter nor a digit on its own.
            units.length += 2;
            units.wide += 2;
            continue;
        }
        ++units.length;
        if (code >= 'a' && code <= 'z') {
            ++units.lower;
        } else if (IsWideUnit(code)) {
            ++units.wide;
        }
    }
    return units;
}

unsigned EstimateTextWidth(const wchar_t* text) {
    const TextUnits units = CountTextUnits(text ? text : L"");
    double s = 0.5 * static_cast<double>(units.narrow()) + 1.0 * static_cast<double>(units.wide) +
               0.5 * static_cast<double>(units.lower);
    float width = static_cast<float>(s) * 11.0f + static_cast<float>(units.length);
    return static_cast<unsigned>(width);
}
