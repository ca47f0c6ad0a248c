/*
 * Opens the ALSA simple-element mixer on the control device of the capture input and presents it
 * as the line table that BuildLines makes, with mute and volume reads and writes per line.
 * OpenForInput resolves the control name, then attaches, registers and loads the mixer. It
 * collects the active elements in enumeration order next to their ElementInfo summaries, so a
 * LineInfo's element index picks the same element in both vectors. It returns null when any step
 * fails or no line comes out. Each per-line call takes mutex_ and goes through Element, which
 * checks the index and processes pending mixer events before the element is used.
 */
#include "platform/audio/mixer_card.h"

#include <cstdlib>

#include "platform/audio/alsa_input.h"
#include "platform/win/utf8.h"

namespace win::audio {

namespace {

// Mute is read from this one channel only, so a switch that differs per channel reports its
// front-left value; SetMute still writes every channel.
constexpr snd_mixer_selem_channel_id_t kFirstChannel = SND_MIXER_SCHN_FRONT_LEFT;

// Copies what the line table needs from a live element and turns ALSA's int answers into bools, so
// BuildLines works on plain data.
ElementInfo Describe(snd_mixer_elem_t* element) {
    ElementInfo info;
    info.name = snd_mixer_selem_get_name(element);
    info.index = snd_mixer_selem_get_index(element);
    info.playback_volume = snd_mixer_selem_has_playback_volume(element) != 0;
    info.playback_switch = snd_mixer_selem_has_playback_switch(element) != 0;
    info.capture_volume = snd_mixer_selem_has_capture_volume(element) != 0;
    info.capture_switch = snd_mixer_selem_has_capture_switch(element) != 0;
    return info;
}

// Display name of the mixer: the card's name read through the control device. It falls back to the
// control name itself, e.g. "hw:0", when the control does not open, the info cannot be allocated
// or read, or the card reports an empty name.
std::wstring CardName(const std::string& control) {
    snd_ctl_t* ctl = nullptr;
    if (snd_ctl_open(&ctl, control.c_str(), SND_CTL_NONBLOCK) < 0) {
        return utf8::Decode(control);
    }
    snd_ctl_card_info_t* info = nullptr;
    // Set before the lookup so every failure below still returns the control name.
    std::wstring name = utf8::Decode(control);
    if (snd_ctl_card_info_malloc(&info) == 0) {
        if (snd_ctl_card_info(ctl, info) == 0 && *snd_ctl_card_info_get_name(info)) {
            name = utf8::Decode(snd_ctl_card_info_get_name(info));
        }
        snd_ctl_card_info_free(info);
    }
    // Reached on every path after a successful open; the info record is freed before this.
    snd_ctl_close(ctl);
    return name;
}

}  // namespace

// A numbered card gives its hw control, e.g. card 1 gives "hw:1"; a negative answer means no card,
// and the input PCM's own name is tried as the control device.
std::string MixerCard::ControlNameForInput() {
    const int card = InputCard();
    if (card >= 0) {
        return "hw:" + std::to_string(card);
    }
    return InputPcmName();
}

std::unique_ptr<MixerCard> MixerCard::OpenForInput() {
    RouteAlsaMessages();
    const std::string control = ControlNameForInput();
    snd_mixer_t* raw = nullptr;
    if (snd_mixer_open(&raw, 0) < 0) {
        return nullptr;
    }
    // Owns the handle from here on, so each early return below closes the mixer.
    MixerPtr mixer(raw);
    // A card-less input without a control device of its name (ALSA's file
    // plugin, the null PCM) has no mixer: the attach fails.
    if (snd_mixer_attach(raw, control.c_str()) < 0 ||
        snd_mixer_selem_register(raw, nullptr, nullptr) < 0 || snd_mixer_load(raw) < 0) {
        return nullptr;
    }
    // Kept in step with described: entry i of both is the same element, and LineInfo::element
    // indexes both.
    std::vector<snd_mixer_elem_t*> elements;
    std::vector<ElementInfo> described;
    for (snd_mixer_elem_t* element = snd_mixer_first_elem(raw); element;
         element = snd_mixer_elem_next(element)) {
        // Inactive elements are left out, so the line table never picks one.
        if (snd_mixer_selem_is_active(element)) {
            elements.push_back(element);
            described.push_back(Describe(element));
        }
    }
    std::vector<LineInfo> lines = BuildLines(described);
    // A mixer with none of the known controls counts as no mixer.
    if (lines.empty()) {
        return nullptr;
    }
    return std::unique_ptr<MixerCard>(
        new MixerCard(std::move(mixer), std::move(elements), std::move(lines), CardName(control)));
}

MixerCard::MixerCard(MixerPtr mixer, std::vector<snd_mixer_elem_t*> elements,
                     std::vector<LineInfo> lines, std::wstring name)
    : mixer_(std::move(mixer)),
      elements_(std::move(elements)),
      lines_(std::move(lines)),
      name_(std::move(name)) {}

// Returns null for an index outside elements_, which covers a line without controls (element -1).
// Every caller holds mutex_ while this runs.
snd_mixer_elem_t* MixerCard::Element(const LineInfo& line) {
    if (line.element < 0 || static_cast<size_t>(line.element) >= elements_.size()) {
        return nullptr;
    }
    // Values another program changed meanwhile are read fresh.
    snd_mixer_handle_events(mixer_.get());
    return elements_[static_cast<size_t>(line.element)];
}

unsigned MixerCard::Channels(const LineInfo& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    snd_mixer_elem_t* element = Element(line);
    if (!element) {
        // A line without an element counts as one channel.
        return 1;
    }
    const bool mono = line.capture ? snd_mixer_selem_is_capture_mono(element)
                                   : snd_mixer_selem_is_playback_mono(element);
    return mono ? 1 : 2;
}

// Returns false, leaving *muted untouched, for a line without an element or switch or when the
// read fails. A switch that is on means not muted, so on == 0 gives true.
bool MixerCard::GetMute(const LineInfo& line, bool* muted) {
    std::lock_guard<std::mutex> lock(mutex_);
    snd_mixer_elem_t* element = Element(line);
    if (!element || !line.has_mute) {
        return false;
    }
    int on = 0;
    const int result = line.capture
                           ? snd_mixer_selem_get_capture_switch(element, kFirstChannel, &on)
                           : snd_mixer_selem_get_playback_switch(element, kFirstChannel, &on);
    if (result < 0) {
        return false;
    }
    *muted = on == 0;
    return true;
}

bool MixerCard::SetMute(const LineInfo& line, bool muted) {
    std::lock_guard<std::mutex> lock(mutex_);
    snd_mixer_elem_t* element = Element(line);
    if (!element || !line.has_mute) {
        return false;
    }
    // Muting turns the switch off; the value goes to every channel of the line's side.
    const int on = muted ? 0 : 1;
    return (line.capture ? snd_mixer_selem_set_capture_switch_all(element, on)
                         : snd_mixer_selem_set_playback_switch_all(element, on)) >= 0;
}

// Has no index check of its own: it reads elements_ directly, so a line must first pass Element,
// as VolumeElement does.
bool MixerCard::Range(const LineInfo& line, long* minimum, long* maximum) {
    snd_mixer_elem_t* element = elements_[static_cast<size_t>(line.element)];
    return (line.capture
                ? snd_mixer_selem_get_capture_volume_range(element, minimum, maximum)
                : snd_mixer_selem_get_playback_volume_range(element, minimum, maximum)) >= 0;
}

snd_mixer_elem_t* MixerCard::VolumeElement(const LineInfo& line, long* minimum, long* maximum) {
    snd_mixer_elem_t* element = Element(line);
    // The short-circuit order keeps Range from running on a line whose element failed the index
    // check or has no volume.
    if (!element || !line.has_volume || !Range(line, minimum, maximum)) {
        return nullptr;
    }
    return element;
}

bool MixerCard::GetVolume(const LineInfo& line, DWORD* volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    long minimum = 0;
    long maximum = 0;
    snd_mixer_elem_t* element = VolumeElement(line, &minimum, &maximum);
    if (!element) {
        return false;
    }
    // The mean of the channels there are.
    long long sum = 0;
    int count = 0;
    // Walks every ALSA channel position and skips those the element lacks or that fail to read.
    // E.g. left 20 and right 30 in 0..31 give a mean of 25, which maps to (25 × 65535 + 15) / 31 =
    // 52851.
    for (int channel = 0; channel <= SND_MIXER_SCHN_LAST; ++channel) {
        const auto id = static_cast<snd_mixer_selem_channel_id_t>(channel);
        const bool has = line.capture ? snd_mixer_selem_has_capture_channel(element, id)
                                      : snd_mixer_selem_has_playback_channel(element, id);
        long value = 0;
        if (!has || (line.capture ? snd_mixer_selem_get_capture_volume(element, id, &value)
                                  : snd_mixer_selem_get_playback_volume(element, id, &value)) < 0) {
            continue;
        }
        // A long long sum, so adding many channels of large values cannot overflow a long.
        sum += value;
        ++count;
    }
    // No readable channel at all is reported as a failure, not as volume 0.
    if (count == 0) {
        return false;
    }
    *volume = ToMixerVolume(static_cast<long>(sum / count), minimum, maximum);
    return true;
}

bool MixerCard::SetVolume(const LineInfo& line, DWORD volume) {
    std::lock_guard<std::mutex> lock(mutex_);
    long minimum = 0;
    long maximum = 0;
    snd_mixer_elem_t* element = VolumeElement(line, &minimum, &maximum);
    if (!element) {
        return false;
    }
    // One scaled value is written to all channels, so every channel ends up at the same level.
    const long value = FromMixerVolume(volume, minimum, maximum);
    return (line.capture ? snd_mixer_selem_set_capture_volume_all(element, value)
                         : snd_mixer_selem_set_playback_volume_all(element, value)) >= 0;
}

}  // namespace win::audio
