/*
 * Decodes an MP3 with libmpg123 into interleaved 16-bit samples, along with the stream's rate,
 * channel count, bitrate and mode, and measures how strong one frequency is in one channel, so
 * tests can check what an encoder wrote.
 */
#include "tests/support/mp3_check.h"

#include <mpg123.h>

#include <cmath>
#include <memory>

namespace mirel::test {

namespace {

// Closes the stream before deleting the handle; the unique_ptr runs it on every return of
// DecodeMp3File.
struct Mpg123Deleter {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

}  // namespace

DecodedMp3 DecodeMp3File(const std::string& path) {
    DecodedMp3 decoded;
    int error = MPG123_OK;
    std::unique_ptr<mpg123_handle, Mpg123Deleter> handle(mpg123_new(nullptr, &error));
    if (!handle) {
        decoded.error = "mpg123_new failed";
        return decoded;
    }
    mpg123_handle* mh = handle.get();
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
    // 16-bit output at the file's own rate and channels.
    mpg123_format_none(mh);
    for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L}) {
        mpg123_format(mh, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (mpg123_open(mh, path.c_str()) != MPG123_OK) {
        decoded.error = std::string("cannot open: ") + mpg123_strerror(mh);
        return decoded;
    }
    int encoding = 0;
    if (mpg123_getformat(mh, &decoded.rate, &decoded.channels, &encoding) != MPG123_OK) {
        decoded.error = std::string("no format: ") + mpg123_strerror(mh);
        return decoded;
    }
    mpg123_frameinfo2 info{};
    // When the frame info cannot be read, bitrate and the mode flags keep their defaults and
    // decoding goes on.
    if (mpg123_info(mh, &info) == MPG123_OK) {
        decoded.bitrate_kbps = info.bitrate;
        decoded.joint_stereo = info.mode == MPG123_M_JOINT;
        decoded.mono = info.mode == MPG123_M_MONO;
    }
    std::vector<unsigned char> buffer(1 << 16);
    for (;;) {
        size_t done = 0;
        const int result = mpg123_read(mh, buffer.data(), buffer.size(), &done);
        const auto* samples = reinterpret_cast<const std::int16_t*>(buffer.data());
        // Bytes are appended before the result is checked, so the block returned along with
        // MPG123_DONE is kept; done / 2 turns bytes into 16-bit samples.
        decoded.samples.insert(decoded.samples.end(), samples, samples + done / 2);
        if (result == MPG123_DONE) {
            break;
        }
        // MPG123_NEW_FORMAT does not count as an error; the loop reads on.
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
            decoded.error = std::string("decoding: ") + mpg123_strerror(mh);
            return decoded;
        }
    }
    decoded.ok = true;
    return decoded;
}

double ToneEnergy(const std::vector<std::int16_t>& samples, int channels, int channel, long rate,
                  double hz) {
    // A Goertzel filter over every `channels`-th sample, starting at `channel`. For 440 Hz at
    // 22050 Hz the coefficient is 2·cos(0.1254) ≈ 1.984.
    const double coefficient = 2 * std::cos(2 * M_PI * hz / rate);
    double previous = 0;
    double before = 0;
    size_t count = 0;
    for (size_t i = static_cast<size_t>(channel); i < samples.size();
         i += static_cast<size_t>(channels)) {
        const double next = samples[i] + coefficient * previous - before;
        before = previous;
        previous = next;
        ++count;
    }
    if (count == 0) {
        return 0;
    }
    const double power = previous * previous + before * before - coefficient * previous * before;
    // Dividing by count squared keeps the result from growing with the number of samples scanned,
    // so tones of different lengths can be compared.
    return power / (double(count) * double(count));
}

}  // namespace mirel::test
