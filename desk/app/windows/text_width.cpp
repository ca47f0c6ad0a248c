/*
 * Estimates how wide a text draws. CountTextUnits counts the characters, the lowercase ASCII
 * letters and the wide characters (above 0xFF, counted twice above 0xFFFF). EstimateTextWidth
 * weighs these counts in half or whole units of 11 pixels, plus one pixel per counted character.
 */
#include "desk/app/windows/text_width.h"

#include <cstdint>

TextUnits CountTextUnits(const std::wstring& text) {
    TextUnits units;
    for (wchar_t c : text) {
        auto code = static_cast<std::uint32_t>(c);
        if (code > 0xFFFF) {
            units.length += 2;
            units.wide += 2;
            continue;
        }
        ++units.length;
        if (code >= 'a' && code <= 'z') {
            ++units.lower;
        } else if (code > 0xFF) {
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
