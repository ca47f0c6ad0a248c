#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/crypto/aes.h"

namespace mirel {

// Encrypts a password for the service: PKCS#7 padding to 16-byte blocks, then
// AES-128 block by block in the helper's mode under the password key, which
// the service shares. The key is the setting "password_key" (32 hexadecimal
// digits).
//
// Callers make one on the stack, call Encrypt, read CipherBuffer() (of
// PaddedLength() bytes) and let it go. Nothing here logs the key, the text or
// the cipher text.
class CryptoHelper {
public:
    explicit CryptoHelper(int mode = kAesModeEcb) : mode_(mode) {}
    virtual ~CryptoHelper();

    CryptoHelper(const CryptoHelper&) = delete;
    CryptoHelper& operator=(const CryptoHelper&) = delete;

    // Chooses the padding for a NUL-terminated text: 16 - (length mod 16)
    // bytes of that value, a whole block when the length is a multiple of 16
    // (the empty text included). False only for a null text.
    bool Pad(const char* text);

    // Pads and encrypts a NUL-terminated text. False, with empty buffers and a
    // padded length of 0, for a null text, a mode this build cannot run, or a
    // password key setting that is not 32 hexadecimal digits.
    bool Encrypt(const char* text);

    int Mode() const { return mode_; }
    std::size_t PadLength() const { return padLength_; }
    std::size_t PaddedLength() const { return paddedLength_; }
    const std::vector<std::uint8_t>& PlainBuffer() const { return plain_; }
    const std::vector<std::uint8_t>& CipherBuffer() const { return cipher_; }
    const std::vector<std::uint8_t>& PadBytes() const { return padBytes_; }

private:
    void Reset();

    int mode_;
    std::size_t padLength_ = 0;
    std::size_t paddedLength_ = 0;
    std::vector<std::uint8_t> plain_;
    std::vector<std::uint8_t> cipher_;
    std::vector<std::uint8_t> padBytes_;
};

}  // namespace mirel
