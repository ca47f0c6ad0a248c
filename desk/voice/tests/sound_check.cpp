/*
 * Scans the interleaved samples once and keeps the first and last frame holding a sample beyond
 * ±1092 (32768/30, truncated).
 */
#include "desk/voice/tests/sound_check.h"

namespace voice_test {

std::pair<std::size_t, std::size_t> SoundExtent(const std::vector<std::int16_t>& samples,
                                                int channels) {
    constexpr int kLoud = 32768 / 30;
    std::size_t first = 0;
    std::size_t last = 0;
    bool found = false;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] > kLoud || samples[i] < -kLoud) {
            // Integer division gives the frame: with 2 channels, samples 6 and 7 are frame 3.
            const std::size_t frame = i / static_cast<std::size_t>(channels);
            if (!found) {
                first = frame;
                found = true;
            }
            last = frame;
        }
    }
    return {first, last};
}

}  // namespace voice_test
