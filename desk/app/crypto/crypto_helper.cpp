/*
 * Pads a C string and enciphers it with AES in ECB under a 16-byte key read from a setting as hex,
 * keeping the padded plaintext and the ciphertext in the object. Encrypt resets all state first,
 * and again on any failure. The key, its text and the cipher context are zeroed as soon as they
 * are no longer needed, and Reset and the destructor zero both buffers.
 */
#include "desk/app/crypto/crypto_helper.h"

#include <cstring>
#include <string>
#include <string_view>

#include "platform/win/settings.h"

namespace mirel {

namespace {

constexpr std::size_t kPasswordKeyLength = 16;
// Shared with the service, which deciphers passwords with it; a deployment may
// override it through the setting.
constexpr char kPasswordKeySetting[] = "password_key";
constexpr char kDefaultPasswordKey[] = "03060108050207090401030602080507";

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

// Exactly 32 hexadecimal digits; anything else is refused rather than turned
// into some other key, since the service could not decipher with it.
bool ParseKey(std::string_view hex, std::uint8_t (&key)[kPasswordKeyLength]) {
    if (hex.size() != 2 * kPasswordKeyLength) {
        return false;
    }
    for (std::size_t i = 0; i < kPasswordKeyLength; ++i) {
        int high = HexValue(hex[2 * i]);
        int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        // Two digits make one byte, the first as the high half: "3F" gives 63.
        key[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return true;
}

void Wipe(void* data, std::size_t size) {
    volatile std::uint8_t* p = static_cast<volatile std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        p[i] = 0;
    }
}

void Wipe(std::vector<std::uint8_t>& buffer) {
    Wipe(buffer.data(), buffer.size());
    // The bytes are zeroed before clear(), which empties the vector but keeps its memory.
    buffer.clear();
}

}  // namespace

CryptoHelper::~CryptoHelper() {
    Reset();
}

void CryptoHelper::Reset() {
    padLength_ = 0;
    paddedLength_ = 0;
    Wipe(plain_);
    Wipe(cipher_);
    padBytes_.clear();
}

bool CryptoHelper::Pad(const char* text) {
    if (text == nullptr) {
        return false;
    }
    const std::size_t length = std::strlen(text);
    // The padding always runs from 1 to 16 bytes, each holding the pad length. A 3-character text
    // gets 13 bytes of 13 (16 in all), and a 16-character text gets a whole extra block of 16s.
    padLength_ = kAesBlockSize - length % kAesBlockSize;
    padBytes_.assign(padLength_, static_cast<std::uint8_t>(padLength_));
    paddedLength_ = length + padLength_;
    return true;
}

bool CryptoHelper::Encrypt(const char* text) {
    Reset();
    if (!Pad(text)) {
        return false;
    }
    std::uint8_t key[kPasswordKeyLength];
    std::string setting = GetSetting(kPasswordKeySetting, kDefaultPasswordKey);
    const bool keyOk = ParseKey(setting, key);
    Wipe(setting.data(), setting.size());
    AesContext context;
    const bool ready = keyOk && AesSetKey(context, mode_, kPasswordKeyLength, key, nullptr);
    Wipe(key, sizeof key);
    if (!ready) {
        Reset();
        return false;
    }

    const std::size_t length = paddedLength_ - padLength_;
    plain_.reserve(paddedLength_);
    plain_.assign(text, text + length);
    plain_.insert(plain_.end(), padBytes_.begin(), padBytes_.end());
    // A copy is enciphered so that plain_ keeps the padded plaintext. paddedLength_ is a multiple
    // of 16, so every block is whole.
    cipher_ = plain_;
    for (std::size_t offset = 0; offset < paddedLength_; offset += kAesBlockSize) {
        AesEncrypt(context, cipher_.data() + offset);
    }
    Wipe(context.encryptKeys, sizeof context.encryptKeys);
    Wipe(context.decryptKeys, sizeof context.decryptKeys);
    return true;
}

}  // namespace mirel
