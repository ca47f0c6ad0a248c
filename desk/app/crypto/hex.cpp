/*
 * Looks up each half-byte in a digit table, high half first, so 0xaf gives "af". Null input gives
 * empty text whatever count is.
 */
#include "desk/app/crypto/hex.h"

namespace mirel {

std::string BytesToHex(const std::uint8_t* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    if (bytes == nullptr) {
        return hex;
    }
    hex.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 0x0f];
    }
    return hex;
}

}  // namespace mirel
