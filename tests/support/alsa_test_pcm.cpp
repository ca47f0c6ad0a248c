/*
 * Makes raw PCM test tones and a temporary ALSA configuration that turns a named capture device
 * into a reader of those samples. The constructor writes the samples and the config, remembers the
 * earlier values of the environment variables it changes, then points them at its files; the
 * destructor puts back what was there, unsetting a variable that had no value.
 */
#include "tests/support/alsa_test_pcm.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>

#include "tests/support/test_home.h"

namespace mirel::test {

namespace {

constexpr char kSystemAlsaConf[] = "/usr/share/alsa/alsa.conf";
constexpr char kConfigVariable[] = "ALSA_CONFIG_PATH";
constexpr char kInputVariable[] = "MIREL_AUDIO_INPUT";

// Returns whether `variable` was set and copies its value only then, so Restore can tell an empty
// value from an unset one.
bool Remember(const char* variable, std::string* value) {
    const char* old = getenv(variable);
    if (!old) {
        return false;
    }
    *value = old;
    return true;
}

void Restore(const char* variable, bool had, const std::string& value) {
    if (had) {
        setenv(variable, value.c_str(), 1);
    } else {
        unsetenv(variable);
    }
}

}  // namespace

std::string MakeTone(double seconds, int channels, double left_hz, double right_hz) {
    // Example: 0.5 s at 22050 Hz gives 11025 frames; in stereo at two bytes per sample that
    // reserves 44100 bytes.
    const long frames = std::lround(seconds * kToneRate);
    const double hz[2] = {left_hz, right_hz};
    std::string pcm;
    pcm.reserve(static_cast<size_t>(frames) * channels * 2);
    for (long i = 0; i < frames; ++i) {
        for (int channel = 0; channel < channels; ++channel) {
            // Any channel after the first uses right_hz.
            const double phase = 2 * M_PI * hz[channel == 0 ? 0 : 1] * i / kToneRate;
            // Writing the low byte, then the high byte, gives little-endian order.
            const auto sample = static_cast<std::int16_t>(std::lround(16383 * std::sin(phase)));
            pcm.push_back(static_cast<char>(sample & 0xFF));
            pcm.push_back(static_cast<char>((sample >> 8) & 0xFF));
        }
    }
    return pcm;
}

AlsaTestPcm::AlsaTestPcm(const std::string& folder, const std::string& samples,
                         const std::string& name, bool as_input)
    : name_(name),
      samples_path_(folder + "/" + name + ".raw"),
      config_path_(folder + "/asound.conf") {
    WriteFile(samples_path_, samples);
    // The file plugin writes what it captures to "file" too: /dev/null keeps
    // nothing of it.
    WriteFile(config_path_, std::string("<") + kSystemAlsaConf + ">\n" + "pcm." + name_ +
                                " {\n  type file\n  slave.pcm \"null\"\n  file \"/dev/null\"\n" +
                                "  infile \"" + samples_path_ + "\"\n  format \"raw\"\n}\n");
    // Remember runs before setenv; otherwise the saved value would be this object's own path.
    had_config_ = Remember(kConfigVariable, &old_config_);
    setenv(kConfigVariable, config_path_.c_str(), 1);
    if (as_input) {
        had_input_ = Remember(kInputVariable, &old_input_);
        setenv(kInputVariable, name_.c_str(), 1);
        // set_input_ lets the destructor leave MIREL_AUDIO_INPUT alone when the constructor never
        // changed it.
        set_input_ = true;
    }
}

AlsaTestPcm::~AlsaTestPcm() {
    Restore(kConfigVariable, had_config_, old_config_);
    if (set_input_) {
        Restore(kInputVariable, had_input_, old_input_);
    }
}

}  // namespace mirel::test
