#pragma once

// The windows' estimates of how wide a text draws, from its UTF-16 units
// (as the text is on Windows: a character beyond the first plane is two).

#include <cstddef>
#include <string>

// The units of a text by class: lower-case letters 'a'..'z', wide units
// (above U+00FF and not a letter or digit of an alphabetic script: the
// ideographs, kana, Hangul, full-width forms, punctuation and symbols), and
// the rest, narrow (among them 'A'..'Z', digits, Latin-1, and the letters
// and digits of Latin beyond Latin-1, Greek, Cyrillic and the like).
struct TextUnits {
    std::size_t length = 0;
    std::size_t lower = 0;
    std::size_t wide = 0;
    std::size_t narrow() const { return length - lower - wide; }
};
TextUnits CountTextUnits(const std::wstring& text);

// The width of a notice's text in pixels: 0.5 per narrow or lower-case unit
// and 1 per wide unit, times 11, plus one per unit (about 6.5 pixels per
// narrow unit, 12 per wide one). Null counts as empty.
unsigned EstimateTextWidth(const wchar_t* text);
