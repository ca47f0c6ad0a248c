/*
 * Pads a NUL-terminated text PKCS#7-style and encrypts it with AES-128 in ECB under a key read as
 * hex from a setting. The helper keeps the plain text, the pad bytes and the cipher text for the
 * caller to read. Encrypt calls Reset, then Pad, before building the key. Key copies and buffers
 * are wiped once they are no longer needed, and the destructor wipes the buffers.
 */
#include "common/crypto/crypto_helper.h"

#include <cstring>
#include <string>

#include "common/crypto/hex.h"
#include "common/crypto/secure_wipe.h"
#include "platform/win/settings.h"

namespace mirel {

namespace {

constexpr std::size_t kPasswordKeyLength = 16;
// Shared with the service, which deciphers passwords with it; a deployment may
// override it through the setting.
constexpr char kPasswordKeySetting[] = "password_key";
constexpr char kDefaultPasswordKey[] = "03060108050207090401030602080507";

// The bytes are overwritten before clear, because clear alone leaves them in the vector's storage.
void Wipe(std::vector<std::uint8_t>& buffer) {
    SecureWipe(buffer.data(), buffer.size());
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
    // A length of 5 gives 11 pad bytes of value 11, 16 bytes in all; a length of 16 gives a full
    // block of 16, 32 bytes in all.
    padLength_ = kAesBlockSize - length % kAesBlockSize;
    padBytes_.assign(padLength_, static_cast<std::uint8_t>(padLength_));
    paddedLength_ = length + padLength_;
    return true;
}

bool CryptoHelper::Encrypt(const char* text) {
    // Resets first, so no result of an earlier call survives a failure.
    Reset();
    if (!Pad(text)) {
        return false;
    }
    std::uint8_t key[kPasswordKeyLength];
    std::string setting = GetSetting(kPasswordKeySetting, kDefaultPasswordKey);
    // A malformed key must not become some other key: the service could not
    // decipher with it.
    const bool keyOk = HexToBytes(setting, key, sizeof key);
    SecureWipe(setting.data(), setting.size());
    AesContext context;
    // AesSetKey refuses any mode but ECB, so an unsupported mode_ fails here.
    const bool ready = keyOk && AesSetKey(context, mode_, kPasswordKeyLength, key, nullptr);
    SecureWipe(key, sizeof key);
    if (!ready) {
        Reset();
        return false;
    }

    const std::size_t length = paddedLength_ - padLength_;
    plain_.reserve(paddedLength_);
    plain_.assign(text, text + length);
    plain_.insert(plain_.end(), padBytes_.begin(), padBytes_.end());
    cipher_ = plain_;
    // The padded length is always a multiple of 16, so whole blocks cover the buffer.
    AesEncryptBlocks(context, cipher_.data(), paddedLength_ / kAesBlockSize);
    SecureWipe(&context, sizeof context);
    return true;
}

}  // namespace mirel
