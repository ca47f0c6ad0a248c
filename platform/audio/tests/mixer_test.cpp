// The mixer calls of an input without a mixer (the file plugin, no sound
// card), and the table that turns a card's controls into lines.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "platform/audio/endpoint_volume.h"
#include "platform/audio/mixer.h"
#include "platform/audio/mixer_lines.h"
#include "tests/support/alsa_test_pcm.h"
#include "tests/support/test_home.h"

namespace {

using win::audio::BuildLines;
using win::audio::ElementInfo;
using win::audio::LineInfo;

// Both ways an input can lack a mixer, a file-plugin PCM with no control device and a PCM name
// ALSA does not know, must give the same no-device answers from the count, caps, open, line query
// and endpoint volume.
TEST(MixerTest, AnInputWithoutAMixerGivesTheNoDeviceAnswers) {
    mirel::test::TestHome home;
    for (bool file_input : {true, false}) {
        SCOPED_TRACE(file_input ? "file plugin" : "missing PCM");
        // Declared inside the loop, so the file PCM is gone before the missing-name pass.
        std::unique_ptr<mirel::test::AlsaTestPcm> pcm;
        if (file_input) {
            pcm = std::make_unique<mirel::test::AlsaTestPcm>(home.Root(),
                                                             mirel::test::MakeTone(0.1, 1));
        } else {
            // The final 1 overwrites any value already in the environment.
            setenv("MIREL_AUDIO_INPUT", "mirel_no_such_pcm", 1);
        }
        EXPECT_EQ(win::mixerGetNumDevs(), 0u);
        win::MIXERCAPSW caps;
        EXPECT_EQ(win::mixerGetDevCapsW(0, &caps, sizeof(caps)), win::MMSYSERR_NODRIVER);
        // Seeded non-null so the next check shows that a failed open clears the handle.
        win::HMIXER mixer = reinterpret_cast<win::HMIXER>(1);
        EXPECT_EQ(win::mixerOpen(&mixer, 0, 0, 0, win::MIXER_OBJECTF_WAVEIN),
                  win::MMSYSERR_NODRIVER);
        EXPECT_EQ(mixer, nullptr);
        EXPECT_EQ(win::mixerOpen(&mixer, 0, 0, 0, win::MIXER_OBJECTF_MIXER),
                  win::MMSYSERR_NODRIVER);
        // Id 1 is out of range even with no mixer at all, so it reports a bad id rather than no
        // driver.
        EXPECT_EQ(win::mixerOpen(&mixer, 1, 0, 0, win::MIXER_OBJECTF_MIXER),
                  win::MMSYSERR_BADDEVICEID)
            << "there is never a second mixer";

        // Queries by id open the mixer for the call: the same answer.
        win::MIXERLINEW line;
        line.dwComponentType = win::MIXERLINE_COMPONENTTYPE_SRC_ANALOG;
        EXPECT_EQ(
            win::mixerGetLineInfoW(
                nullptr, &line, win::MIXER_OBJECTF_WAVEIN | win::MIXER_GETLINEINFOF_COMPONENTTYPE),
            win::MMSYSERR_NODRIVER);

        std::unique_ptr<win::AudioEndpointVolume> endpoint;
        // The endpoint volume over the same input also finds nothing and leaves the out pointer
        // null.
        EXPECT_EQ(win::AudioEndpointVolume::OpenDefaultCapture(&endpoint), win::E_NOTFOUND);
        EXPECT_EQ(endpoint, nullptr);
    }
}

// Made-up and null handles, missing or short records and unsupported flags are each refused with
// their own error, with no input set up.
TEST(MixerTest, HandlesAndRecordsAreChecked) {
    // A value no open call has returned.
    const auto made_up = reinterpret_cast<win::HMIXER>(0x4D580999);
    EXPECT_EQ(win::mixerClose(made_up), win::MMSYSERR_INVALHANDLE);
    EXPECT_EQ(win::mixerClose(nullptr), win::MMSYSERR_INVALHANDLE);
    win::MIXERLINEW line;
    const auto object = reinterpret_cast<win::HMIXEROBJ>(made_up);
    EXPECT_EQ(win::mixerGetLineInfoW(
                  object, &line, win::MIXER_OBJECTF_HMIXER | win::MIXER_GETLINEINFOF_COMPONENTTYPE),
              win::MMSYSERR_INVALHANDLE);
    // A null record is a parameter error even though the handle is bad too, so the record is
    // checked before the handle.
    EXPECT_EQ(win::mixerGetLineInfoW(object, nullptr, win::MIXER_OBJECTF_HMIXER),
              win::MMSYSERR_INVALPARAM);
    // A cbStruct too small for the record is refused the same way, again ahead of the handle.
    line.cbStruct = 8;
    EXPECT_EQ(win::mixerGetLineInfoW(object, &line, win::MIXER_OBJECTF_HMIXER),
              win::MMSYSERR_INVALPARAM);
    win::MIXERLINECONTROLSW controls;
    EXPECT_EQ(
        win::mixerGetLineControlsW(
            object, &controls, win::MIXER_OBJECTF_HMIXER | win::MIXER_GETLINECONTROLSF_ONEBYTYPE),
        win::MMSYSERR_INVALPARAM)
        << "no control record to fill";
    win::MIXERCONTROLW control;
    // With one record to fill, the arguments pass and the made-up handle is what gets refused.
    controls.cControls = 1;
    controls.pamxctrl = &control;
    EXPECT_EQ(
        win::mixerGetLineControlsW(
            object, &controls, win::MIXER_OBJECTF_HMIXER | win::MIXER_GETLINECONTROLSF_ONEBYTYPE),
        win::MMSYSERR_INVALHANDLE);
    // A valid one-channel boolean record, so only the handle can be wrong for the get and the set
    // below.
    win::MIXERCONTROLDETAILS details;
    win::MIXERCONTROLDETAILS_BOOLEAN value;
    details.cChannels = 1;
    details.cbDetails = sizeof(value);
    details.paDetails = &value;
    EXPECT_EQ(win::mixerGetControlDetailsW(object, &details, win::MIXER_OBJECTF_HMIXER),
              win::MMSYSERR_INVALHANDLE);
    EXPECT_EQ(win::mixerSetControlDetails(object, &details, win::MIXER_OBJECTF_HMIXER),
              win::MMSYSERR_INVALHANDLE);
    win::HMIXER opened = nullptr;
    EXPECT_EQ(win::mixerOpen(&opened, 0, 1234, 0, 0), win::MMSYSERR_INVALFLAG) << "no callbacks";
    EXPECT_EQ(win::mixerOpen(nullptr, 0, 0, 0, 0), win::MMSYSERR_INVALPARAM);
    // With HWAVEIN the id is read as a wave-in handle, and one never opened is refused.
    EXPECT_EQ(win::mixerOpen(&opened, 0x57490999, 0, 0, win::MIXER_OBJECTF_HWAVEIN),
              win::MMSYSERR_INVALHANDLE)
        << "not an open input";
    std::unique_ptr<win::AudioEndpointVolume>* none = nullptr;
    // A null out pointer gives E_POINTER.
    EXPECT_EQ(win::AudioEndpointVolume::OpenDefaultCapture(none), win::E_POINTER);
}

// An element with volume and switch on the playback side only.
ElementInfo Playback(const char* name) {
    ElementInfo element;
    element.name = name;
    element.playback_volume = true;
    element.playback_switch = true;
    return element;
}

// A capture-only element; the flags let a test drop the volume or the switch, e.g. "Front Mic"
// with a switch only.
ElementInfo Capture(const char* name, bool volume = true, bool with_switch = true) {
    ElementInfo element;
    element.name = name;
    element.capture_volume = volume;
    element.capture_switch = with_switch;
    return element;
}

TEST(MixerLinesTest, ACardsControlsBecomeDestinationsAndSources) {
    // A typical laptop card: playback controls, capture, two microphones and
    // a boost control that must not be taken for the microphone.
    std::vector<ElementInfo> card = {Playback("Master"),
                                     Playback("PCM"),
                                     Capture("Mic Boost"),
                                     Capture("Capture"),
                                     Capture("Front Mic", false, true),
                                     Capture("Internal Mic"),
                                     Capture("Line", true, false)};
    const std::vector<LineInfo> lines = BuildLines(card);
    struct Expected {
        win::DWORD component;
        bool is_destination;
        win::DWORD destination;
        win::DWORD source;
        int element;
        bool has_volume;
        bool has_mute;
    };
    // Mic Boost (2) is skipped by name, Front Mic (4) beats Internal Mic (5) by coming first, and
    // Line (6) is source 1 of destination 1, with a volume but no mute.
    const Expected expected[] = {
        {win::MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, true, 0, 0, 0, true, true},
        {win::MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, false, 0, 0, 1, true, true},
        {win::MIXERLINE_COMPONENTTYPE_DST_WAVEIN, true, 1, 0, 3, true, true},
        {win::MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, false, 1, 0, 4, false, true},
        {win::MIXERLINE_COMPONENTTYPE_SRC_ANALOG, false, 1, 1, 6, true, false},
    };
    ASSERT_EQ(lines.size(), std::size(expected));
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].component, expected[i].component);
        EXPECT_EQ(lines[i].is_destination, expected[i].is_destination);
        EXPECT_EQ(lines[i].destination, expected[i].destination);
        EXPECT_EQ(lines[i].source, expected[i].source);
        EXPECT_EQ(lines[i].element, expected[i].element);
        EXPECT_EQ(lines[i].has_volume, expected[i].has_volume);
        EXPECT_EQ(lines[i].has_mute, expected[i].has_mute);
    }
    // Speakers have PCM as their only source, since no Synth exists; wave-in has the microphone
    // and Line.
    EXPECT_EQ(lines[0].connections, 1u);
    EXPECT_EQ(lines[2].connections, 2u);
    EXPECT_TRUE(lines[2].capture);
    EXPECT_FALSE(lines[0].capture);
}

TEST(MixerLinesTest, AUsbMicrophoneWithoutCaptureControlStillHasTheWaveInDestination) {
    // There is no Capture element, yet the WAVEIN destination exists with element -1 and no
    // controls, because its microphone source was found.
    const std::vector<LineInfo> lines = BuildLines({Capture("Mic")});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].component, win::MIXERLINE_COMPONENTTYPE_DST_WAVEIN);
    EXPECT_EQ(lines[0].element, -1);
    EXPECT_FALSE(lines[0].has_volume || lines[0].has_mute);
    EXPECT_EQ(lines[1].component, win::MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE);
    EXPECT_TRUE(BuildLines({Playback("Mic")}).empty()) << "a playback-only microphone is no input";
    // No elements give no lines, which OpenForInput treats as no mixer.
    EXPECT_TRUE(BuildLines({}).empty());
}

TEST(MixerLinesTest, VolumesScaleOverTheControlsRange) {
    using win::audio::FromMixerVolume;
    using win::audio::ToMixerVolume;
    struct Case {
        long minimum, maximum, value;
        win::DWORD volume;
    };
    // The cases cover both ends, a midpoint rounding up (32767.5 to 32768), a negative range,
    // values outside the range clamped, and an empty range giving 0.
    for (const Case& c : {Case{0, 31, 0, 0}, Case{0, 31, 31, 65535}, Case{0, 100, 50, 32768},
                          Case{-6400, 0, -3200, 32768}, Case{0, 31, -5, 0}, Case{0, 31, 40, 65535},
                          Case{5, 5, 5, 0}}) {
        EXPECT_EQ(ToMixerVolume(c.value, c.minimum, c.maximum), c.volume)
            << c.minimum << ".." << c.maximum << " " << c.value;
    }
    // Every step of a small range comes back as itself.
    for (long value = 0; value <= 31; ++value) {
        // E.g. 15 maps to (15 × 65535 + 15) / 31 = 31710 and back to (31710 × 31 + 32767) / 65535
        // = 15.
        EXPECT_EQ(FromMixerVolume(ToMixerVolume(value, 0, 31), 0, 31), value);
    }
    // 70000 is clamped to 65535 before scaling, so it yields 31 rather than a value past the top.
    EXPECT_EQ(FromMixerVolume(70000, 0, 31), 31) << "above the top is the top";
    EXPECT_EQ(FromMixerVolume(0, -6400, 0), -6400);
}

TEST(MixerLinesTest, ControlIdsNameOneLineAndKind) {
    // Seeded with 9 so a successful call visibly overwrites it.
    size_t line = 9;
    bool volume = false;
    EXPECT_TRUE(win::audio::ControlLine(win::audio::VolumeControlId(2), 3, &line, &volume));
    EXPECT_EQ(line, 2u);
    EXPECT_TRUE(volume);
    EXPECT_TRUE(win::audio::ControlLine(win::audio::MuteControlId(0), 3, &line, &volume));
    EXPECT_EQ(line, 0u);
    EXPECT_FALSE(volume);
    EXPECT_FALSE(win::audio::ControlLine(0, 3, &line, &volume));
    EXPECT_FALSE(win::audio::ControlLine(win::audio::MuteControlId(3), 3, &line, &volume));
}

}  // namespace
