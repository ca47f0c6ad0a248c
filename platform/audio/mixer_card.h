#pragma once

// Inside the layer: the ALSA mixer of the input device's card, as lines.

#include <alsa/asoundlib.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/mixer_lines.h"

namespace win::audio {

struct MixerCloser {
    void operator()(snd_mixer_t* mixer) const { snd_mixer_close(mixer); }
};
using MixerPtr = std::unique_ptr<snd_mixer_t, MixerCloser>;

class MixerCard {
public:
    // The input device's mixer; null when the input has none.
    static std::unique_ptr<MixerCard> OpenForInput();
    // The ALSA control device that mixer lives on ("hw:<card>", or the
    // input PCM's own name for a card-less input such as a sound server's);
    // empty when the input does not open.
    static std::string ControlNameForInput();

    const std::vector<LineInfo>& Lines() const { return lines_; }
    const std::wstring& Name() const { return name_; }
    unsigned Channels(const LineInfo& line);

    // The line's mute (true: muted) and volume (0..65535).
    bool GetMute(const LineInfo& line, bool* muted);
    bool SetMute(const LineInfo& line, bool muted);
    bool GetVolume(const LineInfo& line, DWORD* volume);
    bool SetVolume(const LineInfo& line, DWORD volume);

private:
    MixerCard(MixerPtr mixer, std::vector<snd_mixer_elem_t*> elements, std::vector<LineInfo> lines,
              std::wstring name);
    snd_mixer_elem_t* Element(const LineInfo& line);
    bool Range(const LineInfo& line, long* minimum, long* maximum);
    // The line's element and its volume range; null when it has no volume.
    snd_mixer_elem_t* VolumeElement(const LineInfo& line, long* minimum, long* maximum);

    std::mutex mutex_;  // one call at a time on the ALSA mixer
    MixerPtr mixer_;
    std::vector<snd_mixer_elem_t*> elements_;
    std::vector<LineInfo> lines_;
    std::wstring name_;
};

}  // namespace win::audio
