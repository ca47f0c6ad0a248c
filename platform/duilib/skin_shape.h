#pragma once

// How deep a skin's elements nest and how many attributes one of them
// carries, read before TinyXML parses the skin: TinyXML parses nested
// elements by recursion without a bound (ten thousand levels overflow the
// stack) and looks every attribute up among those before it on the same
// element (tens of thousands take minutes). Skins are install files, so one
// beyond the bounds is refused at start with a clear error.
//
// The reading follows TinyXML's own parse step for step (UTF-8, white space
// condensed): declarations with their quoted values, comments, CDATA,
// unknown tags, character references that run to the next ";", and a
// character's first byte taken with the bytes after it whatever they are.
// It stops only where TinyXML stops, and goes on where TinyXML would refuse
// a name given twice: it may count more than TinyXML, never fewer.

#include <string_view>

namespace DuiLib {

// The shipped skins nest eight deep and carry a dozen attributes at most.
inline constexpr int kMaxSkinElementDepth = 16;
inline constexpr int kMaxSkinAttributes = 64;

enum class SkinShape { kFits, kTooDeep, kTooManyAttributes };

SkinShape ReadSkinShape(std::string_view text);

}  // namespace DuiLib
