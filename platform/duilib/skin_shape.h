#pragma once

// How deep a skin's elements nest and how many attributes one of them
// carries, read before TinyXML parses the skin (platform/tinyxml: TinyXML's
// own reading of the text, in UTF-8). Skins are install files, so one beyond
// the bounds is refused at start with a clear error.

#include <string_view>

namespace DuiLib {

// The shipped skins nest eight deep and carry a dozen attributes at most.
inline constexpr int kMaxSkinElementDepth = 16;
inline constexpr int kMaxSkinAttributes = 64;

enum class SkinShape { kFits, kTooDeep, kTooManyAttributes };

SkinShape ReadSkinShape(std::string_view text);

}  // namespace DuiLib
