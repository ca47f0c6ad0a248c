#pragma once

// Inside the cipher: the two codes that run AES blocks once a context holds
// its round keys. The table code runs everywhere; the AES-NI code only where
// the processor has those instructions, and AesEncrypt and friends choose it
// there. Both give the same results. Not for users of the library: tests and
// benchmarks reach each code through here.

#include <cstddef>
#include <cstdint>

#include "common/crypto/aes.h"

namespace mirel::aes_backend {

// Enciphers or deciphers `blocks` 16-byte blocks in place, each on its own,
// with the context's round keys. The context must hold a key.
using BlocksFunction = void (*)(const AesContext& context, std::uint8_t* data, std::size_t blocks);

struct Backend {
    const char* name;
    BlocksFunction encrypt;
    BlocksFunction decrypt;
};

// The table code (FIPS-197 round tables).
const Backend& Tables();
// The AES-NI code; null where the processor lacks the instructions (or the
// build targets another processor family).
const Backend* AesNi();
// What the cipher's functions run: AesNi() where there is one, else Tables().
const Backend& Active();

}  // namespace mirel::aes_backend
