#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "common/crypto/hex.h"

namespace mirel::test {

// AES in ECB mode through OpenSSL's EVP interface, the reference the cipher is
// checked against. `padded` chooses PKCS#7 padding; without it the input must
// be whole blocks. Fails the calling test (returns empty) when OpenSSL fails.
inline std::vector<std::uint8_t> OpenSslEcb(bool encrypt, const std::vector<std::uint8_t>& key,
                                            const std::vector<std::uint8_t>& input, bool padded) {
    const EVP_CIPHER* cipher = key.size() == 16   ? EVP_aes_128_ecb()
                               : key.size() == 24 ? EVP_aes_192_ecb()
                                                  : EVP_aes_256_ecb();
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    std::vector<std::uint8_t> out(input.size() + 16);
    int written = 0;
    int last = 0;
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), padded ? 1 : 0) != 1 ||
        EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(),
                         static_cast<int>(input.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
        return {};
    }
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

// The bytes of a hexadecimal text; empty when it is not one.
inline std::vector<std::uint8_t> FromHex(std::string_view hex) {
    std::vector<std::uint8_t> bytes(hex.size() / 2);
    if (!HexToBytes(hex, bytes.data(), bytes.size())) {
        bytes.clear();
    }
    return bytes;
}

}  // namespace mirel::test
