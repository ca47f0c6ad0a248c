#pragma once

#include <cstddef>
#include <cstdint>

namespace mirel {

// Mode number of electronic codebook: every 16-byte block is enciphered on its
// own. It is the only mode this program uses, and the only one offered.
constexpr int kAesModeEcb = 0;
constexpr std::size_t kAesBlockSize = 16;

// Cipher context of AES (FIPS-197), prepared by AesSetKey. A default-made
// context holds no key: AesEncrypt and AesDecrypt refuse it.
struct AesContext {
    std::int32_t keyWords = 0;  // 4, 6 or 8 once a key is set; 0 before
    std::int32_t rounds = 0;    // keyWords + 6
    std::int32_t mode = kAesModeEcb;
    std::uint32_t encryptKeys[60] = {};  // key expansion, 4 * (rounds + 1) words used
    // Round keys of the equivalent inverse cipher: reverse order, InvMixColumns
    // applied to all but the first and the last.
    std::uint32_t decryptKeys[60] = {};
    std::uint8_t feedback[16] = {};  // chaining modes only; stays zero in ECB
};

// Prepares the context for a key of 16, 24 or 32 bytes. Any other length, a
// missing key or a mode other than ECB returns false and leaves the context as
// it was. `iv` is the initial feedback value of a chaining mode; ECB ignores it
// and may pass nullptr.
bool AesSetKey(AesContext& context, int mode, std::size_t keyLength, const std::uint8_t* key,
               const std::uint8_t* iv);

// Enciphers one 16-byte block in place. Returns false, leaving the block as it
// was, when the context holds no key.
bool AesEncrypt(const AesContext& context, std::uint8_t* block);

// Deciphers one 16-byte block in place. Returns false, leaving the block as it
// was, when the context holds no key.
bool AesDecrypt(const AesContext& context, std::uint8_t* block);

// The same for `blocks` consecutive 16-byte blocks, each on its own (ECB):
// the results of AesEncrypt or AesDecrypt block by block, faster on many.
// False, leaving the data as it was, when the context holds no key or the
// data is null.
bool AesEncryptBlocks(const AesContext& context, std::uint8_t* data, std::size_t blocks);
bool AesDecryptBlocks(const AesContext& context, std::uint8_t* data, std::size_t blocks);

}  // namespace mirel
