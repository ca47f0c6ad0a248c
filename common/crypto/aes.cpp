/*
 * Implements AES block encryption and decryption in ECB for 16-, 24- and 32-byte keys. AesSetKey
 * expands the key into the context's forward round keys, then derives the
 * equivalent-inverse-cipher keys from them. The block functions check the context and pass whole
 * runs of blocks to the backend that Active() picks, either the AES-NI code or RunBlocksWithTables
 * here. The field arithmetic, the S-boxes and the round tables are computed at compile time, each
 * from the one before, so kField must come first, then kSBox, then the tables.
 */
#include "common/crypto/aes.h"

#include <array>

#include "common/crypto/aes_backend.h"
#include "common/crypto/secure_wipe.h"

namespace mirel {

namespace {

using Table = std::array<std::uint32_t, 256>;
using ByteTable = std::array<std::uint8_t, 256>;

// Arithmetic of GF(2^8) modulo x^8 + x^4 + x^3 + x + 1. Products go through
// log and antilog tables to the generator 3, so multiplying is two look-ups.
constexpr std::uint8_t XTime(std::uint8_t a) {
    // Multiplies by x, that is by 2: a shift that reduces by 0x1b when the top bit falls out. So
    // 0x57 gives 0xae, and 0x80 gives 0x1b.
    return static_cast<std::uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1b : 0x00));
}

struct Field {
    ByteTable log{};
    ByteTable antilog{};

    constexpr std::uint8_t Mul(std::uint8_t a, std::uint8_t b) const {
        if (a == 0 || b == 0) {
            return 0;
        }
        // Nonzero products add logarithms modulo 255, because 3^255 = 1. Zero has no logarithm, so
        // it is handled first. Since log[1] is 0, Mul(1, b) is antilog[log[b]], which is b.
        return antilog[(log[a] + log[b]) % 255];
    }
    constexpr std::uint8_t Inverse(std::uint8_t a) const {
        // The inverse of 3^k is 3^(255-k). The % 255 maps k = 0 (a = 1) to index 0, so Inverse(1)
        // is 1. Zero maps to zero, which the S-box construction relies on.
        return a == 0 ? 0 : antilog[(255 - log[a]) % 255];
    }
};

constexpr Field MakeField() {
    Field f;
    std::uint8_t x = 1;
    // Powers of 3 reach all 255 nonzero elements, so each of them gets exactly one logarithm.
    // log[0] stays 0 and is never read, because Mul and Inverse test for zero first.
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
        std::uint8_t b = kField.Inverse(static_cast<std::uint8_t>(x));
        // The S-box is the field inverse followed by the FIPS-197 affine map: the byte XORed with
        // its rotations by 1 to 4, then with 0x63. So x = 0 gives 0x63, and x = 1 gives 0x1f ^
        // 0x63 = 0x7c.
        s[x] = static_cast<std::uint8_t>(b ^ RotateByte(b, 1) ^ RotateByte(b, 2) ^
                                         RotateByte(b, 3) ^ RotateByte(b, 4) ^ 0x63);
    }
    return s;
}

constexpr ByteTable kSBox = MakeSBox();

constexpr ByteTable MakeInverseSBox() {
    ByteTable s{};
    for (int x = 0; x < 256; ++x) {
        // kSBox is a permutation, so each entry of the inverse table is written exactly once.
        s[kSBox[x]] = static_cast<std::uint8_t>(x);
    }
    return s;
}

constexpr ByteTable kInverseSBox = MakeInverseSBox();

constexpr std::uint32_t Word(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    // b0 is the lowest byte, so Load of the bytes {1, 2, 3, 4} gives 0x04030201.
    return std::uint32_t{b0} | (std::uint32_t{b1} << 8) | (std::uint32_t{b2} << 16) |
           (std::uint32_t{b3} << 24);
}

constexpr std::uint32_t RotateLeft(std::uint32_t w, int n) {
    // n == 0 returns w as it is, because w >> 32 is undefined for a 32-bit word; the row-0 tables
    // take this path.
    return n == 0 ? w : (w << n) | (w >> (32 - n));
}

// State words hold one column each, row 0 in the lowest byte (the block's bytes
// in little-endian order). Table r gives SubBytes and MixColumns of a byte
// that ShiftRows brings from row r, as the column it contributes.
constexpr Table MakeEncryptTable(int row) {
    Table t{};
    for (int x = 0; x < 256; ++x) {
        std::uint8_t s = kSBox[x];
        // Word(2s, s, s, 3s) is what a row-0 byte adds to rows 0 to 3 of its column under
        // MixColumns. Rotating by 8 * row moves these coefficients down, so row 1 gives (3s, 2s,
        // s, s).
        t[x] = RotateLeft(Word(kField.Mul(2, s), s, s, kField.Mul(3, s)), 8 * row);
    }
    return t;
}

// The same for the inverse round: InvSubBytes, then InvMixColumns.
constexpr Table MakeDecryptTable(int row) {
    Table t{};
    for (int x = 0; x < 256; ++x) {
        std::uint8_t s = kInverseSBox[x];
        // 14, 9, 13 and 11 are the first column of the InvMixColumns matrix, rotated per row as in
        // MakeEncryptTable.
        t[x] = RotateLeft(
            Word(kField.Mul(14, s), kField.Mul(9, s), kField.Mul(13, s), kField.Mul(11, s)),
            8 * row);
    }
    return t;
}

constexpr std::array<Table, 4> kEncryptTables = {MakeEncryptTable(0), MakeEncryptTable(1),
                                                 MakeEncryptTable(2), MakeEncryptTable(3)};
constexpr std::array<Table, 4> kDecryptTables = {MakeDecryptTable(0), MakeDecryptTable(1),
                                                 MakeDecryptTable(2), MakeDecryptTable(3)};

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

// Applies InvMixColumns to one column word. AesSetKey uses it on round keys to build those of the
// equivalent inverse cipher.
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

bool Usable(const AesContext& c) {
    // A default context has keyWords 0 and fails here. So does a context whose rounds do not match
    // its key size, which keeps the loops inside the 60-word key arrays.
    return (c.keyWords == 4 || c.keyWords == 6 || c.keyWords == 8) && c.rounds == c.keyWords + 6 &&
           c.mode == kAesModeEcb;
}

// Blocks through the cipher (forward) or the equivalent inverse cipher.
// Column i of a round takes row r from column i + r (ShiftRows) forward, and
// from column i - r (InvShiftRows) inverse, that is i + 3r modulo 4.
template <bool kInverse>
void RunBlocksWithTables(const AesContext& c, std::uint8_t* data, std::size_t blocks) {
    // For the inverse, column 0 takes row 1 from column 3, row 2 from column 2 and row 3 from
    // column 1.
    constexpr int kStep = kInverse ? 3 : 1;
    const std::array<Table, 4>& tables = kInverse ? kDecryptTables : kEncryptTables;
    const ByteTable& box = kInverse ? kInverseSBox : kSBox;
    std::uint32_t s[4], t[4];
    for (std::uint8_t* block = data; block != data + kAesBlockSize * blocks;
         block += kAesBlockSize) {
        // The round keys restart for every block, so each block is enciphered independently; zero
        // blocks runs no loop body.
        const std::uint32_t* rk = kInverse ? c.decryptKeys : c.encryptKeys;
        for (int i = 0; i < 4; ++i) {
            s[i] = Load(block + 4 * i) ^ rk[i];
        }
        // Every round but the last uses the combined tables; with 10 rounds that is rounds 1 to 9,
        // using key words 4 to 39.
        for (int round = 1; round < c.rounds; ++round) {
            rk += 4;
            for (int i = 0; i < 4; ++i) {
                t[i] = tables[0][B0(s[i])] ^ tables[1][B1(s[(i + kStep) % 4])] ^
                       tables[2][B2(s[(i + 2 * kStep) % 4])] ^
                       tables[3][B3(s[(i + 3 * kStep) % 4])] ^ rk[i];
            }
            // The new words are built in t and copied afterwards, because each s word feeds all
            // four output columns of the round.
            for (int i = 0; i < 4; ++i) {
                s[i] = t[i];
            }
        }
        rk += 4;
        for (int i = 0; i < 4; ++i) {
            // The last round has no (Inv)MixColumns, so it only substitutes through the plain
            // S-box and adds the final round key (words 40 to 43 for AES-128).
            t[i] = Word(box[B0(s[i])], box[B1(s[(i + kStep) % 4])], box[B2(s[(i + 2 * kStep) % 4])],
                        box[B3(s[(i + 3 * kStep) % 4])]) ^
                   rk[i];
            Store(t[i], block + 4 * i);
        }
    }
    // The working words hold key-dependent state.
    SecureWipe(s, sizeof s);
    SecureWipe(t, sizeof t);
}

}  // namespace

bool AesSetKey(AesContext& context, int mode, std::size_t keyLength, const std::uint8_t* key,
               const std::uint8_t* iv) {
    (void)iv;  // ECB has no feedback register to seed
    // Every refusal returns before anything is written, so the context keeps its previous key.
    if (key == nullptr || mode != kAesModeEcb) {
        return false;
    }
    if (keyLength != 16 && keyLength != 24 && keyLength != 32) {
        return false;
    }
    AesContext next;
    // 16, 24 or 32 bytes give 4, 6 or 8 words and 10, 12 or 14 rounds. total is then 44, 52 or 60
    // words, within the 60-word arrays.
    next.keyWords = static_cast<std::int32_t>(keyLength / 4);
    next.rounds = next.keyWords + 6;
    next.mode = mode;

    const int nk = next.keyWords;
    const int total = 4 * (next.rounds + 1);
    std::uint32_t* w = next.encryptKeys;
    for (int i = 0; i < nk; ++i) {
        w[i] = Load(key + 4 * i);
    }
    // rcon is doubled in the field after each use: 1, 2, 4 up to 0x80, then 0x1b and 0x36 for the
    // tenth use of AES-128. It lands in the low byte, which holds the word's first key byte.
    std::uint8_t rcon = 1;
    for (int i = nk; i < total; ++i) {
        std::uint32_t temp = w[i - 1];
        if (i % nk == 0) {
            // RotWord moves byte 0 to the top: a right rotation of the little-endian word.
            temp = SubWord((temp >> 8) | (temp << 24)) ^ rcon;
            rcon = XTime(rcon);
        } else if (nk > 6 && i % nk == 4) {
            temp = SubWord(temp);
        }
        w[i] = w[i - nk] ^ temp;
    }

    std::uint32_t* d = next.decryptKeys;
    const int last = 4 * next.rounds;
    // The first and last round keys are swapped unchanged: for AES-128, last is 40, so d[0..3] =
    // w[40..43] and d[40..43] = w[0..3].
    for (int j = 0; j < 4; ++j) {
        d[j] = w[last + j];
        d[last + j] = w[j];
    }
    for (int round = 1; round < next.rounds; ++round) {
        for (int j = 0; j < 4; ++j) {
            // The inner keys go in reverse order with InvMixColumns applied: decryption round 1
            // uses InvMixColumn of w[36..39], the key of encryption round 9.
            d[4 * round + j] = InvMixColumn(w[last - 4 * round + j]);
        }
    }

    context = next;
    SecureWipe(&next, sizeof next);
    return true;
}

bool AesEncrypt(const AesContext& context, std::uint8_t* block) {
    return AesEncryptBlocks(context, block, 1);
}

bool AesDecrypt(const AesContext& context, std::uint8_t* block) {
    return AesDecryptBlocks(context, block, 1);
}

bool AesEncryptBlocks(const AesContext& context, std::uint8_t* data, std::size_t blocks) {
    if (data == nullptr || !Usable(context)) {
        return false;
    }
    // The checks come before the backend runs, so a false return leaves the data untouched.
    aes_backend::Active().encrypt(context, data, blocks);
    return true;
}

bool AesDecryptBlocks(const AesContext& context, std::uint8_t* data, std::size_t blocks) {
    if (data == nullptr || !Usable(context)) {
        return false;
    }
    aes_backend::Active().decrypt(context, data, blocks);
    return true;
}

namespace aes_backend {

const Backend& Tables() {
    static const Backend kTables = {"tables", RunBlocksWithTables<false>,
                                    RunBlocksWithTables<true>};
    return kTables;
}

const Backend& Active() {
    // Chosen once: the processor does not change under the program.
    static const Backend& active = AesNi() ? *AesNi() : Tables();
    return active;
}

}  // namespace aes_backend

}  // namespace mirel
