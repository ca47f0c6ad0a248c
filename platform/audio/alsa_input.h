#pragma once

// Inside the layer: the input PCM, opened and described.

#include <alsa/asoundlib.h>

#include <memory>
#include <string>

namespace win::audio {

struct PcmCloser {
    void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
using PcmPtr = std::unique_ptr<snd_pcm_t, PcmCloser>;

// ALSA's own messages go to the debug output (win::OutputDebugString), not
// to standard error; results are what the callers get. Safe to call often.
void RouteAlsaMessages();

// The PCM the input device is: the setting "audio_input", else "default".
std::string InputPcmName();

// Opens the input PCM for capture without blocking; null (and the ALSA
// error in `error`) when it does not open.
PcmPtr OpenInputPcm(int* error);

// The sound card the PCM belongs to, or -1.
int CardOf(snd_pcm_t* pcm);
// The input device's card: the open device's, else the input PCM's; -1 when
// it belongs to none or does not open.
int InputCard();

// For ALSA's file plugin with an input file: how many bytes that file holds,
// which is all the sound it has (after them the plugin repeats stale
// memory). -1 for any other PCM.
long long FileInputBytes(snd_pcm_t* pcm, const std::string& name);

// True for a PCM with no clock of its own (the file and null plugins hand out
// sound as fast as it is read): the capture then keeps real time itself.
bool NeedsPacing(snd_pcm_t* pcm);

}  // namespace win::audio
