#pragma once

// Inside the layer: which of a card's simple controls become which mixer
// lines, and how their values scale. Plain data, so the table is tested
// without a sound card.

#include <string>
#include <vector>

#include "platform/audio/mixer.h"

namespace win::audio {

// A simple control of the card as the line table sees it.
struct ElementInfo {
    std::string name;
    unsigned index = 0;
    bool playback_volume = false;
    bool playback_switch = false;
    bool capture_volume = false;
    bool capture_switch = false;
};

// One mixer line.
struct LineInfo {
    DWORD component = 0;
    DWORD destination = 0;  // index among the destinations
    DWORD source = 0;       // index among its destination's sources
    bool is_destination = false;
    DWORD connections = 0;  // a destination's sources
    int element = -1;       // index into the elements; -1: a line without controls
    bool capture = false;   // the element's capture side (else playback)
    bool has_volume = false;
    bool has_mute = false;
    std::wstring name;
};

// The lines of a card with these elements: DST_SPEAKERS (sources SRC_WAVEOUT,
// SRC_SYNTHESIZER) when one of its controls exists, then DST_WAVEIN (sources
// SRC_MICROPHONE, SRC_ANALOG) likewise.
std::vector<LineInfo> BuildLines(const std::vector<ElementInfo>& elements);

// Line and control numbers: a line's id is its index plus kLineIdBase; its
// controls are 2 × index + 1 (MUTE) and 2 × index + 2 (VOLUME).
constexpr DWORD kLineIdBase = 0x10000;
DWORD MuteControlId(size_t line);
DWORD VolumeControlId(size_t line);
// The line of a control id and whether it is the volume; false for no such id.
bool ControlLine(DWORD control_id, size_t line_count, size_t* line, bool* volume);

// Volumes: the element's range onto 0..65535 and back, rounded.
constexpr DWORD kVolumeMaximum = 65535;
DWORD ToMixerVolume(long value, long minimum, long maximum);
long FromMixerVolume(DWORD volume, long minimum, long maximum);

}  // namespace win::audio
