#pragma once

#include <string>

namespace mirel::test {

// The sample rate of the recorder's sound and of MakeTone.
inline constexpr int kToneRate = 22050;

// A sine tone as 16-bit little-endian PCM at kToneRate: `seconds` long, one
// or two channels (interleaved), the left (or only) channel at `left_hz` and
// the right at `right_hz` (0: silence), at half of full scale.
std::string MakeTone(double seconds, int channels, double left_hz = 440, double right_hz = 440);

// A capture PCM that plays known samples through ALSA's own capture path:
// writes `samples` to "<folder>/<name>.raw" and "<folder>/asound.conf" (the
// system's alsa.conf, then `pcm.<name>`: ALSA's file plugin over the null
// PCM with that file as its input), and points ALSA_CONFIG_PATH at it. With
// `as_input` the setting "audio_input" (MIREL_AUDIO_INPUT) names the PCM too,
// so the sound input opens it. Both variables are restored on destruction;
// child processes started meanwhile inherit them.
//
// The samples are raw: they must be in the format the capture asks for.
class AlsaTestPcm {
public:
    AlsaTestPcm(const std::string& folder, const std::string& samples,
                const std::string& name = "mirel_test_input", bool as_input = true);
    ~AlsaTestPcm();
    AlsaTestPcm(const AlsaTestPcm&) = delete;
    AlsaTestPcm& operator=(const AlsaTestPcm&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& SamplesPath() const { return samples_path_; }
    const std::string& ConfigPath() const { return config_path_; }

private:
    std::string name_;
    std::string samples_path_;
    std::string config_path_;
    bool had_config_ = false;
    std::string old_config_;
    bool had_input_ = false;
    std::string old_input_;
    bool set_input_ = false;
};

}  // namespace mirel::test
