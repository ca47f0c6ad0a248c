/*
 * Checks the Base64 coder against the RFC 4648 vectors and round trips of every length, and pins
 * down how decoding treats characters outside the alphabet, a zero byte, padding and incomplete
 * groups. Every decode goes through Decode, so the copying and the in-place decoder are held to
 * the same bytes each time.
 */
#include "common/crypto/base64.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Decodes the text into a new buffer and over itself; both must agree.
std::vector<std::uint8_t> Decode(const std::string& text) {
    const std::vector<std::uint8_t> decoded = mirel::Base64Decode(text);
    std::string buffer = text;
    // The in-place decoder returns the length it wrote; resizing to it drops the encoded
    // characters still left behind in the buffer.
    buffer.resize(mirel::Base64DecodeInPlace(buffer.data(), buffer.size()));
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.end()), decoded) << text;
    return decoded;
}

std::string Encode(const std::vector<std::uint8_t>& bytes) {
    // Starting from other text checks that Base64Encode replaces what the output held rather than
    // appending to it.
    std::string out = "previous content";
    mirel::Base64Encode(bytes.data(), bytes.size(), out);
    return out;
}

TEST(Base64, Rfc4648Vectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(Encode(Bytes(plain)), encoded) << plain;
        EXPECT_EQ(Decode(encoded), Bytes(plain)) << encoded;
    }
    const std::vector<std::uint8_t> high = {0xfb, 0xff, 0xbf};
    EXPECT_EQ(Encode(high), "+/+/");
    EXPECT_EQ(Decode("+/+/"), high);
}

TEST(Base64, RoundTripsEveryLengthAndByteValue) {
    std::mt19937 random(7);
    std::vector<std::uint8_t> bytes;
    for (int length = 0; length < 300; ++length) {
        const std::string text = Encode(bytes);
        // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8,
        // as "Zm9vYg==" shows.
        ASSERT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
        ASSERT_EQ(text.find_first_of("\r\n"), std::string::npos);
        ASSERT_EQ(Decode(text), bytes) << length;
        // The first 256 lengths add each byte value once, in order; the later ones add random
        // bytes.
        bytes.push_back(length < 256 ? static_cast<std::uint8_t>(length)
                                     : static_cast<std::uint8_t>(random()));
    }
}

TEST(Base64, DecodeSkipsEverythingOutsideTheAlphabet) {
    const std::vector<std::uint8_t> expected = Bytes("Many hands make light work.");
    const std::string clean = "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu";
    ASSERT_EQ(Decode(clean), expected);

    // Line breaks, blanks, bytes above 0x7f and the characters '-', '_' and '!' are all passed
    // over.
    const std::string noisy[] = {
        "TWFueSBo\r\nYW5kcyBt\r\nYWtlIGxp\r\nZ2h0IHdv\r\ncmsu\r\n",
        " T W F u eSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu\t\t",
        "\x80TWFueSBoYW\xff\xfe"
        "5kcyBtYWtlIG-xpZ2h0_IHdvcmsu!",
        "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu" + std::string(1, '\0') + "QUJD",
    };
    for (const auto& text : noisy) {
        EXPECT_EQ(Decode(text), expected) << text;
    }
    // A zero byte ends the text: here nothing comes before it, and in the last noisy case the
    // group after it is not decoded.
    EXPECT_TRUE(Decode(std::string("\0Zm9v", 5)).empty());
    EXPECT_TRUE(Decode("\r\n !?*\x80").empty());
}

TEST(Base64, PaddingAndIncompleteGroups) {
    const std::pair<std::string, std::string> cases[] = {
        {"Zm9vYg==", "foob"},
        {"Zm9vYmE=", "fooba"},
        // An incomplete last group is dropped.
        {"Zm9vY", "foo"},
        {"Zm9vYm", "foo"},
        {"Zm9vYmF", "foo"},
        {"Zm9vYg=", "foo"},
        // Padding counts per group, so joined texts decode piece by piece.
        {"Zg==Zm8=Zm9v", "ffofoo"},
        // Line breaks inside the padding do not matter.
        {"Zm9vYg=\n=", "foob"},
    };
    // Only a group of four characters counts, a '=' included, so "Zm9vYm" loses its last two and
    // "Zm9vYg=\n=" is whole once the line break is skipped.
    for (const auto& [text, plain] : cases) {
        EXPECT_EQ(Decode(text), Bytes(plain)) << text;
    }
    // A group of padding alone still yields its first byte, as every group does.
    EXPECT_EQ(Decode("===="), std::vector<std::uint8_t>{0});
}

}  // namespace
