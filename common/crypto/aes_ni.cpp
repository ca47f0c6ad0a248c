// AES blocks with the processor's AES instructions. The context's round keys
// are the FIPS-197 words stored little-endian, which in memory are the round
// key bytes in order, as the instructions take them; the decryption keys are
// already those of the equivalent inverse cipher (InvMixColumns applied), as
// AESDEC wants.
#include "common/crypto/aes_backend.h"
#include "common/crypto/secure_wipe.h"

#if defined(__x86_64__) || defined(__i386__)

#include <emmintrin.h>
#include <wmmintrin.h>

namespace mirel::aes_backend {

namespace {

constexpr int kMaxRounds = 14;
// Blocks in flight at once: the instructions take several cycles each, and
// independent blocks fill the gaps.
constexpr std::size_t kLanes = 8;

#define MIREL_AES_TARGET __attribute__((target("aes,sse2")))

MIREL_AES_TARGET void LoadRoundKeys(const std::uint32_t* words, int rounds, __m128i* keys) {
    for (int r = 0; r <= rounds; ++r) {
        keys[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 4 * r));
    }
}

template <bool kDecrypt>
MIREL_AES_TARGET inline __m128i Round(__m128i state, __m128i key) {
    return kDecrypt ? _mm_aesdec_si128(state, key) : _mm_aesenc_si128(state, key);
}

template <bool kDecrypt>
MIREL_AES_TARGET inline __m128i LastRound(__m128i state, __m128i key) {
    return kDecrypt ? _mm_aesdeclast_si128(state, key) : _mm_aesenclast_si128(state, key);
}

template <bool kDecrypt>
MIREL_AES_TARGET void RunBlocks(const AesContext& context, std::uint8_t* data, std::size_t blocks) {
    const int rounds = context.rounds;
    __m128i keys[kMaxRounds + 1];
    LoadRoundKeys(kDecrypt ? context.decryptKeys : context.encryptKeys, rounds, keys);
    auto* at = reinterpret_cast<__m128i*>(data);
    std::size_t i = 0;
    for (; i + kLanes <= blocks; i += kLanes) {
        __m128i s[kLanes];
        for (std::size_t j = 0; j < kLanes; ++j) {
            s[j] = _mm_xor_si128(_mm_loadu_si128(at + i + j), keys[0]);
        }
        for (int r = 1; r < rounds; ++r) {
            for (std::size_t j = 0; j < kLanes; ++j) {
                s[j] = Round<kDecrypt>(s[j], keys[r]);
            }
        }
        for (std::size_t j = 0; j < kLanes; ++j) {
            _mm_storeu_si128(at + i + j, LastRound<kDecrypt>(s[j], keys[rounds]));
        }
    }
    for (; i < blocks; ++i) {
        __m128i s = _mm_xor_si128(_mm_loadu_si128(at + i), keys[0]);
        for (int r = 1; r < rounds; ++r) {
            s = Round<kDecrypt>(s, keys[r]);
        }
        _mm_storeu_si128(at + i, LastRound<kDecrypt>(s, keys[rounds]));
    }
    // The round keys were copied to the stack; they go with the call.
    SecureWipe(keys, sizeof keys);
}

void EncryptBlocks(const AesContext& context, std::uint8_t* data, std::size_t blocks) {
    RunBlocks<false>(context, data, blocks);
}

void DecryptBlocks(const AesContext& context, std::uint8_t* data, std::size_t blocks) {
    RunBlocks<true>(context, data, blocks);
}

}  // namespace

const Backend* AesNi() {
    static const Backend kAesNi = {"AES-NI", EncryptBlocks, DecryptBlocks};
    static const bool available = [] {
        // Needed where this runs before the program's constructors have.
        __builtin_cpu_init();
        return __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse2");
    }();
    return available ? &kAesNi : nullptr;
}

}  // namespace mirel::aes_backend

#else

namespace mirel::aes_backend {

const Backend* AesNi() {
    return nullptr;
}

}  // namespace mirel::aes_backend

#endif
