/*
 * Implements the Windows mixer calls over MixerCard. Handles and ids resolve to a MixerCard, and
 * its Lines() list becomes MIXERLINEW records whose line IDs are kLineIdBase plus the list index.
 * Each line offers at most a mute and a volume control, and audio::ControlLine maps their IDs back
 * to the line. Open handles live in a process-wide table with its own mutex, while calls without a
 * handle open the card afresh for that call. Control values are read from and written to the card
 * directly.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/audio/mixer_card.h"

namespace win {

namespace audio {
bool IsOpenInput(HWAVEIN handle);
}  // namespace audio

namespace {

using audio::LineInfo;
using audio::MixerCard;

struct OpenMixers {
    std::mutex mutex;
    std::map<std::uintptr_t, std::shared_ptr<MixerCard>> open;
    // Each mixerOpen takes the next number, so FindOpen never again finds a handle that has been
    // closed.
    std::uintptr_t next = 0x4D580001;  // handle numbers are never reused
};

OpenMixers& TheMixers() {
    static OpenMixers mixers;
    return mixers;
}

// Returns a shared copy, so a mixerClose on another thread cannot free the card while a call is
// still using it.
std::shared_ptr<MixerCard> FindOpen(std::uintptr_t handle) {
    OpenMixers& mixers = TheMixers();
    std::lock_guard<std::mutex> lock(mixers.mutex);
    auto it = mixers.open.find(handle);
    return it == mixers.open.end() ? nullptr : it->second;
}

// The mixer an id or a wave-input handle names (flags: MIXER_OBJECTF_*).
MMRESULT OpenById(std::uintptr_t id, DWORD object, std::shared_ptr<MixerCard>* card) {
    // Each kind checks its own id and then opens the single input card afresh; the id selects
    // nothing further.
    switch (object) {
        case MIXER_OBJECTF_MIXER:
            if (id != 0) {
                return MMSYSERR_BADDEVICEID;
            }
            break;
        case MIXER_OBJECTF_WAVEIN:
            if (id != 0 && id != WAVE_MAPPER) {
                return MMSYSERR_BADDEVICEID;
            }
            break;
        case MIXER_OBJECTF_HWAVEIN:
            if (!audio::IsOpenInput(reinterpret_cast<HWAVEIN>(id))) {
                return MMSYSERR_INVALHANDLE;
            }
            break;
        default:
            return MMSYSERR_INVALFLAG;
    }
    *card = MixerCard::OpenForInput();
    return *card ? MMSYSERR_NOERROR : MMSYSERR_NODRIVER;
}

// The mixer of a query: an open HMIXER, or one opened for the call.
MMRESULT Resolve(HMIXEROBJ object, DWORD flags, std::shared_ptr<MixerCard>* card) {
    // Value 0 with MIXER_OBJECTF_MIXER is never a handle number, so it falls through to OpenById
    // as mixer id 0.
    const auto value = reinterpret_cast<std::uintptr_t>(object);
    const DWORD kind = flags & MIXER_OBJECTF_MASK;
    if (kind == MIXER_OBJECTF_HMIXER || kind == MIXER_OBJECTF_MIXER) {
        // Callers often pass their HMIXER without the flag: a live handle
        // counts as one either way.
        *card = FindOpen(value);
        if (*card) {
            return MMSYSERR_NOERROR;
        }
        if (kind == MIXER_OBJECTF_HMIXER) {
            return MMSYSERR_INVALHANDLE;
        }
    }
    return OpenById(value, kind, card);
}

void CopyName(const std::wstring& name, wchar_t* out, size_t size) {
    // Truncates to size - 1 characters and always terminates, so a 20-character name in a
    // 16-character field keeps 15.
    const size_t count = std::min(name.size(), size - 1);
    name.copy(out, count);
    out[count] = L'\0';
}

void FillLine(MixerCard& card, size_t index, MIXERLINEW* line) {
    const LineInfo& info = card.Lines()[index];
    // The caller's cbStruct and dwUser survive; every other field is rebuilt from the line.
    const DWORD size = line->cbStruct;
    const DWORD_PTR user = line->dwUser;
    *line = MIXERLINEW{};
    line->cbStruct = size;
    line->dwUser = user;
    line->dwDestination = info.destination;
    line->dwSource = info.is_destination ? 0 : info.source;
    // This ID form, kLineIdBase plus the index in Lines(), is the one FindLine and
    // mixerGetLineControlsW decode.
    line->dwLineID = audio::kLineIdBase + static_cast<DWORD>(index);
    line->fdwLine = 1;  // active
    line->dwComponentType = info.component;
    line->cChannels = card.Channels(info);
    line->cConnections = info.connections;
    // Gives 0, 1 or 2, from the same flags that mixerGetLineControlsW counts and fills.
    line->cControls = (info.has_mute ? 1 : 0) + (info.has_volume ? 1 : 0);
    CopyName(info.name, line->szShortName, MIXER_SHORT_NAME_CHARS);
    CopyName(info.name, line->szName, MIXER_LONG_NAME_CHARS);
    CopyName(card.Name(), line->Target.szPname, MAXPNAMELEN);
}

// The index of the line a query names; -1 when there is none.
long FindLine(MixerCard& card, const MIXERLINEW& line, DWORD query) {
    const std::vector<LineInfo>& lines = card.Lines();
    // The first line in Lines() order that fits wins, so a component-type query answers the first
    // line of that type.
    for (size_t i = 0; i < lines.size(); ++i) {
        const LineInfo& info = lines[i];
        const bool fits =
            (query == MIXER_GETLINEINFOF_DESTINATION && info.is_destination &&
             info.destination == line.dwDestination) ||
            (query == MIXER_GETLINEINFOF_SOURCE && !info.is_destination &&
             info.destination == line.dwDestination && info.source == line.dwSource) ||
            (query == MIXER_GETLINEINFOF_LINEID && audio::kLineIdBase + i == line.dwLineID) ||
            (query == MIXER_GETLINEINFOF_COMPONENTTYPE && info.component == line.dwComponentType);
        if (fits) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

void FillControl(MixerCard& card, size_t index, bool volume, MIXERCONTROLW* control) {
    const LineInfo& info = card.Lines()[index];
    *control = MIXERCONTROLW{};
    control->dwControlID = volume ? audio::VolumeControlId(index) : audio::MuteControlId(index);
    control->dwControlType =
        volume ? MIXERCONTROL_CONTROLTYPE_VOLUME : MIXERCONTROL_CONTROLTYPE_MUTE;
    control->fdwControl = MIXERCONTROL_CONTROLF_UNIFORM;
    // Bounds follow the type: a volume spans 0..kVolumeMaximum in kVolumeMaximum + 1 steps, and a
    // mute spans 0..1 with no steps.
    control->Bounds.dwMinimum = 0;
    control->Bounds.dwMaximum = volume ? audio::kVolumeMaximum : 1;
    control->Metrics.cSteps = volume ? audio::kVolumeMaximum + 1 : 0;
    // The suffixed name is cut to 15 characters for the short name: a line named Microphone gets
    // the short name "Microphone Volu".
    const std::wstring name = info.name + (volume ? L" Volume" : L" Mute");
    CopyName(name, control->szShortName, MIXER_SHORT_NAME_CHARS);
    CopyName(name, control->szName, MIXER_LONG_NAME_CHARS);
}

bool HasControl(const LineInfo& line, bool volume) {
    return volume ? line.has_volume : line.has_mute;
}

// The control a details call names, and whether its record is sound.
MMRESULT CheckDetails(MixerCard& card, const MIXERCONTROLDETAILS* details, size_t* line,
                      bool* volume) {
    // Multiple-item controls are not supported, and at least one channel must be given.
    if (!details || details->cbStruct < sizeof(MIXERCONTROLDETAILS) || !details->paDetails ||
        details->cMultipleItems != 0 || details->cChannels == 0) {
        return MMSYSERR_INVALPARAM;
    }
    if (!audio::ControlLine(details->dwControlID, card.Lines().size(), line, volume) ||
        !HasControl(card.Lines()[*line], *volume)) {
        return MIXERR_INVALCONTROL;
    }
    // One value for all channels, or one per channel.
    const DWORD wanted =
        *volume ? sizeof(MIXERCONTROLDETAILS_UNSIGNED) : sizeof(MIXERCONTROLDETAILS_BOOLEAN);
    // cbDetails is also the stride between channel values, so it must hold one value struct.
    // cChannels must be 1 or exactly the line's channel count.
    if (details->cbDetails < wanted ||
        (details->cChannels != 1 && details->cChannels != card.Channels(card.Lines()[*line]))) {
        return MMSYSERR_INVALPARAM;
    }
    return MMSYSERR_NOERROR;
}

// The control a details call is about, on its mixer.
struct ControlCall {
    std::shared_ptr<MixerCard> card;
    size_t line = 0;
    bool volume = false;
};

MMRESULT FindControl(HMIXEROBJ object, const MIXERCONTROLDETAILS* details, DWORD flags,
                     ControlCall* call) {
    // Values are the only details there are (MIXER_GET/SETCONTROLDETAILSF_VALUE).
    if ((flags & ~MIXER_OBJECTF_MASK) != MIXER_GETCONTROLDETAILSF_VALUE) {
        return MMSYSERR_INVALFLAG;
    }
    if (MMRESULT resolved = Resolve(object, flags, &call->card); resolved != MMSYSERR_NOERROR) {
        return resolved;
    }
    return CheckDetails(*call->card, details, &call->line, &call->volume);
}

}  // namespace

UINT mixerGetNumDevs() {
    // Opens the card on each call, so the count follows the current input device.
    return MixerCard::OpenForInput() ? 1 : 0;
}

MMRESULT mixerGetDevCapsW(UINT_PTR mixer_id, MIXERCAPSW* caps, UINT caps_size) {
    if (!caps || caps_size < sizeof(MIXERCAPSW)) {
        return MMSYSERR_INVALPARAM;
    }
    std::shared_ptr<MixerCard> card;
    // Resolved as a mixer id, which also accepts the value of a live HMIXER.
    if (MMRESULT opened =
            Resolve(reinterpret_cast<HMIXEROBJ>(mixer_id), MIXER_OBJECTF_MIXER, &card);
        opened != MMSYSERR_NOERROR) {
        return opened;
    }
    *caps = MIXERCAPSW{};
    CopyName(card->Name(), caps->szPname, MAXPNAMELEN);
    // Counts destination lines only; source lines belong to them.
    caps->cDestinations =
        static_cast<DWORD>(std::count_if(card->Lines().begin(), card->Lines().end(),
                                         [](const LineInfo& line) { return line.is_destination; }));
    return MMSYSERR_NOERROR;
}

MMRESULT mixerOpen(HMIXER* handle, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
    if (!handle) {
        return MMSYSERR_INVALPARAM;
    }
    *handle = nullptr;
    // Only the object-kind bits are allowed in flags, and no notification callback is supported.
    if (callback != 0 || instance != 0 || (flags & ~MIXER_OBJECTF_MASK) != 0) {
        return MMSYSERR_INVALFLAG;
    }
    std::shared_ptr<MixerCard> card;
    if (MMRESULT opened = OpenById(id, flags & MIXER_OBJECTF_MASK, &card);
        opened != MMSYSERR_NOERROR) {
        return opened;
    }
    OpenMixers& mixers = TheMixers();
    std::lock_guard<std::mutex> lock(mixers.mutex);
    // The number is taken and stored under the table's lock, so two opens cannot share one.
    const std::uintptr_t value = mixers.next++;
    mixers.open.emplace(value, std::move(card));
    *handle = reinterpret_cast<HMIXER>(value);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerClose(HMIXER handle) {
    std::shared_ptr<MixerCard> closed;  // freed outside the lock
    OpenMixers& mixers = TheMixers();
    std::lock_guard<std::mutex> lock(mixers.mutex);
    auto it = mixers.open.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == mixers.open.end()) {
        return MMSYSERR_INVALHANDLE;
    }
    // closed was declared before the lock_guard, so the card's last reference here drops after the
    // lock is released.
    closed = std::move(it->second);
    mixers.open.erase(it);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineInfoW(HMIXEROBJ object, MIXERLINEW* line, DWORD flags) {
    if (!line || line->cbStruct < sizeof(MIXERLINEW)) {
        return MMSYSERR_INVALPARAM;
    }
    const DWORD query = flags & MIXER_GETLINEINFOF_QUERYMASK;
    // Query values above MIXER_GETLINEINFOF_COMPONENTTYPE name no lookup.
    if (query > MIXER_GETLINEINFOF_COMPONENTTYPE) {
        return MMSYSERR_INVALFLAG;
    }
    std::shared_ptr<MixerCard> card;
    if (MMRESULT resolved = Resolve(object, flags, &card); resolved != MMSYSERR_NOERROR) {
        return resolved;
    }
    const long index = FindLine(*card, *line, query);
    if (index < 0) {
        return MIXERR_INVALLINE;
    }
    FillLine(*card, static_cast<size_t>(index), line);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineControlsW(HMIXEROBJ object, MIXERLINECONTROLSW* controls, DWORD flags) {
    if (!controls || controls->cbStruct < sizeof(MIXERLINECONTROLSW) || !controls->pamxctrl ||
        controls->cbmxctrl < sizeof(MIXERCONTROLW) || controls->cControls == 0) {
        return MMSYSERR_INVALPARAM;
    }
    const DWORD query = flags & MIXER_GETLINECONTROLSF_QUERYMASK;
    if (query > MIXER_GETLINECONTROLSF_ONEBYTYPE) {
        return MMSYSERR_INVALFLAG;
    }
    std::shared_ptr<MixerCard> card;
    if (MMRESULT resolved = Resolve(object, flags, &card); resolved != MMSYSERR_NOERROR) {
        return resolved;
    }
    const std::vector<LineInfo>& lines = card->Lines();
    size_t line = 0;
    bool volume = false;
    // dwControlID and dwControlType share storage, so each mode reads only the field it names.
    if (query == MIXER_GETLINECONTROLSF_ONEBYID) {
        if (!audio::ControlLine(controls->dwControlID, lines.size(), &line, &volume) ||
            !HasControl(lines[line], volume)) {
            return MIXERR_INVALCONTROL;
        }
        FillControl(*card, line, volume, controls->pamxctrl);
        return MMSYSERR_NOERROR;
    }
    line = controls->dwLineID - audio::kLineIdBase;
    // IDs below kLineIdBase are rejected explicitly instead of relying on the difference alone.
    if (controls->dwLineID < audio::kLineIdBase || line >= lines.size()) {
        return MIXERR_INVALLINE;
    }
    if (query == MIXER_GETLINECONTROLSF_ONEBYTYPE) {
        volume = controls->dwControlType == MIXERCONTROL_CONTROLTYPE_VOLUME;
        // Any type other than VOLUME or MUTE, or a control the line lacks, is an invalid control.
        if ((!volume && controls->dwControlType != MIXERCONTROL_CONTROLTYPE_MUTE) ||
            !HasControl(lines[line], volume)) {
            return MIXERR_INVALCONTROL;
        }
        FillControl(*card, line, volume, controls->pamxctrl);
        return MMSYSERR_NOERROR;
    }
    // All of the line's controls: exactly as many as it has.
    const DWORD count = (lines[line].has_mute ? 1 : 0) + (lines[line].has_volume ? 1 : 0);
    if (controls->cControls != count) {
        return MMSYSERR_INVALPARAM;
    }
    // Mute comes first, then volume: a line with both gets mute in pamxctrl[0] and volume in
    // pamxctrl[1].
    MIXERCONTROLW* out = controls->pamxctrl;
    if (lines[line].has_mute) {
        FillControl(*card, line, false, out++);
    }
    if (lines[line].has_volume) {
        FillControl(*card, line, true, out);
    }
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetControlDetailsW(HMIXEROBJ object, MIXERCONTROLDETAILS* details, DWORD flags) {
    ControlCall call;
    if (MMRESULT found = FindControl(object, details, flags, &call); found != MMSYSERR_NOERROR) {
        return found;
    }
    MixerCard* card = call.card.get();
    const LineInfo& line = card->Lines()[call.line];
    const bool volume = call.volume;
    auto* bytes = static_cast<unsigned char*>(details->paDetails);
    // Each channel slot, at channel × cbDetails bytes (0 and 4 for two 4-byte values), gets the
    // card's single value, read again for each slot.
    for (DWORD channel = 0; channel < details->cChannels; ++channel) {
        void* value = bytes + channel * details->cbDetails;
        if (volume) {
            auto* out = static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(value);
            if (!card->GetVolume(line, &out->dwValue)) {
                return MMSYSERR_ERROR;
            }
        } else {
            bool muted = false;
            if (!card->GetMute(line, &muted)) {
                return MMSYSERR_ERROR;
            }
            static_cast<MIXERCONTROLDETAILS_BOOLEAN*>(value)->fValue = muted ? 1 : 0;
        }
    }
    return MMSYSERR_NOERROR;
}

MMRESULT mixerSetControlDetails(HMIXEROBJ object, MIXERCONTROLDETAILS* details, DWORD flags) {
    ControlCall call;
    if (MMRESULT found = FindControl(object, details, flags, &call); found != MMSYSERR_NOERROR) {
        return found;
    }
    // The controls are uniform: the first channel's value sets them all.
    MixerCard* card = call.card.get();
    const LineInfo& line = card->Lines()[call.line];
    if (call.volume) {
        // Only the first value is read, even when cChannels gives one value per channel.
        const DWORD value = static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails)->dwValue;
        if (value > audio::kVolumeMaximum) {
            return MIXERR_INVALVALUE;
        }
        return card->SetVolume(line, value) ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
    }
    // Any nonzero fValue mutes the line.
    const LONG value = static_cast<MIXERCONTROLDETAILS_BOOLEAN*>(details->paDetails)->fValue;
    return card->SetMute(line, value != 0) ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}

}  // namespace win
