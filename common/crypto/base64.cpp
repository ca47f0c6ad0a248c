/*
 * Converts bytes to standard Base64 text and reads such text back leniently. Encoding turns each
 * three bytes into a 24-bit group of four characters and pads the last group with '='. Decoding
 * uses one 256-entry table that marks each byte as a sextet value, a pad or a byte to skip.
 * DecodeTo serves both the copying and the in-place entry points; it decodes whole groups of four
 * at once where it can and otherwise falls back to a character-at-a-time accumulator.
 */
#include "common/crypto/base64.h"

#include <array>

namespace mirel {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Both marks have the top two bits set, unlike the sextet values 0 to 63, so the fast path in
// DecodeTo can spot either one with a single test against 0xc0.
constexpr std::uint8_t kSkip = 0xff;
constexpr std::uint8_t kPad = 0xfe;

constexpr std::array<std::uint8_t, 256> MakeDecodeTable() {
    std::array<std::uint8_t, 256> table{};
    for (auto& entry : table) {
        entry = kSkip;
    }
    for (int i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
    }
    table['='] = kPad;
    return table;
}

constexpr std::array<std::uint8_t, 256> kDecode = MakeDecodeTable();

}  // namespace

void Base64Encode(const std::uint8_t* bytes, std::size_t count, std::string& out) {
    out.clear();
    if (bytes == nullptr) {
        return;
    }
    // Four characters for each group of three bytes, a partial group included: 5 bytes reserve 8.
    out.reserve((count + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        std::uint32_t group =
            (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out += kAlphabet[(group >> 18) & 0x3f];
        out += kAlphabet[(group >> 12) & 0x3f];
        out += kAlphabet[(group >> 6) & 0x3f];
        out += kAlphabet[group & 0x3f];
    }
    const std::size_t rest = count - i;
    if (rest == 0) {
        return;
    }
    // A one-byte tail 0x4d ('M') puts 0x4d0000 in group; its top sextets, 19 and 16, give "TQ==".
    std::uint32_t group = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) {
        group |= std::uint32_t{bytes[i + 1]} << 8;
    }
    out += kAlphabet[(group >> 18) & 0x3f];
    out += kAlphabet[(group >> 12) & 0x3f];
    out += rest == 2 ? kAlphabet[(group >> 6) & 0x3f] : '=';
    out += '=';
}

namespace {

// Decodes into `out`, which has room for text.size() / 4 * 3 bytes and may be
// the text itself: a group's bytes are written after its four characters
// were read, and three bytes take less room than four characters.
std::size_t DecodeTo(std::string_view text, std::uint8_t* out) {
    // Everything from the first NUL on is ignored.
    if (std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        text = text.substr(0, nul);
    }
    std::uint8_t* written = out;
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = at + text.size();
    std::uint32_t accumulator = 0;
    int sextets = 0;
    int yields = 3;
    while (at != end) {
        // Whole groups of four alphabet characters, the bulk of a document,
        // go at once; skip and padding marks have their top bits set.
        while (sextets == 0 && end - at >= 4) {
            const std::uint32_t a = kDecode[at[0]], b = kDecode[at[1]], c = kDecode[at[2]],
                                d = kDecode[at[3]];
            if ((a | b | c | d) & 0xc0) {
                break;
            }
            const std::uint32_t group = a << 18 | b << 12 | c << 6 | d;
            written[0] = static_cast<std::uint8_t>(group >> 16);
            written[1] = static_cast<std::uint8_t>(group >> 8);
            written[2] = static_cast<std::uint8_t>(group);
            written += 3;
            at += 4;
        }
        if (at == end) {
            break;
        }
        std::uint8_t value = kDecode[*at++];
        if (value == kSkip) {
            continue;
        }
        // A pad counts as a zero sextet and takes one byte off its group's yield. In "TQ==" the
        // two pads leave yields at 1, so only 0x4d is written.
        if (value == kPad) {
            value = 0;
            --yields;
        }
        accumulator = (accumulator << 6) | value;
        if (++sextets < 4) {
            continue;
        }
        *written++ = static_cast<std::uint8_t>(accumulator >> 16);
        if (yields >= 2) {
            *written++ = static_cast<std::uint8_t>(accumulator >> 8);
        }
        if (yields >= 3) {
            *written++ = static_cast<std::uint8_t>(accumulator);
        }
        accumulator = 0;
        sextets = 0;
        yields = 3;
    }
    // Sextets of an incomplete last group never reached the writes above, so they drop out.
    return static_cast<std::size_t>(written - out);
}

}  // namespace

std::vector<std::uint8_t> Base64Decode(std::string_view text) {
    // Every group of four characters yields three bytes at most.
    std::vector<std::uint8_t> out(text.size() / 4 * 3);
    // The vector shrinks to the bytes actually written, which are fewer when characters were
    // skipped or padded, or when the text held a NUL.
    out.resize(DecodeTo(text, out.data()));
    return out;
}

std::size_t Base64DecodeInPlace(char* text, std::size_t size) {
    if (text == nullptr) {
        return 0;
    }
    return DecodeTo(std::string_view(text, size), reinterpret_cast<std::uint8_t*>(text));
}

}  // namespace mirel
