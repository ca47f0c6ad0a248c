#pragma once

#include <string>

namespace grablet {

// The caller's narrow texts are GBK (code page 936). File names go to the
// file system as UTF-8. False when text is not valid GBK.
bool GbkToUtf8(const std::string& gbk, std::string* utf8);

// One double-byte GBK character as one UTF-16 unit; false when the pair is
// not a GBK character.
bool GbkPairToUtf16(unsigned char lead, unsigned char trail, char16_t* unit);

}  // namespace grablet
