/*
 * Implements AES in ECB mode with every table computed at compile time: field arithmetic builds
 * the S-boxes, and these build four encryption and four decryption round tables, each folding
 * substitution, row shift and column mixing for one state row. AesSetKey expands the key into both
 * schedules in a local context and copies it into the caller's only after all checks pass.
 * AesEncrypt and AesDecrypt refuse a context that Usable rejects, then transform one 16-byte block
 * in place. Working state and local key copies are zeroed through volatile stores.
 */
#include "desk/app/crypto/aes.h"

#include <array>

namespace mirel {

namespace {

using Table = std::array<std::uint32_t, 256>;
using ByteTable = std::array<std::uint8_t, 256>;

// Arithmetic of GF(2^8) modulo x^8 + x^4 + x^3 + x + 1. Products go through
// log and antilog tables to the generator 3, so multiplying is two look-ups.
constexpr std::uint8_t XTime(std::uint8_t a) {
    // Doubling: shift left and, when the top bit falls off, reduce by 0x1b; 0x57 gives 0xae and
    // 0x80 gives 0x1b.
    return static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1b : 0x00));
}

struct Field {
    ByteTable log{};
    ByteTable antilog{};

    constexpr std::uint8_t Mul(std::uint8_t a, std::uint8_t b) const {
        // Zero has no logarithm (MakeField never writes log[0]), so it is handled before the
        // look-up.
        if (a == 0 || b == 0) {
            return 0;
        }
        // Adding logarithms modulo 255 multiplies, since the nonzero bytes form a cyclic group of
        // order 255 under this product.
        return antilog[(log[a] + log[b]) % 255];
    }
    constexpr std::uint8_t Inverse(std::uint8_t a) const {
        // The inverse's logarithm is the negation modulo 255: Inverse(1) takes log 0 to index 0
        // and returns 1. Zero maps to zero, as the S-box needs.
        return a == 0 ? 0 : antilog[(255 - log[a]) % 255];
    }
};

constexpr Field MakeField() {
    Field f;
    std::uint8_t x = 1;
    // Because 3 generates the group, the 255 steps visit every nonzero byte exactly once, so each
    // log entry is written once.
    for (int i = 0; i < 255; ++i) {
        f.antilog[i] = x;
        f.log[x] = static_cast<std::uint8_t>(i);
        x = static_cast<std::uint8_t>(x ^ XTime(x));  // x * 3
    }
    f.antilog[255] = f.antilog[0];
    return f;
}

constexpr Field kField = MakeField();

constexpr std::uint8_t RotateByte(std::uint8_t b, int n) {
    return static_cast<std::uint8_t>((b << n) | (b >> (8 - n)));
}

constexpr ByteTable MakeSBox() {
    ByteTable s{};
    for (int x = 0; x < 256; ++x) {
        // Each entry is the field inverse followed by the affine step; x = 0 has inverse 0 and so
        // gives 0x63.
        std::uint8_t b = kField.Inverse(static_cast<std::uint8_t>(x));
        s[x] = static_cast<std::uint8_t>(b ^ RotateByte(b, 1) ^ RotateByte(b, 2) ^
                                         RotateByte(b, 3) ^ RotateByte(b, 4) ^ 0x63);
    }
    return s;
}

constexpr ByteTable kSBox = MakeSBox();

constexpr ByteTable MakeInverseSBox() {
    ByteTable s{};
    for (int x = 0; x < 256; ++x) {
        // kSBox is a permutation, so each slot of the inverse is written exactly once.
        s[kSBox[x]] = static_cast<std::uint8_t>(x);
    }
    return s;
}

constexpr ByteTable kInverseSBox = MakeInverseSBox();

constexpr std::uint32_t Word(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    // Byte 0 lands in the lowest bits, so Word(1, 2, 3, 4) is 0x04030201 and Load reads four block
    // bytes in memory order.
    return std::uint32_t{b0} | (std::uint32_t{b1} << 8) | (std::uint32_t{b2} << 16) |
           (std::uint32_t{b3} << 24);
}

constexpr std::uint32_t RotateLeft(std::uint32_t w, int n) {
    // n == 0 is kept apart because shifting a 32-bit value by 32 is undefined.
    return n == 0 ? w : (w << n) | (w >> (32 - n));
}

// State words hold one column each, row 0 in the lowest byte (the block's bytes
// in little-endian order). Table r gives SubBytes and MixColumns of a byte
// that ShiftRows brings from row r, as the column it contributes.
constexpr Table MakeEncryptTable(int row) {
    Table t{};
    for (int x = 0; x < 256; ++x) {
        std::uint8_t s = kSBox[x];
        // (2s, s, s, 3s) are the multiples of the S-box output that MixColumns places in rows 0 to
        // 3 for a byte from row 0. Rotating by 8 bits per row gives the same column for a byte
        // from row r.
        t[x] = RotateLeft(Word(kField.Mul(2, s), s, s, kField.Mul(3, s)), 8 * row);
    }
    return t;
}

// The same for the inverse round: InvSubBytes, then InvMixColumns.
constexpr Table MakeDecryptTable(int row) {
    Table t{};
    for (int x = 0; x < 256; ++x) {
        std::uint8_t s = kInverseSBox[x];
        // 14, 9, 13 and 11 are the InvMixColumns coefficients, placed the same way as in the
        // encryption table.
        t[x] = RotateLeft(
            Word(kField.Mul(14, s), kField.Mul(9, s), kField.Mul(13, s), kField.Mul(11, s)),
            8 * row);
    }
    return t;
}

constexpr Table kTe0 = MakeEncryptTable(0), kTe1 = MakeEncryptTable(1), kTe2 = MakeEncryptTable(2),
                kTe3 = MakeEncryptTable(3);
constexpr Table kTd0 = MakeDecryptTable(0), kTd1 = MakeDecryptTable(1), kTd2 = MakeDecryptTable(2),
                kTd3 = MakeDecryptTable(3);

constexpr std::uint8_t B0(std::uint32_t w) {
    return static_cast<std::uint8_t>(w);
}
constexpr std::uint8_t B1(std::uint32_t w) {
    return static_cast<std::uint8_t>(w >> 8);
}
constexpr std::uint8_t B2(std::uint32_t w) {
    return static_cast<std::uint8_t>(w >> 16);
}
constexpr std::uint8_t B3(std::uint32_t w) {
    return static_cast<std::uint8_t>(w >> 24);
}

std::uint32_t Load(const std::uint8_t* p) {
    return Word(p[0], p[1], p[2], p[3]);
}

void Store(std::uint32_t w, std::uint8_t* p) {
    p[0] = B0(w);
    p[1] = B1(w);
    p[2] = B2(w);
    p[3] = B3(w);
}

std::uint32_t SubWord(std::uint32_t w) {
    return Word(kSBox[B0(w)], kSBox[B1(w)], kSBox[B2(w)], kSBox[B3(w)]);
}

std::uint32_t InvMixColumn(std::uint32_t w) {
    const std::uint8_t a[4] = {B0(w), B1(w), B2(w), B3(w)};
    std::uint8_t r[4];
    for (int i = 0; i < 4; ++i) {
        r[i] = static_cast<std::uint8_t>(kField.Mul(14, a[i]) ^ kField.Mul(11, a[(i + 1) % 4]) ^
                                         kField.Mul(13, a[(i + 2) % 4]) ^
                                         kField.Mul(9, a[(i + 3) % 4]));
    }
    return Word(r[0], r[1], r[2], r[3]);
}

// Working words may hold key-dependent state; clear them in a way the compiler
// cannot drop as a dead store.
void Wipe(std::uint32_t* words, std::size_t count) {
    volatile std::uint32_t* p = words;
    for (std::size_t i = 0; i < count; ++i) {
        p[i] = 0;
    }
}

bool Usable(const AesContext& c) {
    // Key words and rounds must agree (4, 6 or 8 words with 10, 12 or 14 rounds), which also keeps
    // every round key inside the 60-word arrays.
    return (c.keyWords == 4 || c.keyWords == 6 || c.keyWords == 8) && c.rounds == c.keyWords + 6 &&
           c.mode == kAesModeEcb;
}

void AesEncryptBlock(const AesContext& c, std::uint8_t* block) {
    const std::uint32_t* rk = c.encryptKeys;
    std::uint32_t s[4], t[4];
    for (int i = 0; i < 4; ++i) {
        // The first round key is added before any round. For a 16-byte key the loop below then
        // runs rounds 1 to 9, and the last round uses words 40 to 43.
        s[i] = Load(block + 4 * i) ^ rk[i];
    }
    for (int round = 1; round < c.rounds; ++round) {
        rk += 4;
        for (int i = 0; i < 4; ++i) {
            // Output column i takes row r from column i + r, which is ShiftRows moving row r left
            // by r.
            t[i] = kTe0[B0(s[i])] ^ kTe1[B1(s[(i + 1) % 4])] ^ kTe2[B2(s[(i + 2) % 4])] ^
                   kTe3[B3(s[(i + 3) % 4])] ^ rk[i];
        }
        for (int i = 0; i < 4; ++i) {
            s[i] = t[i];
        }
    }
    rk += 4;
    for (int i = 0; i < 4; ++i) {
        // The last round has no MixColumns, so it uses the bare S-box in place of the tables.
        t[i] = Word(kSBox[B0(s[i])], kSBox[B1(s[(i + 1) % 4])], kSBox[B2(s[(i + 2) % 4])],
                    kSBox[B3(s[(i + 3) % 4])]) ^
               rk[i];
        Store(t[i], block + 4 * i);
    }
    Wipe(s, 4);
    Wipe(t, 4);
}

void AesDecryptBlock(const AesContext& c, std::uint8_t* block) {
    const std::uint32_t* rk = c.decryptKeys;
    std::uint32_t s[4], t[4];
    for (int i = 0; i < 4; ++i) {
        s[i] = Load(block + 4 * i) ^ rk[i];
    }
    for (int round = 1; round < c.rounds; ++round) {
        rk += 4;
        for (int i = 0; i < 4; ++i) {
            // Inverse ShiftRows moves rows right, so row 1 comes from column i + 3 and row 3 from
            // column i + 1.
            t[i] = kTd0[B0(s[i])] ^ kTd1[B1(s[(i + 3) % 4])] ^ kTd2[B2(s[(i + 2) % 4])] ^
                   kTd3[B3(s[(i + 1) % 4])] ^ rk[i];
        }
        for (int i = 0; i < 4; ++i) {
            s[i] = t[i];
        }
    }
    rk += 4;
    for (int i = 0; i < 4; ++i) {
        t[i] = Word(kInverseSBox[B0(s[i])], kInverseSBox[B1(s[(i + 3) % 4])],
                    kInverseSBox[B2(s[(i + 2) % 4])], kInverseSBox[B3(s[(i + 1) % 4])]) ^
               rk[i];
        Store(t[i], block + 4 * i);
    }
    Wipe(s, 4);
    Wipe(t, 4);
}

}  // namespace

bool AesSetKey(AesContext& context, int mode, std::size_t keyLength, const std::uint8_t* key,
               const std::uint8_t* iv) {
    (void)iv;  // ECB has no feedback register to seed
    // Every refusal happens before the caller's context is written, so a failed call keeps the
    // earlier key.
    if (key == nullptr || mode != kAesModeEcb) {
        return false;
    }
    if (keyLength != 16 && keyLength != 24 && keyLength != 32) {
        return false;
    }
    AesContext next;
    next.keyWords = static_cast<std::int32_t>(keyLength / 4);
    next.rounds = next.keyWords + 6;
    next.mode = mode;

    const int nk = next.keyWords;
    // One four-word key per round plus the initial one: 44 words for a 16-byte key and 60 for a
    // 32-byte key, the size wiped below.
    const int total = 4 * (next.rounds + 1);
    std::uint32_t* w = next.encryptKeys;
    for (int i = 0; i < nk; ++i) {
        w[i] = Load(key + 4 * i);
    }
    std::uint8_t rcon = 1;
    for (int i = nk; i < total; ++i) {
        std::uint32_t temp = w[i - 1];
        // Every nk words the previous word is rotated, substituted and has rcon added to its low
        // byte, which is byte 0.
        if (i % nk == 0) {
            // RotWord moves byte 0 to the top: a right rotation of the little-endian word.
            temp = SubWord((temp >> 8) | (temp << 24)) ^ rcon;
            // rcon doubles in the field at each use: 1, 2, 4 up to 0x80, then 0x1b and 0x36.
            rcon = XTime(rcon);
        } else if (nk > 6 && i % nk == 4) {
            temp = SubWord(temp);
        }
        w[i] = w[i - nk] ^ temp;
    }

    std::uint32_t* d = next.decryptKeys;
    const int last = 4 * next.rounds;
    // The decryption schedule uses the encryption round keys in reverse order, so the first and
    // last keys swap places.
    for (int j = 0; j < 4; ++j) {
        d[j] = w[last + j];
        d[last + j] = w[j];
    }
    // The middle keys pass through InvMixColumn so that decryption can add them after the table
    // step, mirroring the encryption loop. The outer two keys need no mixing.
    for (int round = 1; round < next.rounds; ++round) {
        for (int j = 0; j < 4; ++j) {
            d[4 * round + j] = InvMixColumn(w[last - 4 * round + j]);
        }
    }

    context = next;
    Wipe(next.encryptKeys, 60);
    Wipe(next.decryptKeys, 60);
    return true;
}

bool AesEncrypt(const AesContext& context, std::uint8_t* block) {
    if (block == nullptr || !Usable(context)) {
        return false;
    }
    AesEncryptBlock(context, block);
    return true;
}

bool AesDecrypt(const AesContext& context, std::uint8_t* block) {
    if (block == nullptr || !Usable(context)) {
        return false;
    }
    AesDecryptBlock(context, block);
    return true;
}

}  // namespace mirel
