#pragma once

// The sound input's mixer by the Windows names: lines (destinations and their
// sources) found by component type, their mute and volume controls, and the
// controls' values.
//
// The one mixer (id 0) is the ALSA mixer of the sound card that the input
// device (wave_in.h) belongs to; there is no other, so no code ever picks a
// mixer by number or by the maker's name. An input that belongs to no card
// (ALSA's file or null plugins, a machine without sound) has no mixer:
// mixerGetNumDevs is 0 and every open answers MMSYSERR_NODRIVER.
//
// The card's simple controls become these lines:
//
// | line (component type)          | ALSA simple control                    |
// |--------------------------------|----------------------------------------|
// | DST_SPEAKERS                   | "Master", playback                     |
// |   SRC_WAVEOUT                  | "PCM", playback                        |
// |   SRC_SYNTHESIZER              | "Synth", playback                      |
// | DST_WAVEIN                     | "Capture", capture                     |
// |   SRC_MICROPHONE               | the first "...Mic..." with capture      |
// |   SRC_ANALOG                   | "Line", capture                        |
//
// A line has a VOLUME control when its control has a volume and a MUTE
// control when it has a switch (MUTE 1 = the switch off). Volumes read and
// write 0..65535 over the control's own range, on every channel at once.

#include <cstdint>

#include "platform/audio/wave_in.h"

namespace win {

struct HMIXER__;
using HMIXER = HMIXER__*;
struct HMIXEROBJ__;
using HMIXEROBJ = HMIXEROBJ__*;

constexpr MMRESULT MIXERR_INVALLINE = 1024;
constexpr MMRESULT MIXERR_INVALCONTROL = 1025;
constexpr MMRESULT MIXERR_INVALVALUE = 1026;

// What the HMIXEROBJ argument names.
constexpr DWORD MIXER_OBJECTF_HANDLE = 0x80000000;
constexpr DWORD MIXER_OBJECTF_MIXER = 0x00000000;  // a mixer id
constexpr DWORD MIXER_OBJECTF_HMIXER = MIXER_OBJECTF_HANDLE | MIXER_OBJECTF_MIXER;
constexpr DWORD MIXER_OBJECTF_WAVEIN = 0x20000000;  // a wave-input device id
constexpr DWORD MIXER_OBJECTF_HWAVEIN = MIXER_OBJECTF_HANDLE | MIXER_OBJECTF_WAVEIN;
constexpr DWORD MIXER_OBJECTF_MASK = 0xF0000000;

// Component types.
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_SPEAKERS = 4;
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_WAVEIN = 7;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE = 0x1003;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER = 0x1004;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT = 0x1008;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_ANALOG = 0x100A;

// Control types.
constexpr DWORD MIXERCONTROL_CONTROLTYPE_MUTE = 0x20010002;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_VOLUME = 0x50030001;

// mixerGetLineInfoW: which line.
constexpr DWORD MIXER_GETLINEINFOF_DESTINATION = 0x0;    // dwDestination
constexpr DWORD MIXER_GETLINEINFOF_SOURCE = 0x1;         // dwDestination, dwSource
constexpr DWORD MIXER_GETLINEINFOF_LINEID = 0x2;         // dwLineID
constexpr DWORD MIXER_GETLINEINFOF_COMPONENTTYPE = 0x3;  // dwComponentType
constexpr DWORD MIXER_GETLINEINFOF_QUERYMASK = 0xF;

// mixerGetLineControlsW: which controls.
constexpr DWORD MIXER_GETLINECONTROLSF_ALL = 0x0;
constexpr DWORD MIXER_GETLINECONTROLSF_ONEBYID = 0x1;
constexpr DWORD MIXER_GETLINECONTROLSF_ONEBYTYPE = 0x2;
constexpr DWORD MIXER_GETLINECONTROLSF_QUERYMASK = 0xF;

constexpr DWORD MIXER_GETCONTROLDETAILSF_VALUE = 0x0;
constexpr DWORD MIXER_SETCONTROLDETAILSF_VALUE = 0x0;
constexpr DWORD MIXERCONTROL_CONTROLF_UNIFORM = 0x1;

constexpr int MIXER_SHORT_NAME_CHARS = 16;
constexpr int MIXER_LONG_NAME_CHARS = 64;

struct MIXERCAPSW {
    WORD wMid = 0;
    WORD wPid = 0;
    UINT vDriverVersion = 0;
    wchar_t szPname[MAXPNAMELEN] = {};
    DWORD fdwSupport = 0;
    DWORD cDestinations = 0;
};

struct MIXERLINEW {
    DWORD cbStruct = sizeof(MIXERLINEW);
    DWORD dwDestination = 0;
    DWORD dwSource = 0;
    DWORD dwLineID = 0;
    DWORD fdwLine = 0;
    DWORD_PTR dwUser = 0;
    DWORD dwComponentType = 0;
    DWORD cChannels = 0;
    DWORD cConnections = 0;  // a destination's sources
    DWORD cControls = 0;
    wchar_t szShortName[MIXER_SHORT_NAME_CHARS] = {};
    wchar_t szName[MIXER_LONG_NAME_CHARS] = {};
    struct {
        DWORD dwType = 0;
        DWORD dwDeviceID = 0;
        WORD wMid = 0;
        WORD wPid = 0;
        UINT vDriverVersion = 0;
        wchar_t szPname[MAXPNAMELEN] = {};
    } Target;
};

struct MIXERCONTROLW {
    DWORD cbStruct = sizeof(MIXERCONTROLW);
    DWORD dwControlID = 0;
    DWORD dwControlType = 0;
    DWORD fdwControl = 0;
    DWORD cMultipleItems = 0;
    wchar_t szShortName[MIXER_SHORT_NAME_CHARS] = {};
    wchar_t szName[MIXER_LONG_NAME_CHARS] = {};
    struct {
        union {
            LONG lMinimum;
            DWORD dwMinimum = 0;
        };
        union {
            LONG lMaximum;
            DWORD dwMaximum = 0;
        };
        DWORD dwReserved[4] = {};
    } Bounds;
    struct {
        DWORD cSteps = 0;
        DWORD dwReserved[5] = {};
    } Metrics;
};

struct MIXERLINECONTROLSW {
    DWORD cbStruct = sizeof(MIXERLINECONTROLSW);
    DWORD dwLineID = 0;
    union {
        DWORD dwControlID;
        DWORD dwControlType = 0;
    };
    DWORD cControls = 0;  // how many MIXERCONTROLW pamxctrl holds
    DWORD cbmxctrl = sizeof(MIXERCONTROLW);
    MIXERCONTROLW* pamxctrl = nullptr;
};

struct MIXERCONTROLDETAILS {
    DWORD cbStruct = sizeof(MIXERCONTROLDETAILS);
    DWORD dwControlID = 0;
    DWORD cChannels = 0;  // 1: all channels as one value
    union {
        HWND hwndOwner;
        DWORD cMultipleItems = 0;
    };
    DWORD cbDetails = 0;  // the size of one value below
    void* paDetails = nullptr;
};

struct MIXERCONTROLDETAILS_UNSIGNED {
    DWORD dwValue = 0;
};
struct MIXERCONTROLDETAILS_BOOLEAN {
    LONG fValue = 0;
};

// 1 when the input device belongs to a sound card with a mixer, else 0.
UINT mixerGetNumDevs();
MMRESULT mixerGetDevCapsW(UINT_PTR mixer_id, MIXERCAPSW* caps, UINT caps_size);

// Opens the mixer named by `flags`: MIXER_OBJECTF_MIXER with id 0,
// MIXER_OBJECTF_WAVEIN with a device id (0 or WAVE_MAPPER) or
// MIXER_OBJECTF_HWAVEIN with an open input's handle. No callbacks: `callback`
// and `instance` must be 0.
MMRESULT mixerOpen(HMIXER* handle, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
MMRESULT mixerClose(HMIXER handle);

// `object` is an open HMIXER (MIXER_OBJECTF_HMIXER, or any flags), a mixer
// id or a wave-input id or handle as in mixerOpen.
MMRESULT mixerGetLineInfoW(HMIXEROBJ object, MIXERLINEW* line, DWORD flags);
MMRESULT mixerGetLineControlsW(HMIXEROBJ object, MIXERLINECONTROLSW* controls, DWORD flags);
// One value per call (cChannels 1 or the line's channels, which all get the
// same value): MIXERCONTROLDETAILS_BOOLEAN for MUTE, _UNSIGNED for VOLUME.
MMRESULT mixerGetControlDetailsW(HMIXEROBJ object, MIXERCONTROLDETAILS* details, DWORD flags);
MMRESULT mixerSetControlDetails(HMIXEROBJ object, MIXERCONTROLDETAILS* details, DWORD flags);

}  // namespace win
