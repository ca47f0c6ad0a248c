#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mirel {

// Lowercase hexadecimal, two characters per byte in byte order
// ({0, 10, 255} gives "000aff"). The text is sized from the input.
std::string BytesToHex(const std::uint8_t* bytes, std::size_t count);

}  // namespace mirel
