#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mirel {

// Standard Base64 (RFC 4648, alphabet A-Z a-z 0-9 + /, "=" padding, no line
// breaks). Replaces the content of `out`.
void Base64Encode(const std::uint8_t* bytes, std::size_t count, std::string& out);

// Lenient Base64 decoding as documents are read:
// - the text ends at its first NUL byte;
// - every byte that is neither an alphabet character nor "=" is skipped
//   wherever it stands, so line breaks, spaces and other bytes may appear
//   anywhere;
// - "=" counts as the sextet 0 and makes its group of four yield one byte
//   fewer ("xx==" one byte, "xxx=" two); the count starts again at three in
//   every group, and a group yields at least its first byte;
// - sextets of an incomplete last group are dropped.
// Never fails: the output is sized from the text (at most 3 bytes for every
// 4 characters).
std::vector<std::uint8_t> Base64Decode(std::string_view text);

// The same decoding over the text itself: the bytes are written from its
// start (never ahead of what is still to be read); returns their count. What
// lies behind them is left as it was.
std::size_t Base64DecodeInPlace(char* text, std::size_t size);

}  // namespace mirel
