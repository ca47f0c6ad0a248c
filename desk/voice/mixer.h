#pragma once

// CMixer: the mute state of the sound input's mixer lines (microphone,
// analog input, wave output, synthesizer, speakers). The mixer is always the
// one of the card the input device belongs to (platform/audio/mixer.h); an
// input without one (no card, ALSA's file plugin) gets false from every
// line operation.
//
// What the program writes to the system's mixer is put back: a control the
// program changed returns to the value it had before when its line is
// switched back on, and RestoreChanged (also the destructor) puts back every
// control the program changed that still holds the program's value.

#include <map>

#include "platform/audio/mixer.h"

// The line operations' argument.
enum MixerLineCode : int {
    kMixerLineWaveOut = 1,
    kMixerLineSynthesizer = 2,
    kMixerLineMicrophone = 3,
    kMixerLineAnalog = 4,
    // any other code: the speakers
};

// The component type of the line of the code.
win::DWORD MixerComponentType(int code);

// How FindLineControl treats the volume of a line without a mute control.
enum MixerVolumeMode : int {
    kMixerVolumeNone = 0,
    kMixerVolumeSilence = 1,
    kMixerVolumeHalf = 2,
    kMixerVolumeRead = 3,
};

// The control primitives on an open mixer: one value for all channels.
// -1 when the value cannot be read.
long MixerGetControlValue(win::HMIXER mixer, const win::MIXERCONTROLW& control);
// Writes the low byte of `value`; true on success.
bool MixerSetControlBool(win::HMIXER mixer, const win::MIXERCONTROLW& control, win::DWORD value);
// Writes the whole value; true on success.
bool MixerSetControlValue(win::HMIXER mixer, const win::MIXERCONTROLW& control, win::DWORD value);

class CMixer {
public:
    CMixer() = default;
    virtual ~CMixer();
    CMixer(const CMixer&) = delete;
    CMixer& operator=(const CMixer&) = delete;

    // True when the line is muted, or, for a line without a mute control,
    // when its volume is 0; false when the line cannot be read.
    bool GetLineControl(int code);
    // `on` mutes the line, !on switches it back on; true only when a mute
    // control was written.
    bool SetLineControl(int code, bool on);
    // The line of the component type on the open mixer: true with its mute
    // control in `control`; otherwise its volume control is treated by the
    // mode (silenced, halved or read into the mute flag) and false.
    bool FindLineControl(win::HMIXER mixer, win::DWORD component, win::MIXERCONTROLW& control);

    // The start-up's set-up: an analog input line that is on is muted, so
    // only the microphone is recorded; a muted microphone line is then
    // written muted as it stands.
    void SetUpRecordingLines();
    // Puts back every control the program changed, unless someone changed
    // it again since.
    void RestoreChanged();

    int m_Divisor = 100;
    int m_Mode = kMixerVolumeNone;
    bool m_MuteFlag = false;

private:
    struct Change {
        win::DWORD type = 0;
        win::DWORD before = 0;
        win::DWORD written = 0;
    };

    // Writes the control, keeping its value from before the program's
    // first write; a bool write keeps the low byte only.
    bool Write(win::HMIXER mixer, const win::MIXERCONTROLW& control, win::DWORD value,
               bool as_bool);
    // Switches the control back to its value from before, when the program
    // changed it; false when it did not.
    bool PutBack(win::HMIXER mixer, const win::MIXERCONTROLW& control);
    enum class Found { kNothing, kMute, kVolume };
    // The line's mute control, else its volume control, untouched.
    Found LookUp(win::HMIXER mixer, win::DWORD component, win::MIXERCONTROLW& control);
    // The volume control treated by the mode.
    void TreatVolume(win::HMIXER mixer, const win::MIXERCONTROLW& control);

    std::map<win::DWORD, Change> m_Changes;
};
