/*
 * Tests the AES routines three ways: known answers for each key size, refusal of bad input with
 * the context left as it was, and agreement with OpenSSL on random keys and blocks. Each test keys
 * a local context with AesSetKey, enciphers a block in place and compares the result as hex or
 * bytes, then checks decryption as well.
 */
#include "desk/app/crypto/aes.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "desk/app/crypto/hex.h"
#include "desk/app/crypto/tests/openssl_reference.h"

namespace {

using mirel::AesContext;
using mirel::test::FromHex;

// One vector as hex text, decoded with FromHex; the key's length selects the key size.
struct KnownAnswer {
    const char* key;
    const char* plain;
    const char* cipher;
};

// FIPS-197 appendix C (and the cipher example of appendix B).
const KnownAnswer kFips197[] = {
    {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
     "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
     "3925841d02dc09fbdc118597196a0b32"},
};

TEST(Aes, MatchesFips197KnownAnswers) {
    for (const auto& v : kFips197) {
        std::vector<std::uint8_t> key = FromHex(v.key);
        std::vector<std::uint8_t> block = FromHex(v.plain);
        AesContext context;
        ASSERT_TRUE(mirel::AesSetKey(context, mirel::kAesModeEcb, key.size(), key.data(), nullptr))
            << v.key;
        // The round count must be the key's word count plus six: 10, 12 or 14.
        EXPECT_EQ(context.rounds, static_cast<int>(key.size() / 4 + 6));

        ASSERT_TRUE(mirel::AesEncrypt(context, block.data()));
        EXPECT_EQ(mirel::BytesToHex(block.data(), block.size()), v.cipher) << v.key;
        // Deciphering the ciphertext just produced must return the plaintext, which ties the
        // decryption schedule to the encryption one.
        ASSERT_TRUE(mirel::AesDecrypt(context, block.data()));
        EXPECT_EQ(mirel::BytesToHex(block.data(), block.size()), v.plain) << v.key;
    }
}

TEST(Aes, RefusesBadKeysAndLeavesTheContextAsItWas) {
    const std::vector<std::uint8_t> key(32, 0x5a);
    const std::vector<std::uint8_t> original(16, 0x11);

    AesContext fresh;
    // Lengths next to and between the accepted 16, 24 and 32 bytes, plus zero and a double-length
    // key.
    for (std::size_t length : {0u, 1u, 15u, 17u, 20u, 23u, 31u, 33u, 64u}) {
        EXPECT_FALSE(mirel::AesSetKey(fresh, mirel::kAesModeEcb, length, key.data(), nullptr))
            << length;
    }
    EXPECT_FALSE(mirel::AesSetKey(fresh, mirel::kAesModeEcb, 16, nullptr, nullptr));
    // Mode 1 must be refused even with an IV supplied.
    EXPECT_FALSE(mirel::AesSetKey(fresh, 1, 16, key.data(), key.data()))
        << "chaining modes are not built; refusing them beats a context that cannot run";

    // A context without a key enciphers nothing and says so.
    std::vector<std::uint8_t> block = original;
    EXPECT_FALSE(mirel::AesEncrypt(fresh, block.data()));
    EXPECT_FALSE(mirel::AesDecrypt(fresh, block.data()));
    EXPECT_EQ(block, original);

    // A failed set keeps the key that was there.
    AesContext keyed;
    ASSERT_TRUE(mirel::AesSetKey(keyed, mirel::kAesModeEcb, 16, key.data(), nullptr));
    std::vector<std::uint8_t> expected = original;
    // The ciphertext under the first key is recorded before the failed set, so the later
    // comparison shows that key survived.
    ASSERT_TRUE(mirel::AesEncrypt(keyed, expected.data()));
    const std::vector<std::uint8_t> other(20, 0x33);
    // 20 bytes is not an accepted length, so this set must fail.
    EXPECT_FALSE(mirel::AesSetKey(keyed, mirel::kAesModeEcb, other.size(), other.data(), nullptr));
    block = original;
    ASSERT_TRUE(mirel::AesEncrypt(keyed, block.data()));
    EXPECT_EQ(block, expected);
}

// Random keys and blocks against OpenSSL, for every key size: catches faults
// in the key schedule and the tables that three fixed vectors could miss.
TEST(Aes, AgreesWithOpenSslOnRandomKeysAndBlocks) {
    // A fixed seed draws the same keys and blocks on every run, so any failure can be repeated.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    auto randomBytes = [&](std::size_t n) {
        std::vector<std::uint8_t> bytes(n);
        for (auto& b : bytes) {
            b = static_cast<std::uint8_t>(byte(random));
        }
        return bytes;
    };
    for (std::size_t keyLength : {16u, 24u, 32u}) {
        // 16-byte keys get more trials than the other two sizes.
        const int rounds = keyLength == 16 ? 300 : 50;
        for (int i = 0; i < rounds; ++i) {
            const std::vector<std::uint8_t> key = randomBytes(keyLength);
            const std::vector<std::uint8_t> plain = randomBytes(16);
            AesContext context;
            ASSERT_TRUE(
                mirel::AesSetKey(context, mirel::kAesModeEcb, key.size(), key.data(), nullptr));

            std::vector<std::uint8_t> block = plain;
            ASSERT_TRUE(mirel::AesEncrypt(context, block.data()));
            const std::vector<std::uint8_t> reference =
                mirel::test::OpenSslEcb(true, key, plain, false);
            ASSERT_EQ(block, reference) << "key " << mirel::BytesToHex(key.data(), key.size());

            std::vector<std::uint8_t> back = plain;
            ASSERT_TRUE(mirel::AesDecrypt(context, back.data()));
            // Decryption is checked against OpenSSL on the random plaintext treated as ciphertext,
            // not as a round trip, so AesDecrypt is tested on its own.
            ASSERT_EQ(back, mirel::test::OpenSslEcb(false, key, plain, false))
                << "key " << mirel::BytesToHex(key.data(), key.size());
        }
    }
}

}  // namespace
