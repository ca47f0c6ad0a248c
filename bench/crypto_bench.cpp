// Throughput of the password cipher and the Base64 codec on 1 MB, with
// OpenSSL's AES-128-ECB as the yardstick.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/crypto/aes.h"
#include "common/crypto/base64.h"

namespace {

// 1 << 20 is 1,048,576 bytes, a whole number of 16-byte AES blocks, so the block loop in OwnAes
// and OpenSSL's update with padding off both cover every byte with no partial block left over.
constexpr std::size_t kMegabyte = 1 << 20;

// Both ciphers get this same 16-byte key, so each runs AES-128, and sizeof kKey passes 16 as the
// key length to AesSetKey.
const std::uint8_t kKey[16] = {3, 6, 1, 8, 5, 2, 7, 9, 4, 1, 3, 6, 2, 8, 5, 7};

// The fixed seed 42 makes every call return the same bytes for a given size, so each benchmark
// sees identical input from run to run; the cast keeps the low 8 bits of each 32-bit draw.
std::vector<std::uint8_t> RandomBytes(std::size_t size) {
    std::mt19937 random(42);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

// Works in place, so each iteration transforms the previous iteration's result; the byte count
// stays 1 MB either way.
void OwnAes(benchmark::State& state, bool encrypt) {
    std::vector<std::uint8_t> buffer = RandomBytes(kMegabyte);
    mirel::AesContext context;
    // A failed key set-up marks the benchmark as an error and returns before the timed loop, so no
    // throughput is reported for it.
    if (!mirel::AesSetKey(context, mirel::kAesModeEcb, sizeof kKey, kKey, nullptr)) {
        state.SkipWithError("AesSetKey failed");
        return;
    }
    for (auto _ : state) {
        // The offset steps by whole blocks; because 1 MB divides evenly, the last block ends
        // exactly at buffer.size().
        for (std::size_t offset = 0; offset < buffer.size(); offset += mirel::kAesBlockSize) {
            if (encrypt) {
                mirel::AesEncrypt(context, buffer.data() + offset);
            } else {
                mirel::AesDecrypt(context, buffer.data() + offset);
            }
        }
        // These two calls keep the compiler from dropping the in-place writes, whose result
        // nothing else reads.
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    // For example, 1000 iterations report 1,048,576,000 bytes, which the library turns into bytes
    // per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
}

// Writes into a separate output buffer, so every iteration starts from the same untouched input.
void OpenSslAes(benchmark::State& state, bool encrypt) {
    const std::vector<std::uint8_t> input = RandomBytes(kMegabyte);
    std::vector<std::uint8_t> output(kMegabyte);
    // The deleter frees the context on every return, the error paths included.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    // The bool converts to 1 or 0 to choose encryption or decryption; with padding off, each
    // update handles all 65,536 blocks and keeps nothing back for a final call.
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, kKey, nullptr, encrypt) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1) {
        state.SkipWithError("EVP set-up failed");
        return;
    }
    for (auto _ : state) {
        int written = 0;
        if (EVP_CipherUpdate(ctx.get(), output.data(), &written, input.data(),
                             static_cast<int>(input.size())) != 1) {
            // The first failed update ends the timed loop with an error.
            state.SkipWithError("EVP_CipherUpdate failed");
            break;
        }
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void BM_AesEncrypt(benchmark::State& state) {
    OwnAes(state, true);
}
void BM_AesDecrypt(benchmark::State& state) {
    OwnAes(state, false);
}
void BM_OpenSslAes128EcbEncrypt(benchmark::State& state) {
    OpenSslAes(state, true);
}
void BM_OpenSslAes128EcbDecrypt(benchmark::State& state) {
    OpenSslAes(state, false);
}

void BM_Base64Encode(benchmark::State& state) {
    const std::vector<std::uint8_t> input = RandomBytes(kMegabyte);
    std::string text;
    for (auto _ : state) {
        mirel::Base64Encode(input.data(), input.size(), text);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

// Decoding 1 MB of output, from clean text and from text broken into lines of
// 76 characters as document files may be.
void Base64Decode(benchmark::State& state, bool lines) {
    const std::vector<std::uint8_t> input = RandomBytes(kMegabyte);
    std::string text;
    mirel::Base64Encode(input.data(), input.size(), text);
    if (lines) {
        std::string broken;
        // std::string::append clamps the count at the end, so the last piece is shorter, and every
        // piece, the last one included, gets "\r\n".
        for (std::size_t i = 0; i < text.size(); i += 76) {
            broken.append(text, i, 76).append("\r\n");
        }
        text.swap(broken);
    }
    for (auto _ : state) {
        // A new vector is built on each iteration, so its allocation is part of the timed cost.
        std::vector<std::uint8_t> bytes = mirel::Base64Decode(text);
        benchmark::DoNotOptimize(bytes.data());
    }
    // Throughput is counted in decoded bytes, so both decode variants compare directly with the
    // encode figure.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void BM_Base64Decode(benchmark::State& state) {
    Base64Decode(state, false);
}
void BM_Base64DecodeWithLineBreaks(benchmark::State& state) {
    Base64Decode(state, true);
}

// The registration order puts each own-cipher run next to its OpenSSL counterpart in the output.
BENCHMARK(BM_AesEncrypt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenSslAes128EcbEncrypt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AesDecrypt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenSslAes128EcbDecrypt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Base64Encode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Base64Decode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Base64DecodeWithLineBreaks)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
