#include "common/crypto/hex.h"

namespace mirel {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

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

bool HexToBytes(std::string_view hex, std::uint8_t* bytes, std::size_t count) {
    if (bytes == nullptr || hex.size() / 2 != count || hex.size() % 2 != 0) {
        return false;
    }
    // Checked whole before anything is written, so a refused text leaves no
    // part of a key behind in the output.
    for (char c : hex) {
        if (HexValue(c) < 0) {
            return false;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(HexValue(hex[2 * i]) << 4 | HexValue(hex[2 * i + 1]));
    }
    return true;
}

}  // namespace mirel
