/*
 * Turns a card's control summaries into the mixer line table, and supplies the control numbering
 * and volume scaling that the mixer calls use. BuildLines looks up two fixed groups in order,
 * speakers then wave-in, each a destination kind with its source kinds. A group is added only when
 * at least one of its kinds matches an element. Its destination line comes first and its found
 * sources follow. Each line keeps its element's index into the summaries, or -1 for a destination
 * with no control of its own.
 */
#include "platform/audio/mixer_lines.h"

#include <algorithm>

#include "platform/win/utf8.h"

namespace win::audio {

namespace {

// How a line finds its element: by its whole name, or (for the microphone,
// whose control drivers name "Mic", "Front Mic", "Internal Mic", ...) by a
// part of it, never a boost control.
struct LineKind {
    // The component type the line reports.
    DWORD component;
    // The element side the line uses, and the side an element must have to match.
    bool capture;
    const char* name;
    // True matches name anywhere in the element's name; false needs the whole name.
    bool name_is_part;
};

constexpr LineKind kSpeakers = {MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, false, "Master", false};
// Array order fixes source numbers only among the sources found, e.g. Line is source 1 when a
// microphone was found and source 0 when none was.
constexpr LineKind kSpeakerSources[] = {
    {MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, false, "PCM", false},
    {MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER, false, "Synth", false},
};
constexpr LineKind kWaveIn = {MIXERLINE_COMPONENTTYPE_DST_WAVEIN, true, "Capture", false};
constexpr LineKind kWaveInSources[] = {
    {MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, true, "Mic", true},
    {MIXERLINE_COMPONENTTYPE_SRC_ANALOG, true, "Line", false},
};

// An element counts for a side only with a volume or switch there, so a playback-only "Mic" never
// becomes the microphone.
bool HasSide(const ElementInfo& element, bool capture) {
    return capture ? element.capture_volume || element.capture_switch
                   : element.playback_volume || element.playback_switch;
}

bool NameFits(const LineKind& kind, const std::string& name) {
    if (!kind.name_is_part) {
        return name == kind.name;
    }
    // E.g. "Front Mic" fits the microphone kind but "Mic Boost" does not; both comparisons are
    // case-sensitive.
    return name.find(kind.name) != std::string::npos && name.find("Boost") == std::string::npos;
}

// The first fitting element in order wins, so "Front Mic" listed before "Internal Mic" is the one
// taken. Only index-0 elements are considered, so a second control of the same name never becomes
// a line.
int FindElement(const LineKind& kind, const std::vector<ElementInfo>& elements) {
    for (size_t i = 0; i < elements.size(); ++i) {
        if (elements[i].index == 0 && NameFits(kind, elements[i].name) &&
            HasSide(elements[i], kind.capture)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

LineInfo MakeLine(const LineKind& kind, int element, const std::vector<ElementInfo>& elements) {
    LineInfo line;
    line.component = kind.component;
    line.capture = kind.capture;
    line.element = element;
    // Without an element, has_volume and has_mute stay false and the kind's own name becomes the
    // display name.
    if (element >= 0) {
        const ElementInfo& found = elements[static_cast<size_t>(element)];
        line.has_volume = kind.capture ? found.capture_volume : found.playback_volume;
        line.has_mute = kind.capture ? found.capture_switch : found.playback_switch;
        line.name = utf8::Decode(found.name);
    } else {
        line.name = utf8::Decode(kind.name);
    }
    return line;
}

// Adds a destination and its sources; nothing when none of them exists.
template <size_t N>
void AddDestination(const LineKind& kind, const LineKind (&sources)[N],
                    const std::vector<ElementInfo>& elements, std::vector<LineInfo>* lines,
                    DWORD* destinations) {
    std::vector<LineInfo> found;
    for (const LineKind& source : sources) {
        const int element = FindElement(source, elements);
        if (element >= 0) {
            found.push_back(MakeLine(source, element, elements));
        }
    }
    // Sources are searched first, so a group whose own control is missing still appears when a
    // source exists, e.g. a lone "Mic" gives a WAVEIN destination with element -1.
    const int own = FindElement(kind, elements);
    if (own < 0 && found.empty()) {
        return;
    }
    LineInfo destination = MakeLine(kind, own, elements);
    destination.is_destination = true;
    // The count of groups already added, so WAVEIN is destination 0 when no speaker control
    // exists.
    destination.destination = *destinations;
    destination.connections = static_cast<DWORD>(found.size());
    lines->push_back(destination);
    for (size_t i = 0; i < found.size(); ++i) {
        found[i].destination = *destinations;
        found[i].source = static_cast<DWORD>(i);
        lines->push_back(found[i]);
    }
    ++*destinations;
}

}  // namespace

std::vector<LineInfo> BuildLines(const std::vector<ElementInfo>& elements) {
    std::vector<LineInfo> lines;
    DWORD destinations = 0;
    AddDestination(kSpeakers, kSpeakerSources, elements, &lines, &destinations);
    AddDestination(kWaveIn, kWaveInSources, elements, &lines, &destinations);
    return lines;
}

DWORD MuteControlId(size_t line) {
    return static_cast<DWORD>(2 * line + 1);
}
DWORD VolumeControlId(size_t line) {
    return static_cast<DWORD>(2 * line + 2);
}

bool ControlLine(DWORD control_id, size_t line_count, size_t* line, bool* volume) {
    // Id 0 is refused before the subtraction so it cannot wrap. E.g. id 7 with 3 lines gives (7 -
    // 1) / 2 = 3, which is out of range.
    if (control_id == 0 || (control_id - 1) / 2 >= line_count) {
        return false;
    }
    *line = (control_id - 1) / 2;
    *volume = (control_id - 1) % 2 == 1;
    return true;
}

DWORD ToMixerVolume(long value, long minimum, long maximum) {
    // An empty or inverted range maps everything to 0, and values beyond either end are clamped.
    if (maximum <= minimum || value <= minimum) {
        return 0;
    }
    if (value >= maximum) {
        return kVolumeMaximum;
    }
    const long long range = maximum - minimum;
    // Rounds to nearest, e.g. 50 in 0..100 gives (50 × 65535 + 50) / 100 = 32768. The long long
    // product keeps wide ranges from overflowing.
    return static_cast<DWORD>(
        ((value - minimum) * static_cast<long long>(kVolumeMaximum) + range / 2) / range);
}

long FromMixerVolume(DWORD volume, long minimum, long maximum) {
    // A degenerate range can only be written as its minimum.
    if (maximum <= minimum) {
        return minimum;
    }
    const long long range = maximum - minimum;
    // The volume is clamped first. E.g. 32768 over -6400..0 gives (32768 × 6400 + 32767) / 65535 =
    // 3200, hence -3200.
    const long long scaled =
        (std::min<DWORD>(volume, kVolumeMaximum) * range + kVolumeMaximum / 2) / kVolumeMaximum;
    return minimum + static_cast<long>(scaled);
}

}  // namespace win::audio
