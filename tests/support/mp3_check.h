#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mirel::test {

// An MP3 file decoded with libmpg123 (gapless: the encoder's delay and
// padding, as its Info header gives them, are cut away).
struct DecodedMp3 {
    bool ok = false;
    std::string error;
    long rate = 0;
    int channels = 0;
    int bitrate_kbps = 0;  // of the first audio frame
    bool joint_stereo = false;
    bool mono = false;
    std::vector<std::int16_t> samples;  // interleaved

    double Seconds() const {
        return rate == 0 || channels == 0 ? 0 : double(samples.size()) / channels / rate;
    }
};
DecodedMp3 DecodeMp3File(const std::string& path);

// The strength of a tone of `hz` in one channel of interleaved 16-bit
// samples (Goertzel): the mean power at that frequency, to compare with
// another frequency's.
double ToneEnergy(const std::vector<std::int16_t>& samples, int channels, int channel, long rate,
                  double hz);

}  // namespace mirel::test
