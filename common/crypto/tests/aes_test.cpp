#include "common/crypto/aes.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/crypto/aes_backend.h"
#include "common/crypto/hex.h"
#include "common/crypto/tests/openssl_reference.h"

namespace {

using mirel::AesContext;
using mirel::test::FromHex;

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
        EXPECT_EQ(context.rounds, static_cast<int>(key.size() / 4 + 6));

        ASSERT_TRUE(mirel::AesEncrypt(context, block.data()));
        EXPECT_EQ(mirel::BytesToHex(block.data(), block.size()), v.cipher) << v.key;
        ASSERT_TRUE(mirel::AesDecrypt(context, block.data()));
        EXPECT_EQ(mirel::BytesToHex(block.data(), block.size()), v.plain) << v.key;
    }
}

TEST(Aes, RefusesBadKeysAndLeavesTheContextAsItWas) {
    const std::vector<std::uint8_t> key(32, 0x5a);
    const std::vector<std::uint8_t> original(16, 0x11);

    AesContext fresh;
    for (std::size_t length : {0u, 1u, 15u, 17u, 20u, 23u, 31u, 33u, 64u}) {
        EXPECT_FALSE(mirel::AesSetKey(fresh, mirel::kAesModeEcb, length, key.data(), nullptr))
            << length;
    }
    EXPECT_FALSE(mirel::AesSetKey(fresh, mirel::kAesModeEcb, 16, nullptr, nullptr));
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
    ASSERT_TRUE(mirel::AesEncrypt(keyed, expected.data()));
    const std::vector<std::uint8_t> other(20, 0x33);
    EXPECT_FALSE(mirel::AesSetKey(keyed, mirel::kAesModeEcb, other.size(), other.data(), nullptr));
    block = original;
    ASSERT_TRUE(mirel::AesEncrypt(keyed, block.data()));
    EXPECT_EQ(block, expected);
}

std::vector<std::uint8_t> RandomBytes(std::mt19937& random, std::size_t n) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> bytes(n);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(byte(random));
    }
    return bytes;
}

// The codes that can run here: the tables always, AES-NI where the
// processor has it.
std::vector<const mirel::aes_backend::Backend*> Backends() {
    std::vector<const mirel::aes_backend::Backend*> backends = {&mirel::aes_backend::Tables()};
    if (const mirel::aes_backend::Backend* ni = mirel::aes_backend::AesNi()) {
        backends.push_back(ni);
    }
    return backends;
}

// Random keys and runs of blocks against OpenSSL, for every key size and each
// code: catches faults in the key schedule, the tables, the AES-NI rounds and
// in how runs of blocks are split (a run of up to 40 blocks crosses the
// AES-NI code's groups of eight and its remainder).
TEST(Aes, EachCodeAgreesWithOpenSslOnRandomKeysAndRuns) {
    std::mt19937 random(20240611);
    for (const mirel::aes_backend::Backend* backend : Backends()) {
        SCOPED_TRACE(backend->name);
        for (std::size_t keyLength : {16u, 24u, 32u}) {
            for (int i = 0; i < 60; ++i) {
                const std::vector<std::uint8_t> key = RandomBytes(random, keyLength);
                const std::size_t blocks = static_cast<std::size_t>(i % 41);
                const std::vector<std::uint8_t> plain = RandomBytes(random, 16 * blocks);
                AesContext context;
                ASSERT_TRUE(
                    mirel::AesSetKey(context, mirel::kAesModeEcb, key.size(), key.data(), nullptr));

                std::vector<std::uint8_t> data = plain;
                backend->encrypt(context, data.data(), blocks);
                ASSERT_EQ(data, mirel::test::OpenSslEcb(true, key, plain, false))
                    << "key " << mirel::BytesToHex(key.data(), key.size()) << ", " << blocks;
                data = plain;
                backend->decrypt(context, data.data(), blocks);
                ASSERT_EQ(data, mirel::test::OpenSslEcb(false, key, plain, false))
                    << "key " << mirel::BytesToHex(key.data(), key.size()) << ", " << blocks;
            }
        }
    }
}

// The cipher's own functions run the fastest code there is, block by block
// or in runs, with the same results.
TEST(Aes, TheFunctionsRunTheFastestCodeWithTheSameResults) {
    if (mirel::aes_backend::AesNi()) {
        EXPECT_EQ(&mirel::aes_backend::Active(), mirel::aes_backend::AesNi());
    } else {
        EXPECT_EQ(&mirel::aes_backend::Active(), &mirel::aes_backend::Tables());
    }
    std::mt19937 random(7);
    const std::vector<std::uint8_t> key = RandomBytes(random, 16);
    const std::vector<std::uint8_t> plain = RandomBytes(random, 16 * 19);
    AesContext context;
    ASSERT_TRUE(mirel::AesSetKey(context, mirel::kAesModeEcb, key.size(), key.data(), nullptr));
    const std::vector<std::uint8_t> reference = mirel::test::OpenSslEcb(true, key, plain, false);

    std::vector<std::uint8_t> byBlock = plain;
    for (std::size_t offset = 0; offset < byBlock.size(); offset += 16) {
        ASSERT_TRUE(mirel::AesEncrypt(context, byBlock.data() + offset));
    }
    EXPECT_EQ(byBlock, reference);
    std::vector<std::uint8_t> inRuns = plain;
    ASSERT_TRUE(mirel::AesEncryptBlocks(context, inRuns.data(), 19));
    EXPECT_EQ(inRuns, reference);
    ASSERT_TRUE(mirel::AesDecryptBlocks(context, inRuns.data(), 19));
    EXPECT_EQ(inRuns, plain);

    // Runs refuse what single blocks refuse, and leave the data alone.
    AesContext empty;
    EXPECT_FALSE(mirel::AesEncryptBlocks(empty, inRuns.data(), 19));
    EXPECT_FALSE(mirel::AesDecryptBlocks(empty, inRuns.data(), 19));
    EXPECT_EQ(inRuns, plain);
    EXPECT_FALSE(mirel::AesDecryptBlocks(context, nullptr, 1));
}

}  // namespace
