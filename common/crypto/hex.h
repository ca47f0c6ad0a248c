#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace mirel {

// Lowercase hexadecimal, two characters per byte in byte order
// ({0, 10, 255} gives "000aff"). The text is sized from the input.
std::string BytesToHex(const std::uint8_t* bytes, std::size_t count);

// Reads exactly 2 * count hexadecimal digits (either case) into `count`
// bytes. Keys come this way from settings: anything else (another length, a
// space, a sign, any other character) is refused rather than turned into
// some other key, and the output is left as it was.
bool HexToBytes(std::string_view hex, std::uint8_t* bytes, std::size_t count);

}  // namespace mirel
