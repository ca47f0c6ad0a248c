#pragma once

// Texts from outside the program (pages, the service, the engine's
// suggested names) that become file names or paths. A control character
// has no place in a name: a NUL ends the path early where it reaches the
// system (an extension added after it is lost), and line breaks and the
// like forge log lines and confuse the programs that open the file.

#include <string_view>

namespace mirel {

// True when the text holds a control character: U+0000 to U+001F, U+007F
// or U+0080 to U+009F.
bool HasControlCharacter(std::wstring_view text);
// The same for UTF-8 (the C1 range as its two-byte form), and for any
// other bytes below 0x20 or equal to 0x7F.
bool HasControlCharacter(std::string_view text);

}  // namespace mirel
