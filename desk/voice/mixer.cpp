/*
 * Mutes, unmutes and reads lines on the mixer of the default wave-in device, which OpenMixer opens
 * anew for each operation. A line is found by component type, and then its mute control is
 * preferred over its volume control. A volume-only line is silenced, halved or read as m_Mode
 * says, so callers set m_Mode before FindLineControl. Write records in m_Changes each control's
 * value before its first write and its last written value, which PutBack and RestoreChanged use to
 * undo the program's changes.
 */
#include "desk/voice/mixer.h"

namespace {

// The input's own mixer, closed on every way out.
class OpenMixer {
public:
    // When opening fails the handle is reset to null, which get() reports and the destructor
    // skips.
    OpenMixer() {
        if (win::mixerOpen(&mixer_, win::WAVE_MAPPER, 0, 0, win::MIXER_OBJECTF_WAVEIN) !=
            win::MMSYSERR_NOERROR) {
            mixer_ = nullptr;
        }
    }
    ~OpenMixer() {
        if (mixer_) {
            win::mixerClose(mixer_);
        }
    }
    OpenMixer(const OpenMixer&) = delete;
    OpenMixer& operator=(const OpenMixer&) = delete;

    win::HMIXER get() const { return mixer_; }

private:
    win::HMIXER mixer_ = nullptr;
};

win::HMIXEROBJ Object(win::HMIXER mixer) {
    return reinterpret_cast<win::HMIXEROBJ>(mixer);
}

// Reads, or writes when set is true, one unsigned value for the whole control. The value is seeded
// into the detail before the call and copied back after it, so a get fills *value and a set leaves
// it as written.
bool ControlDetails(win::HMIXER mixer, const win::MIXERCONTROLW& control, win::DWORD* value,
                    bool set) {
    win::MIXERCONTROLDETAILS_UNSIGNED detail;
    detail.dwValue = *value;
    win::MIXERCONTROLDETAILS details;
    details.dwControlID = control.dwControlID;
    details.cChannels = 1;
    details.cMultipleItems = 0;
    details.cbDetails = sizeof detail;
    details.paDetails = &detail;
    const win::MMRESULT result =
        set ? win::mixerSetControlDetails(
                  Object(mixer), &details,
                  win::MIXER_OBJECTF_HMIXER | win::MIXER_SETCONTROLDETAILSF_VALUE)
            : win::mixerGetControlDetailsW(
                  Object(mixer), &details,
                  win::MIXER_OBJECTF_HMIXER | win::MIXER_GETCONTROLDETAILSF_VALUE);
    *value = detail.dwValue;
    return result == win::MMSYSERR_NOERROR;
}

bool ControlOfType(win::HMIXER mixer, const win::MIXERLINEW& line, win::DWORD type,
                   win::MIXERCONTROLW& control) {
    win::MIXERCONTROLW found;
    win::MIXERLINECONTROLSW controls;
    controls.dwLineID = line.dwLineID;
    controls.dwControlType = type;
    controls.cControls = 1;
    controls.cbmxctrl = sizeof found;
    controls.pamxctrl = &found;
    if (win::mixerGetLineControlsW(
            Object(mixer), &controls,
            win::MIXER_OBJECTF_HMIXER | win::MIXER_GETLINECONTROLSF_ONEBYTYPE) !=
        win::MMSYSERR_NOERROR) {
        return false;
    }
    control = found;
    return true;
}

bool LineOfType(win::HMIXER mixer, win::DWORD component, win::MIXERLINEW& line) {
    line = win::MIXERLINEW{};
    line.dwComponentType = component;
    return win::mixerGetLineInfoW(
               Object(mixer), &line,
               win::MIXER_OBJECTF_HMIXER | win::MIXER_GETLINEINFOF_COMPONENTTYPE) ==
           win::MMSYSERR_NOERROR;
}

// The microphone is the source of that type of the recording destination.
bool MicrophoneLine(win::HMIXER mixer, win::MIXERLINEW& line) {
    win::MIXERLINEW destination;
    if (!LineOfType(mixer, win::MIXERLINE_COMPONENTTYPE_DST_WAVEIN, destination)) {
        return false;
    }
    // Sources are tried in order and the first microphone wins; a source whose info cannot be read
    // ends the search with false rather than being skipped.
    for (win::DWORD source = 0; source < destination.cConnections; ++source) {
        line = win::MIXERLINEW{};
        line.dwDestination = destination.dwDestination;
        line.dwSource = source;
        if (win::mixerGetLineInfoW(Object(mixer), &line,
                                   win::MIXER_OBJECTF_HMIXER | win::MIXER_GETLINEINFOF_SOURCE) !=
            win::MMSYSERR_NOERROR) {
            return false;
        }
        if (line.dwComponentType == win::MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Codes outside the four line codes, such as 0 or 5, map to the speakers destination.
win::DWORD MixerComponentType(int code) {
    switch (code) {
        case kMixerLineWaveOut:
            return win::MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
        case kMixerLineSynthesizer:
            return win::MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER;
        case kMixerLineMicrophone:
            return win::MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE;
        case kMixerLineAnalog:
            return win::MIXERLINE_COMPONENTTYPE_SRC_ANALOG;
        default:
            return win::MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    }
}

long MixerGetControlValue(win::HMIXER mixer, const win::MIXERCONTROLW& control) {
    win::DWORD value = 0;
    if (!ControlDetails(mixer, control, &value, false)) {
        return -1;
    }
    return static_cast<long>(value);
}

bool MixerSetControlBool(win::HMIXER mixer, const win::MIXERCONTROLW& control, win::DWORD value) {
    win::DWORD low = value & 0xFF;
    return ControlDetails(mixer, control, &low, true);
}

bool MixerSetControlValue(win::HMIXER mixer, const win::MIXERCONTROLW& control, win::DWORD value) {
    return ControlDetails(mixer, control, &value, true);
}

CMixer::~CMixer() {
    RestoreChanged();
}

CMixer::Found CMixer::LookUp(win::HMIXER mixer, win::DWORD component, win::MIXERCONTROLW& control) {
    win::MIXERLINEW line;
    // The microphone is searched among the recording destination's sources; any other component is
    // looked up by type directly.
    const bool has_line = component == win::MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE
                              ? MicrophoneLine(mixer, line)
                              : LineOfType(mixer, component, line);
    if (!has_line) {
        return Found::kNothing;
    }
    // A mute control is preferred; the volume control is only looked up when the line has none.
    if (ControlOfType(mixer, line, win::MIXERCONTROL_CONTROLTYPE_MUTE, control)) {
        return Found::kMute;
    }
    if (ControlOfType(mixer, line, win::MIXERCONTROL_CONTROLTYPE_VOLUME, control)) {
        return Found::kVolume;
    }
    return Found::kNothing;
}

void CMixer::TreatVolume(win::HMIXER mixer, const win::MIXERCONTROLW& control) {
    const win::DWORD maximum = control.Bounds.dwMaximum;
    switch (m_Mode) {
        case kMixerVolumeSilence:
            Write(mixer, control, 0, false);
            break;
        case kMixerVolumeHalf:
            // With the default m_Divisor of 100 and a maximum of 65535, this writes 65535 * 50 /
            // 100 = 32767, half the range.
            Write(mixer, control, maximum * 50 / static_cast<win::DWORD>(m_Divisor), false);
            break;
        case kMixerVolumeRead: {
            // The flag is the result of this read: a line that cannot be
            // read, or has no range, is not taken for silent.
            const long value = MixerGetControlValue(mixer, control);
            // Silent means under one part in m_Divisor: with a maximum of 65535 and divisor 100, a
            // value of 655 gives 65500 / 65535 = 0 and reads silent, while 656 gives 1.
            m_MuteFlag =
                value >= 0 && maximum > 0 &&
                static_cast<win::DWORD>(value) * static_cast<win::DWORD>(m_Divisor) / maximum == 0;
            break;
        }
        default:
            break;
    }
}

bool CMixer::FindLineControl(win::HMIXER mixer, win::DWORD component, win::MIXERCONTROLW& control) {
    if (m_Mode == kMixerVolumeRead) {
        // Cleared first so a line or control that is not found reads as not silent instead of
        // keeping an earlier result.
        m_MuteFlag = false;
    }
    const Found found = LookUp(mixer, component, control);
    // A volume-only line is treated here and the call still returns false; a mute control is left
    // for the caller to write.
    if (found == Found::kVolume) {
        TreatVolume(mixer, control);
    }
    return found == Found::kMute;
}

bool CMixer::SetLineControl(int code, bool on) {
    if (win::mixerGetNumDevs() == 0) {
        return false;
    }
    OpenMixer mixer;
    if (!mixer.get()) {
        return false;
    }
    const win::DWORD component = MixerComponentType(code);
    win::MIXERCONTROLW control;
    if (!on) {
        // A line the program switched off goes back to what it was.
        const Found found = LookUp(mixer.get(), component, control);
        // Only a control found in m_Changes is restored this way, and the result is true only when
        // that control was a mute control.
        if (found != Found::kNothing && m_Changes.count(control.dwControlID)) {
            return PutBack(mixer.get(), control) && found == Found::kMute;
        }
    }
    // Muting silences a volume-only line; switching back on sets it to half range.
    m_Mode = on ? kMixerVolumeSilence : kMixerVolumeHalf;
    if (!FindLineControl(mixer.get(), component, control)) {
        return false;
    }
    return Write(mixer.get(), control, on ? 1 : 0, true);
}

bool CMixer::GetLineControl(int code) {
    m_Mode = kMixerVolumeRead;
    OpenMixer mixer;
    if (!mixer.get()) {
        return false;
    }
    win::MIXERCONTROLW control;
    if (FindLineControl(mixer.get(), MixerComponentType(code), control)) {
        // A mute line counts as muted when its control reads above 0; a failed read gives -1 and
        // so false.
        return MixerGetControlValue(mixer.get(), control) > 0;
    }
    // Otherwise the flag TreatVolume set in read mode, or false when no line was found.
    return m_MuteFlag;
}

void CMixer::SetUpRecordingLines() {
    if (GetLineControl(kMixerLineAnalog)) {
        return;
    }
    if (win::mixerGetNumDevs() == 0) {
        return;
    }
    bool muted = false;
    {
        m_Mode = kMixerVolumeSilence;
        OpenMixer mixer;
        win::MIXERCONTROLW control;
        if (mixer.get() &&
            FindLineControl(mixer.get(), win::MIXERLINE_COMPONENTTYPE_SRC_ANALOG, control)) {
            // muted is set only when a mute control was written; a volume-only analog line is
            // silenced inside FindLineControl but leaves muted false, so the microphone step is
            // skipped.
            muted = Write(mixer.get(), control, 1, true);
        }
    }
    if (muted && GetLineControl(kMixerLineMicrophone)) {
        SetLineControl(kMixerLineMicrophone, true);
    }
}

bool CMixer::Write(win::HMIXER mixer, const win::MIXERCONTROLW& control, win::DWORD value,
                   bool as_bool) {
    // Only the first write records a prior value, and a control whose value cannot be read is not
    // written at all, so there is always something to put back.
    const bool first = m_Changes.count(control.dwControlID) == 0;
    long before = 0;
    if (first) {
        before = MixerGetControlValue(mixer, control);
        if (before < 0) {
            return false;
        }
    }
    // A bool write stores only the low byte, so that byte is what RestoreChanged later compares
    // against.
    const win::DWORD written = as_bool ? (value & 0xFF) : value;
    const bool ok = as_bool ? MixerSetControlBool(mixer, control, value)
                            : MixerSetControlValue(mixer, control, value);
    if (!ok) {
        return false;
    }
    // The record is made only after a successful write; later writes update written but keep the
    // first before.
    Change& change = m_Changes[control.dwControlID];
    if (first) {
        change.type = control.dwControlType;
        change.before = static_cast<win::DWORD>(before);
    }
    change.written = written;
    return true;
}

bool CMixer::PutBack(win::HMIXER mixer, const win::MIXERCONTROLW& control) {
    auto it = m_Changes.find(control.dwControlID);
    if (it == m_Changes.end()) {
        return false;
    }
    // The record is erased before the write, so a failed put-back is forgotten rather than
    // retried.
    const Change change = it->second;
    m_Changes.erase(it);
    return MixerSetControlValue(mixer, control, change.before);
}

void CMixer::RestoreChanged() {
    if (m_Changes.empty()) {
        return;
    }
    OpenMixer mixer;
    if (!mixer.get()) {
        m_Changes.clear();
        return;
    }
    for (const auto& [id, change] : m_Changes) {
        win::MIXERCONTROLW control;
        control.dwControlID = id;
        control.dwControlType = change.type;
        // A control someone changed since keeps their value.
        if (MixerGetControlValue(mixer.get(), control) == static_cast<long>(change.written)) {
            MixerSetControlValue(mixer.get(), control, change.before);
        }
    }
    m_Changes.clear();
}
