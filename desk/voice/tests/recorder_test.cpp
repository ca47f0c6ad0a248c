// The recorder over the real sound input: ALSA's file plugin feeds it known
// tones through the capture path, the real encoder library writes the MP3
// files, libmpg123 decodes them; stand-in encoder libraries misbehave.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "desk/core/posted/mrdk_messages.h"
#include "desk/voice/audio_play_rec.h"
#include "desk/voice/mic_volume.h"
#include "desk/voice/mixer.h"
#include "desk/voice/record_device.h"
#include "desk/voice/tests/sound_check.h"
#include "desk/voice/voice_recorder.h"
#include "platform/win/files.h"
#include "platform/win/folders.h"
#include "platform/win/ui/dialogs.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"
#include "tests/support/alsa_test_pcm.h"
#include "tests/support/mp3_check.h"
#include "tests/support/test_home.h"

namespace {

using mirel::test::AlsaTestPcm;
using mirel::test::DecodeMp3File;
using mirel::test::MakeTone;
using mirel::test::ReadFile;
using mirel::test::ToneEnergy;

constexpr long kRate = 22050;
// The samples of an MP3 frame (MPEG-1 Layer III; twice those at 22050 Hz).
constexpr std::size_t kFrameSamples = 1152;

// The recorder's parent: counts the finished recordings it is told of.
class ParentWindow : public DuiLib::WindowImplBase {
public:
    int finished = 0;

protected:
    DuiLib::CDuiString GetSkinFolder() override { return L""; }
    DuiLib::CDuiString GetSkinFile() override {
        return L"<Window size=\"200,100\"><VerticalLayout/></Window>";
    }
    DuiLib::LPCTSTR GetWindowClassName() const override { return L"VoiceTestParent"; }
    DuiLib::LRESULT HandleMessage(DuiLib::UINT msg, DuiLib::WPARAM wparam,
                                  DuiLib::LPARAM lparam) override {
        if (msg == WM_MRDK_RECORD_FINISHED && wparam == 0 && lparam == 0) {
            ++finished;
            return 0;
        }
        return WindowImplBase::HandleMessage(msg, wparam, lparam);
    }
};

std::uint32_t Le32(const std::string& bytes, size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

std::string Le16Bytes(std::uint16_t value) {
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string Le32Bytes(std::uint32_t value) {
    return Le16Bytes(value & 0xFFFF) + Le16Bytes(value >> 16);
}

// One channel (0 left, 1 right) of interleaved 16-bit stereo bytes.
std::string ChannelBytes(const std::string& stereo, int channel) {
    std::string one;
    for (size_t i = 2 * channel; i + 1 < stereo.size(); i += 4) {
        one.append(stereo, i, 2);
    }
    return one;
}

size_t OpenFileCount() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

bool LibraryLoaded(const std::string& name) {
    return ReadFile("/proc/self/maps").find(name) != std::string::npos;
}

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(win::InitUi(win::UiMode::Headless));
        const std::string source = getenv("MIREL_SOURCE_DIR");
        DuiLib::CPaintManagerUI::SetResourcePath(
            win::FromSystemPath(source + "/skin/MirelDesk/").c_str());
        parent_hwnd_ = parent_.Create(nullptr, L"parent", win::WS_POPUP, 0, 0, 0, 200, 100);
        ASSERT_TRUE(parent_hwnd_);
        recorder_ = std::make_unique<CAudioPlayRec>();
        ASSERT_TRUE(recorder_->Create(parent_hwnd_, nullptr));
        ASSERT_EQ(recorder_->State(), kRecorderReady);
        // The product folder is the test's program folder, as bin/ is
        // MirelDesk's: the encoder library is found beside it.
        win::OverrideModuleFolderForTest(win::FromSystemPath(getenv("MIREL_PRODUCT_DIR")));
    }

    void TearDown() override {
        win::OverrideModuleFolderForTest(L"");
        recorder_.reset();
        if (parent_hwnd_ && win::IsWindow(parent_hwnd_)) {
            win::DestroyWindow(parent_hwnd_);
        }
    }

    std::string Path(const std::string& name) const { return home_.Tmp() + "/" + name; }

    // Records the input for as long as its samples last (and a second more),
    // stops as the page does and waits until the parent is told.
    void Record(int mode, const std::string& path, double seconds) {
        const int before = parent_.finished;
        ASSERT_TRUE(recorder_->StartRecord(mode, win::FromSystemPath(path)));
        EXPECT_EQ(recorder_->State(), kRecorderRecording);
        win::PumpMessages(static_cast<int>(seconds * 1000) + 1000);
        recorder_->Stop();
        ASSERT_TRUE(win::PumpUntil([&] { return parent_.finished == before + 1; }, 5000));
        ASSERT_TRUE(win::PumpUntil([&] { return recorder_->State() == kRecorderReady; }, 5000));
    }

    mirel::test::TestHome home_;
    ParentWindow parent_;
    DuiLib::HWND parent_hwnd_ = nullptr;
    std::unique_ptr<CAudioPlayRec> recorder_;
};

TEST_F(RecorderTest, AWavFileHoldsTheCapturedSamplesByteForByte) {
    const std::string stereo = MakeTone(1.0, 2, 440, 1000);
    struct Case {
        const char* what;
        int mode;
        const char* name;
        std::string input;     // what the sound input plays
        std::string expected;  // what the file's samples must be
        int channels;
    } cases[] = {
        {"mono", kRecordMono, "answer.wav", MakeTone(3.0, 1), MakeTone(3.0, 1), 1},
        {"an upper-case MP3 name", kRecordMono, "answer.MP3", MakeTone(1.0, 1), MakeTone(1.0, 1),
         1},
        {"stereo", kRecordStereo, "stereo.wav", stereo, stereo, 2},
        {"the left of stereo", kRecordLeftOfStereo, "left.wav", stereo, ChannelBytes(stereo, 0), 1},
        {"the right of stereo", kRecordRightOfStereo, "right.wav", stereo, ChannelBytes(stereo, 1),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AlsaTestPcm pcm(home_.Tmp(), c.input);
        const std::string path = Path(c.name);
        Record(c.mode, path, static_cast<double>(c.input.size()) / (kRate * 2 * (c.mode ? 2 : 1)));
        const std::string file = ReadFile(path);
        ASSERT_GE(file.size(), kWaveHeaderBytes);
        const std::uint32_t data = Le32(file, 42);
        const std::uint16_t align = static_cast<std::uint16_t>(2 * c.channels);
        const std::string header = "RIFF" + Le32Bytes(38 + data) + "WAVE" + "fmt " + Le32Bytes(18) +
                                   Le16Bytes(1) + Le16Bytes(c.channels) + Le32Bytes(kRate) +
                                   Le32Bytes(kRate * align) + Le16Bytes(align) + Le16Bytes(16) +
                                   Le16Bytes(0) + "data" + Le32Bytes(data);
        EXPECT_EQ(file.substr(0, kWaveHeaderBytes), header);
        ASSERT_EQ(file.size(), kWaveHeaderBytes + data);
        // The input's samples whole and as they were, then the silence
        // the input gives once its samples have run out.
        ASSERT_GE(data, c.expected.size());
        EXPECT_TRUE(file.compare(kWaveHeaderBytes, c.expected.size(), c.expected) == 0);
        EXPECT_EQ(file.find_first_not_of('\0', kWaveHeaderBytes + c.expected.size()),
                  std::string::npos);
    }
}

TEST_F(RecorderTest, AnMp3FileDecodesToTheTone) {
    // The input plays 440 Hz on the left and 1000 Hz on the right, then
    // silence.
    struct Case {
        const char* what;
        int mode;
        double seconds;
        std::vector<double> hz;  // of each channel of the file
    } cases[] = {
        {"stereo", kRecordStereo, 3.0, {440, 1000}},
        {"the left of stereo", kRecordLeftOfStereo, 1.0, {440}},
        {"the right of stereo", kRecordRightOfStereo, 1.0, {1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AlsaTestPcm pcm(home_.Tmp(), MakeTone(c.seconds, 2, 440, 1000));
        // A name of more than ASCII, also for the encoder's Info header.
        const std::string path = Path("录音 答案.mp3");
        Record(c.mode, path, c.seconds);
        const mirel::test::DecodedMp3 decoded = DecodeMp3File(path);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        const int channels = static_cast<int>(c.hz.size());
        EXPECT_EQ(decoded.rate, kRate);
        EXPECT_EQ(decoded.channels, channels);
        EXPECT_EQ(decoded.bitrate_kbps, 128);
        EXPECT_EQ(decoded.joint_stereo, channels == 2);
        // The tone starts at the start (the Info header, written by the
        // file's UTF-8 name, tells the decoder the encoder's delay) and lasts
        // as long as it was played, within a frame.
        const auto [first, last] = voice_test::SoundExtent(decoded.samples, channels);
        EXPECT_LT(first, kFrameSamples / 4);
        EXPECT_NEAR(static_cast<double>(last), c.seconds * kRate, kFrameSamples);
        for (int channel = 0; channel < channels; ++channel) {
            const double other = c.hz[channel] == 440 ? 1000 : 440;
            EXPECT_GT(ToneEnergy(decoded.samples, channels, channel, kRate, c.hz[channel]),
                      100 * ToneEnergy(decoded.samples, channels, channel, kRate, other))
                << "channel " << channel;
        }
    }
}

TEST_F(RecorderTest, AFailedStartLeavesNothingOpenAndTheNextRecordingWorks) {
    AlsaTestPcm pcm(home_.Tmp(), MakeTone(1.0, 2));
    const std::string path = Path("mr.mp3");
    struct Case {
        const char* what;
        std::string library;
        const char* input;  // null: the test's tone
    } cases[] = {
        {"no encoder library", "liblame_enc_missing.so", nullptr},
        {"an encoder library without an entry point", LAME_ENC_INCOMPLETE, nullptr},
        {"a sound input that cannot open", kLameEncLibraryName, "mirel_no_such_input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.input) {
            setenv("MIREL_AUDIO_INPUT", c.input, 1);
        }
        recorder_->SetEncoderLibrary(c.library);
        const size_t files = OpenFileCount();
        EXPECT_FALSE(recorder_->StartRecord(kRecordStereo, win::FromSystemPath(path)));
        EXPECT_EQ(recorder_->State(), kRecorderReady);
        EXPECT_EQ(OpenFileCount(), files);
        EXPECT_FALSE(LibraryLoaded("lame_enc"));
        win::PumpMessages(100);
        EXPECT_EQ(parent_.finished, 0);
        setenv("MIREL_AUDIO_INPUT", pcm.Name().c_str(), 1);
    }

    recorder_->SetEncoderLibrary(kLameEncLibraryName);
    Record(kRecordStereo, path, 1.0);
    EXPECT_GT(DecodeMp3File(path).Seconds(), 1.0);
    EXPECT_FALSE(LibraryLoaded("lame_enc"));
}

TEST_F(RecorderTest, AnEncoderErrorEndsTheRecordingWithWhatWasEncoded) {
    AlsaTestPcm pcm(home_.Tmp(), MakeTone(5.0, 2));
    const std::string path = Path("mr.mp3");
    recorder_->SetEncoderLibrary(LAME_ENC_FAILING);
    const size_t files = OpenFileCount();
    ASSERT_TRUE(recorder_->StartRecord(kRecordStereo, win::FromSystemPath(path)));
    // The stand-in takes two chunks and fails the third; the recording ends
    // by itself, the stream is never used again (the stand-in would abort).
    ASSERT_TRUE(win::PumpUntil([&] { return parent_.finished == 1; }, 5000));
    ASSERT_TRUE(win::PumpUntil([&] { return recorder_->State() == kRecorderReady; }, 5000));
    EXPECT_EQ(ReadFile(path), std::string(32, '\xAB'));
    EXPECT_FALSE(LibraryLoaded("lame_enc_failing"));
    EXPECT_EQ(OpenFileCount(), files);

    recorder_->SetEncoderLibrary(kLameEncLibraryName);
    Record(kRecordStereo, path, 1.0);
    EXPECT_TRUE(DecodeMp3File(path).ok);
}

TEST_F(RecorderTest, StoppingEndsOnlyTheRecordingThatWasStopped) {
    AlsaTestPcm pcm(home_.Tmp(), MakeTone(20.0, 2));
    const std::string path = Path("answer.wav");
    // Nothing to stop while ready.
    recorder_->Stop();
    EXPECT_EQ(recorder_->State(), kRecorderReady);

    ASSERT_TRUE(recorder_->StartRecord(kRecordStereo, win::FromSystemPath(path)));
    win::PumpMessages(500);
    recorder_->Stop();
    EXPECT_EQ(recorder_->State(), kRecorderStopping);
    EXPECT_FALSE(recorder_->StartRecord(kRecordStereo, win::FromSystemPath(path)));
    // The queued buffers come back well before the stop timer.
    ASSERT_TRUE(win::PumpUntil([&] { return parent_.finished == 1; }, 900));
    ASSERT_TRUE(win::PumpUntil([&] { return recorder_->State() == kRecorderReady; }, 900));

    // A recording started at once runs past the first one's stop timer.
    ASSERT_TRUE(recorder_->StartRecord(kRecordStereo, win::FromSystemPath(path)));
    win::PumpMessages(1500);
    EXPECT_EQ(recorder_->State(), kRecorderRecording);
    EXPECT_EQ(parent_.finished, 1);
    recorder_->Stop();
    ASSERT_TRUE(win::PumpUntil([&] { return parent_.finished == 2; }, 5000));
    EXPECT_GE(Le32(ReadFile(path), 42), kRate * 4);
}

TEST_F(RecorderTest, ARecorderDestroyedWhileRecordingFinishesItsFile) {
    AlsaTestPcm pcm(home_.Tmp(), MakeTone(20.0, 1));
    const std::string path = Path("answer.wav");
    ASSERT_TRUE(recorder_->StartRecord(kRecordMono, win::FromSystemPath(path)));
    win::PumpMessages(1000);
    recorder_.reset();
    ASSERT_TRUE(win::PumpUntil([&] { return parent_.finished == 1; }, 5000));
    const std::string file = ReadFile(path);
    ASSERT_GT(file.size(), kWaveHeaderBytes);
    EXPECT_EQ(Le32(file, 4), file.size() - 8);
    EXPECT_EQ(Le32(file, 42), file.size() - kWaveHeaderBytes);

    // The input was really closed: another recorder gets it.
    recorder_ = std::make_unique<CAudioPlayRec>();
    ASSERT_TRUE(recorder_->Create(parent_hwnd_, nullptr));
    Record(kRecordMono, path, 0.5);
}

TEST_F(RecorderTest, AnInputWithoutACardHasNoMixerAndNoLevelToChange) {
    // ALSA's file plugin belongs to no sound card, as on a machine without
    // one.
    AlsaTestPcm pcm(home_.Tmp(), MakeTone(1.0, 2));
    CMixer mixer;
    mixer.SetUpRecordingLines();
    const int codes[] = {kMixerLineWaveOut, kMixerLineSynthesizer, kMixerLineMicrophone,
                         kMixerLineAnalog, 0};
    for (int code : codes) {
        EXPECT_FALSE(mixer.GetLineControl(code)) << code;
        EXPECT_FALSE(mixer.SetLineControl(code, true)) << code;
        EXPECT_FALSE(mixer.SetLineControl(code, false)) << code;
    }
    CMicVolume volume;
    unsigned percent = 77;
    EXPECT_TRUE(volume.GetMicVolume(&percent));
    EXPECT_EQ(percent, 77u);
    EXPECT_FALSE(volume.SetMicVolume());

    // The input itself is there: the recorder is ready. Without one it
    // never is.
    CRecordDevice device;
    EXPECT_TRUE(device.Init(parent_hwnd_));
    EXPECT_EQ(device.m_Ready, 1);
    setenv("MIREL_AUDIO_INPUT", "mirel_no_such_input", 1);
    CRecordDevice none;
    EXPECT_FALSE(none.Init(parent_hwnd_));
    EXPECT_EQ(none.m_Ready, 0);
    EXPECT_FALSE(none.Recorder().StartRecord(kRecordStereo, win::FromSystemPath(Path("x.mp3"))));
}

// Without a microphone a press of the record button tells the user that
// nothing is recorded; no file is written. (Headless, the box is answered
// at once and only remembered.)
TEST_F(RecorderTest, WithoutAMicrophoneTheRecordButtonTellsTheUserThatNothingIsRecorded) {
    AlsaTestPcm pcm(home_.Tmp(), MakeTone(1.0, 2));
    setenv("MIREL_AUDIO_INPUT", "mirel_no_such_input", 1);
    MainVoiceRecorder recorder;
    recorder.InitDevices(parent_hwnd_);
    EXPECT_FALSE(recorder.IsReady());
    const std::string path = Path("mr.mp3");
    recorder.StartRecording(win::FromSystemPath(path));
    ASSERT_TRUE(win::PumpUntil(
        [] { return win::GetLastDialog().kind == win::DialogKind::kMessageBox; }, 5000));
    const win::DialogRecord box = win::GetLastDialog();
    EXPECT_EQ(box.text, L"无法开始录音，请检查麦克风是否已连接并可以使用。");
    EXPECT_EQ(box.caption, L"提示");
    EXPECT_EQ(box.owner, parent_hwnd_);
    win::PumpMessages(300);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(parent_.finished, 0);
}

}  // namespace
