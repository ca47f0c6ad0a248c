/*
 * Tests CryptoHelper's PKCS#7 padding and AES-128-ECB encipherment against OpenSSL, the key it
 * reads from the MIREL_PASSWORD_KEY setting, and the hex and wipe functions. Each helper test sets
 * or clears that setting itself, since a test that sets it leaves it set in the process for the
 * tests after it.
 */
#include "common/crypto/crypto_helper.h"
#include "common/crypto/secure_wipe.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/crypto/hex.h"
#include "common/crypto/tests/openssl_reference.h"

namespace {

using mirel::CryptoHelper;
using mirel::test::FromHex;

// The key the helper is expected to use when the setting is absent; the tests compare against
// OpenSSL under it.
const std::vector<std::uint8_t> kDefaultKey = FromHex("03060108050207090401030602080507");

// Only the first PaddedLength bytes of the cipher buffer are shown, two lowercase digits each.
std::string CipherHex(const CryptoHelper& helper) {
    return mirel::BytesToHex(helper.CipherBuffer().data(), helper.PaddedLength());
}

// Padding and cipher text for texts around the block size, checked against
// OpenSSL's AES-128-ECB with PKCS#7 padding under the default key.
TEST(CryptoHelper, PadsToWholeBlocksAndEnciphersLikeOpenSsl) {
    unsetenv("MIREL_PASSWORD_KEY");
    struct Case {
        std::string text;
        std::size_t pad;
    };
    // The pad is 16 minus the length modulo 16 and never zero: 5 characters get 11, 100 characters
    // get 12 (100 = 6 * 16 + 4), and 16 characters get a whole block of 16.
    const Case cases[] = {
        {"", 16},
        {"12345", 11},
        {std::string(15, 'x'), 1},
        {"abcdefghijklmnop", 16},
        {std::string(17, 'y'), 15},
        {std::string(100, 'z'), 12},
    };
    for (const auto& c : cases) {
        CryptoHelper helper;
        ASSERT_TRUE(helper.Encrypt(c.text.c_str())) << c.text;
        EXPECT_EQ(helper.PadLength(), c.pad) << c.text;
        EXPECT_EQ(helper.PaddedLength(), c.text.size() + c.pad) << c.text;
        EXPECT_EQ(helper.PadBytes(), std::vector<std::uint8_t>(c.pad, c.pad)) << c.text;
        ASSERT_EQ(helper.CipherBuffer().size(), helper.PaddedLength());

        std::vector<std::uint8_t> plain(c.text.begin(), c.text.end());
        plain.insert(plain.end(), c.pad, static_cast<std::uint8_t>(c.pad));
        EXPECT_EQ(helper.PlainBuffer(), plain) << c.text;
        const std::vector<std::uint8_t> textBytes(c.text.begin(), c.text.end());
        // OpenSSL pads the bare text itself, so this also checks the padding the helper hands to
        // the cipher.
        EXPECT_EQ(helper.CipherBuffer(),
                  mirel::test::OpenSslEcb(true, kDefaultKey, textBytes, true))
            << c.text;
        EXPECT_EQ(CipherHex(helper).size(), 2 * helper.PaddedLength());
    }
}

TEST(CryptoHelper, PasswordTextUnderTheDefaultKey) {
    unsetenv("MIREL_PASSWORD_KEY");
    CryptoHelper five;
    ASSERT_TRUE(five.Encrypt("hello"));
    // Fixed cipher texts pin the default key: a different key could still round-trip but would not
    // give these.
    EXPECT_EQ(CipherHex(five), "93128270e4ea2bdab82d972d84b2f6ca");

    CryptoHelper empty;
    ASSERT_TRUE(empty.Encrypt(""));
    EXPECT_EQ(CipherHex(empty), "14844058a8c4178b1222cdd75676b96c");

    // Sixteen characters: the second block is pure padding and deciphers to
    // sixteen bytes of 16.
    CryptoHelper sixteen;
    ASSERT_TRUE(sixteen.Encrypt("0123456789abcdef"));
    ASSERT_EQ(CipherHex(sixteen).size(), 64u);
    mirel::AesContext context;
    ASSERT_TRUE(mirel::AesSetKey(context, mirel::kAesModeEcb, 16, kDefaultKey.data(), nullptr));
    std::vector<std::uint8_t> last(sixteen.CipherBuffer().begin() + 16,
                                   sixteen.CipherBuffer().end());
    // Deciphering the last block alone, with the cipher's own functions and not the helper, shows
    // each block was enciphered on its own under the default key.
    ASSERT_TRUE(mirel::AesDecrypt(context, last.data()));
    EXPECT_EQ(last, std::vector<std::uint8_t>(16, 16));
}

TEST(CryptoHelper, EqualPlainBlocksGiveEqualCipherBlocks) {
    unsetenv("MIREL_PASSWORD_KEY");
    CryptoHelper helper;
    // Thirty-two characters make two equal blocks, and ECB enciphers each block alone, so they
    // give equal cipher blocks; the third block is all padding and differs.
    ASSERT_TRUE(helper.Encrypt("Same block here!Same block here!"));
    const auto& cipher = helper.CipherBuffer();
    ASSERT_EQ(cipher.size(), 48u);
    EXPECT_TRUE(std::equal(cipher.begin(), cipher.begin() + 16, cipher.begin() + 16));
    EXPECT_FALSE(std::equal(cipher.begin(), cipher.begin() + 16, cipher.begin() + 32));
}

TEST(CryptoHelper, KeyComesFromTheSetting) {
    // Upper-case digits are accepted, and the cipher then matches OpenSSL under the same bytes.
    setenv("MIREL_PASSWORD_KEY", "00112233445566778899AABBCCDDEEFF", 1);
    CryptoHelper helper;
    ASSERT_TRUE(helper.Encrypt("secret"));
    const std::vector<std::uint8_t> key = FromHex("00112233445566778899aabbccddeeff");
    EXPECT_EQ(helper.CipherBuffer(),
              mirel::test::OpenSslEcb(true, key, {'s', 'e', 'c', 'r', 'e', 't'}, true));
}

// A malformed key must never turn into some other key: the service could not
// decipher the password, and the user would only see a failed sign-in.
TEST(CryptoHelper, MalformedKeySettingFails) {
    // Thirty-one and thirty-three digits, a non-hex digit, a leading and an inner blank, and plain
    // words: each must fail with nothing padded or enciphered.
    for (const char* bad : {"0306010805020709040103060208050", "030601080502070904010306020805070",
                            "0306010805020709040103060208050g", " 3060108050207090401030602080507",
                            "0306010805020709 401030602080507", "not a key at all"}) {
        setenv("MIREL_PASSWORD_KEY", bad, 1);
        CryptoHelper helper;
        EXPECT_FALSE(helper.Encrypt("password")) << bad;
        EXPECT_EQ(helper.PaddedLength(), 0u) << bad;
        EXPECT_TRUE(helper.CipherBuffer().empty()) << bad;
        EXPECT_TRUE(helper.PlainBuffer().empty()) << bad;
    }
}

TEST(CryptoHelper, RefusesNullTextAndUnbuiltModes) {
    unsetenv("MIREL_PASSWORD_KEY");
    CryptoHelper helper;
    EXPECT_FALSE(helper.Pad(nullptr));
    EXPECT_FALSE(helper.Encrypt(nullptr));
    // Mode 1 is one AesSetKey refuses, so the helper must fail instead of enciphering some other
    // way.
    CryptoHelper cbc(1);
    EXPECT_FALSE(cbc.Encrypt("password"));
    EXPECT_TRUE(cbc.CipherBuffer().empty());
}

TEST(Hex, LowercaseTwoDigitsPerByte) {
    const std::uint8_t bytes[] = {0, 10, 255};
    EXPECT_EQ(mirel::BytesToHex(bytes, 3), "000aff");
    EXPECT_EQ(mirel::BytesToHex(bytes, 0), "");
    EXPECT_EQ(mirel::BytesToHex(nullptr, 5), "");
}

// Keys are read from settings with HexToBytes: exactly the digits of the
// length asked for, or nothing written at all.
TEST(Hex, ReadsExactlyTheDigitsOfTheLengthOrNothing) {
    std::uint8_t out[3] = {0x11, 0x22, 0x33};
    ASSERT_TRUE(mirel::HexToBytes("00aFff", out, 3));
    EXPECT_EQ(mirel::BytesToHex(out, 3), "00afff");
    for (const char* bad :
         {"", "00af", "00afff00", "00aff", "00aff ", " 0aff0", "00afgf", "+0afff", "0x00af"}) {
        std::uint8_t kept[3] = {0x11, 0x22, 0x33};
        EXPECT_FALSE(mirel::HexToBytes(bad, kept, 3)) << bad;
        EXPECT_EQ(mirel::BytesToHex(kept, 3), "112233") << bad;
    }
    // A null output fails even for valid digits, while zero bytes from an empty text succeed.
    EXPECT_FALSE(mirel::HexToBytes("00", nullptr, 1));
    EXPECT_TRUE(mirel::HexToBytes("", out, 0));
}

// A text is wiped over its whole buffer, also the part it gave up when it
// shrank, and left empty; on every way out of a ScopedWipe's scope.
TEST(SecureWipe, TextsLoseTheirWholeBuffer) {
    std::string text(64, 'k');
    // Shrinking keeps the 64-byte buffer, so the wipe must also clear the 60 bytes past the new
    // end.
    text.resize(4);
    const char* buffer = text.data();
    mirel::SecureWipe(text);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(text.data(), buffer) << "wiped in place";
    EXPECT_EQ(std::string(buffer, 64), std::string(64, '\0'));

    std::wstring wide(40, L'k');
    mirel::SecureWipe(wide);
    EXPECT_TRUE(wide.empty());

    std::string body;
    auto send = [&body](bool fail) {
        body = std::string(48, 's');
        // The template argument is deduced from the text; the wipe runs when the lambda returns,
        // whichever result it gives.
        const mirel::ScopedWipe wipe(body);
        return !fail;
    };
    for (bool fail : {false, true}) {
        send(fail);
        EXPECT_TRUE(body.empty()) << fail;
    }
}

}  // namespace
