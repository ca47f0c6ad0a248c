#pragma once

// Where the sound in a decoded recording begins and ends.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace voice_test {

// The first and the last frame (index per channel) of interleaved samples
// holding sound above a thirtieth of full scale; {0, 0} for silence.
std::pair<std::size_t, std::size_t> SoundExtent(const std::vector<std::int16_t>& samples,
                                                int channels);

}  // namespace voice_test
