#pragma once

// How deep a skin's elements nest and how many attributes one of them
// carries, read before TinyXML parses the skin: TinyXML parses nested
// elements by recursion without a bound (ten thousand levels overflow the
// stack) and looks every attribute up among those before it on the same
// element (tens of thousands take minutes). Skins are install files, so one
// beyond the bounds is refused at start with a clear error.
//
// The reading steps over comments, CDATA, declarations and quoted values as
// TinyXML does, and counts an element wherever TinyXML could see one: it
// may count more than TinyXML, never fewer.

#include <string_view>

namespace DuiLib {

// The shipped skins nest eight deep and carry a dozen attributes at most.
inline constexpr int kMaxSkinElementDepth = 16;
inline constexpr int kMaxSkinAttributes = 64;

enum class SkinShape { kFits, kTooDeep, kTooManyAttributes };

SkinShape ReadSkinShape(std::string_view text);

}  // namespace DuiLib
