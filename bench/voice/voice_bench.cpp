// The spoken-answer encoder's speed: 10 minutes of 22050 Hz mono sound
// through liblame_enc.so (loaded by name, called as the recorder calls it)
// and through libmp3lame directly with the same settings, in one run.
//
// Usage: voice_bench [minutes, default 10] [runs, default 3]
// Prints each path's best time as a multiple of real time and their ratio.

#include <dlfcn.h>
#include <lame/lame.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "platform/lame_enc/lame_enc.h"

namespace {

// Sample rate shared by the test sound and both encoders.
constexpr int kRate = 22050;
// Constant bitrate in kbps, set identically on both paths.
constexpr int kBitrate = 128;

using Clock = std::chrono::steady_clock;

// Speech-like test sound: a voice band of a few drifting partials with a
// syllable-rate envelope and some noise, so the encoder has real work.
std::vector<std::int16_t> MakeSound(double seconds) {
    // For 10 minutes, 600 s times 22050 gives 13,230,000 samples.
    const size_t count = static_cast<size_t>(seconds * kRate);
    std::vector<std::int16_t> pcm(count);
    // The fixed seed makes the sound identical in every run, so both encoders always get the same
    // input.
    std::mt19937 random(19);
    std::normal_distribution<double> noise(0.0, 300.0);
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / kRate;
        // Pitch sweeps between 140 and 220 Hz, at 0.7 cycles per second.
        const double pitch = 180 + 40 * std::sin(2 * M_PI * 0.7 * t);
        // The envelope swings between 0.1 and 1.0 four times a second.
        const double envelope = 0.55 + 0.45 * std::sin(2 * M_PI * 4.0 * t);
        double value = 0;
        // Six harmonics weighted 1/h sum to at most about 2.45, so the tone peaks near 7000 × 2.45
        // ≈ 17,150, leaving headroom for the noise.
        for (int harmonic = 1; harmonic <= 6; ++harmonic) {
            value += std::sin(2 * M_PI * pitch * harmonic * t) / harmonic;
        }
        value = 7000 * envelope * value + noise(random);
        // Clamps before the cast, because converting an out-of-range double to int16 is undefined
        // behaviour.
        pcm[i] = static_cast<std::int16_t>(std::fmax(-32768.0, std::fmin(32767.0, value)));
    }
    return pcm;
}

// The library handle and its four entry points, filled by Load and used by EncodeWithLayer.
struct LameEnc {
    void* module = nullptr;
    BEINITSTREAM init = nullptr;
    BEENCODECHUNK encode = nullptr;
    BEDEINITSTREAM deinit = nullptr;
    BECLOSESTREAM close = nullptr;

    bool Load() {
        // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here;
        // RTLD_LOCAL keeps the library's symbols out of the global namespace.
        module = dlopen(kLameEncLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            std::fprintf(stderr, "cannot load %s: %s\n", kLameEncLibraryName, dlerror());
            return false;
        }
        init = reinterpret_cast<BEINITSTREAM>(dlsym(module, "beInitStream"));
        encode = reinterpret_cast<BEENCODECHUNK>(dlsym(module, "beEncodeChunk"));
        deinit = reinterpret_cast<BEDEINITSTREAM>(dlsym(module, "beDeinitStream"));
        close = reinterpret_cast<BECLOSESTREAM>(dlsym(module, "beCloseStream"));
        // Load fails if any one of the four entry points is missing.
        return init && encode && deinit && close;
    }
};

// The recorder's configuration for mono sound.
BE_CONFIG RecorderConfig() {
    BE_CONFIG config;
    // Zeroing leaves every field not set below at 0.
    std::memset(&config, 0, sizeof(config));
    config.config = BE_CONFIG_LAME;
    BE_CONFIG_LAME_FIELDS& lame = config.format.lame;
    lame.structVersion = BE_CONFIG_LAME_VERSION;
    lame.structSize = sizeof(BE_CONFIG);
    lame.sampleRate = kRate;
    lame.mode = BE_MP3_MODE_MONO;
    lame.bitrate = kBitrate;
    lame.preset = 4;
    lame.mpegVersion = BE_MPEG1;
    lame.original = 1;
    lame.writeVbrHeader = 1;
    lame.noBitReservoir = 1;
    return config;
}

// Encodes through the library; the MP3 bytes, empty on an error.
std::vector<std::uint8_t> EncodeWithLayer(const LameEnc& library,
                                          const std::vector<std::int16_t>& pcm) {
    BE_CONFIG config = RecorderConfig();
    std::uint32_t samples = 0;
    std::uint32_t size = 0;
    HBE_STREAM stream = 0;
    // Init reports how many samples each chunk takes and how large the output buffer for one chunk
    // must be.
    if (library.init(&config, &samples, &size, &stream) != BE_ERR_SUCCESSFUL) {
        return {};
    }
    std::vector<std::uint8_t> out;
    // Reserving half a byte per sample is only an initial guess; the inserts grow the vector as
    // needed.
    out.reserve(pcm.size() / 2);
    std::vector<std::uint8_t> buffer(size);
    for (size_t at = 0; at < pcm.size(); at += samples) {
        // The last chunk can be shorter, so its count is capped at the samples that remain.
        const auto count = static_cast<std::uint32_t>(std::min<size_t>(samples, pcm.size() - at));
        std::uint32_t written = 0;
        if (library.encode(stream, count, pcm.data() + at, buffer.data(), &written) !=
            BE_ERR_SUCCESSFUL) {
            // On an encode error, the stream is closed before the empty result is returned.
            library.close(stream);
            return {};
        }
        out.insert(out.end(), buffer.begin(), buffer.begin() + written);
    }
    std::uint32_t written = 0;
    // Deinit flushes the frames still held back into the same buffer; its written count is
    // appended like any chunk's.
    library.deinit(stream, buffer.data(), &written);
    out.insert(out.end(), buffer.begin(), buffer.begin() + written);
    library.close(stream);
    return out;
}

// The same settings on libmp3lame itself, the same chunks.
std::vector<std::uint8_t> EncodeDirectly(const std::vector<std::int16_t>& pcm) {
    // Mirrors RecorderConfig: one channel, constant bitrate, bit reservoir off, a VBR tag written,
    // and no automatic ID3 tag.
    lame_global_flags* flags = lame_init();
    lame_set_num_channels(flags, 1);
    lame_set_in_samplerate(flags, kRate);
    lame_set_mode(flags, MONO);
    lame_set_VBR(flags, vbr_off);
    lame_set_brate(flags, kBitrate);
    lame_set_original(flags, 1);
    lame_set_disable_reservoir(flags, 1);
    lame_set_bWriteVbrTag(flags, 1);
    lame_set_write_id3tag_automatic(flags, 0);
    std::vector<std::uint8_t> out;
    if (lame_init_params(flags) < 0) {
        lame_close(flags);
        return out;
    }
    const size_t samples = static_cast<size_t>(lame_get_framesize(flags));
    // The buffer holds 5/4 of the chunk plus 7200 bytes; for example, a 1000-sample chunk gets
    // 8450 bytes.
    std::vector<std::uint8_t> buffer(samples * 5 / 4 + 7200);
    out.reserve(pcm.size() / 2);
    // lame_encode_buffer takes non-const pointers, and the same samples are passed as both the
    // left and right channel.
    auto* all = const_cast<std::int16_t*>(pcm.data());
    for (size_t at = 0; at < pcm.size(); at += samples) {
        const int count = static_cast<int>(std::min(samples, pcm.size() - at));
        const int written = lame_encode_buffer(flags, all + at, all + at, count, buffer.data(),
                                               static_cast<int>(buffer.size()));
        // A negative return is an encoder error, which ends the encode with an empty result.
        if (written < 0) {
            lame_close(flags);
            return {};
        }
        out.insert(out.end(), buffer.begin(), buffer.begin() + written);
    }
    const int written = lame_encode_flush(flags, buffer.data(), static_cast<int>(buffer.size()));
    // std::max drops a negative flush result, so nothing is appended on failure.
    out.insert(out.end(), buffer.begin(), buffer.begin() + std::max(written, 0));
    lame_close(flags);
    return out;
}

template <typename Encode>
double Seconds(Encode encode, std::vector<std::uint8_t>* out) {
    const auto start = Clock::now();
    *out = encode();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    // atof and atoi return 0 for text that is not a number, which the check below rejects.
    const double minutes = argc > 1 ? std::atof(argv[1]) : 10;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    if (minutes <= 0 || runs <= 0) {
        std::fprintf(stderr, "usage: %s [minutes] [runs]\n", argv[0]);
        return 2;
    }
    LameEnc library;
    if (!library.Load()) {
        return 1;
    }
    const double audio_seconds = minutes * 60;
    const std::vector<std::int16_t> pcm = MakeSound(audio_seconds);
    // The starting values are far above any real time, so the first run always replaces them.
    double best_layer = 1e9;
    double best_direct = 1e9;
    std::vector<std::uint8_t> layer_mp3;
    std::vector<std::uint8_t> direct_mp3;
    // Alternating runs, so both see the same machine load.
    for (int run = 0; run < runs; ++run) {
        // Each run times the wrapper path first and the direct path second; only the best time of
        // each path is kept.
        best_layer = std::min(best_layer,
                              Seconds([&] { return EncodeWithLayer(library, pcm); }, &layer_mp3));
        best_direct =
            std::min(best_direct, Seconds([&] { return EncodeDirectly(pcm); }, &direct_mp3));
    }
    // Only the outputs of the last run are checked here and compared below.
    if (layer_mp3.empty() || direct_mp3.empty()) {
        std::fprintf(stderr, "an encoder failed\n");
        return 1;
    }
    // Speed is audio seconds over encode seconds; for example, 600 s encoded in 6 s is 100x real
    // time.
    const double layer_speed = audio_seconds / best_layer;
    const double direct_speed = audio_seconds / best_direct;
    // A ratio above 1 means the wrapper path was slower than calling libmp3lame directly.
    const double ratio = best_layer / best_direct;
    std::printf("input: %.1f min of 22050 Hz mono, 16-bit; %d runs each, best time\n", minutes,
                runs);
    std::printf("liblame_enc.so (dlopen):  %7.3f s  %6.1fx real time  %zu bytes\n", best_layer,
                layer_speed, layer_mp3.size());
    std::printf("libmp3lame directly:      %7.3f s  %6.1fx real time  %zu bytes\n", best_direct,
                direct_speed, direct_mp3.size());
    std::printf("same MP3 bytes: %s\n", layer_mp3 == direct_mp3 ? "yes" : "no");
    std::printf("ratio (layer / direct time): %.3f  (aim: at most 1.2)\n", ratio);
    // The two aims checked are at least 50x real time for the wrapper path and a ratio of at most
    // 1.2.
    std::printf("aims: %s 50x real time, %s 1.2x of libmp3lame alone\n",
                layer_speed >= 50 ? "met" : "MISSED", ratio <= 1.2 ? "met" : "MISSED");
    return 0;
}
