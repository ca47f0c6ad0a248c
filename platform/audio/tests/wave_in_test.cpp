// The sound input over ALSA's real capture path: a file-plugin PCM feeds a
// known tone, and the buffers handed back through window messages must carry
// it byte for byte.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio/wave_in.h"
#include "platform/win/ui/message_loop.h"
#include "platform/win/ui/window.h"
#include "tests/support/alsa_test_pcm.h"
#include "tests/support/test_home.h"

namespace {

using mirel::test::AlsaTestPcm;
using mirel::test::MakeTone;

// 2048 bytes hold 1024 mono or 512 stereo 16-bit frames; all five buffers are queued at once.
constexpr win::DWORD kBufferBytes = 2048;
constexpr int kBuffers = 5;

// What the window was told, in order.
struct Notices {
    // Each MM_WIM_* message the window received, in arrival order.
    std::vector<win::UINT> kinds;
    // The header of each MM_WIM_DATA, so Record reads buffers in the order they came back.
    std::vector<win::WAVEHDR*> done;
};
// Set only while a fixture is alive, so a message handled after TearDown goes to the default
// procedure.
Notices* g_notices = nullptr;

// Records the three wave-in messages and leaves all other messages to DefWindowProcW.
win::LRESULT NoticeProc(win::HWND hwnd, win::UINT msg, win::WPARAM wparam, win::LPARAM lparam) {
    if (g_notices &&
        (msg == win::MM_WIM_OPEN || msg == win::MM_WIM_DATA || msg == win::MM_WIM_CLOSE)) {
        g_notices->kinds.push_back(msg);
        if (msg == win::MM_WIM_DATA) {
            g_notices->done.push_back(reinterpret_cast<win::WAVEHDR*>(lparam));
        }
        return 0;
    }
    return win::DefWindowProcW(hwnd, msg, wparam, lparam);
}

// 16-bit PCM at the tone's rate with 2 bytes per channel per frame, e.g. stereo gives a block of 4
// bytes and 4 × rate bytes per second.
win::WAVEFORMATEX Format(int channels) {
    win::WAVEFORMATEX format;
    format.wFormatTag = win::WAVE_FORMAT_PCM;
    format.nChannels = static_cast<win::WORD>(channels);
    format.nSamplesPerSec = mirel::test::kToneRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<win::WORD>(channels * 2);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    return format;
}

class WaveInTest : public testing::Test {
protected:
    // Headless UI and a small window to receive the callbacks; each header points at its own
    // buffer, with the full length.
    void SetUp() override {
        ASSERT_TRUE(win::InitUi(win::UiMode::Headless));
        win::WNDCLASSW wc;
        wc.lpfnWndProc = NoticeProc;
        wc.lpszClassName = L"WaveInTestWindow";
        win::RegisterClassW(&wc);
        window_ = win::CreateWindowExW(0, L"WaveInTestWindow", L"", 0, 0, 0, 10, 10, nullptr,
                                       nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        g_notices = &notices_;
        buffers_.assign(kBuffers, std::vector<char>(kBufferBytes));
        headers_.resize(kBuffers);
        for (int i = 0; i < kBuffers; ++i) {
            headers_[i].lpData = buffers_[i].data();
            headers_[i].dwBufferLength = kBufferBytes;
        }
    }
    void TearDown() override {
        g_notices = nullptr;
        win::DestroyWindow(window_);
    }

    // Opens the default device (WAVE_MAPPER) with window callbacks, so every notice reaches
    // NoticeProc.
    win::MMRESULT Open(int channels, win::HWAVEIN* handle) {
        const win::WAVEFORMATEX format = Format(channels);
        return win::waveInOpen(handle, win::WAVE_MAPPER, &format,
                               reinterpret_cast<win::DWORD_PTR>(window_), 0, win::CALLBACK_WINDOW);
    }

    // Each header is prepared before it is added; the order test below shows an unprepared add is
    // refused.
    void QueueAll(win::HWAVEIN handle) {
        for (win::WAVEHDR& header : headers_) {
            ASSERT_EQ(win::waveInPrepareHeader(handle, &header, sizeof(header)),
                      win::MMSYSERR_NOERROR);
            ASSERT_EQ(win::waveInAddBuffer(handle, &header, sizeof(header)), win::MMSYSERR_NOERROR);
        }
    }

    // Takes what the returned buffers hold and queues them again, until
    // `bytes` have come.
    std::string Record(win::HWAVEIN handle, size_t bytes) {
        std::string recorded;
        size_t seen = 0;
        // Pumps messages so callbacks reach NoticeProc. The predicate handles only notices not yet
        // seen, appends the bytes each one recorded and requeues its header, and stops once enough
        // bytes have come or the time limit passes.
        win::PumpUntil(
            [&] {
                for (; seen < notices_.done.size(); ++seen) {
                    win::WAVEHDR* header = notices_.done[seen];
                    EXPECT_TRUE(header->dwFlags & win::WHDR_DONE);
                    recorded.append(header->lpData, header->dwBytesRecorded);
                    // Requeued at once so capture keeps having buffers to fill; the header stays
                    // prepared.
                    win::waveInAddBuffer(handle, header, sizeof(*header));
                }
                return recorded.size() >= bytes;
            },
            20000);
        // May be shorter than bytes when the time limit ran out; callers assert the size.
        return recorded;
    }

    void Close(win::HWAVEIN handle) {
        // The reset returns every queued buffer, so all headers can be unprepared before the
        // close.
        ASSERT_EQ(win::waveInReset(handle), win::MMSYSERR_NOERROR);
        for (win::WAVEHDR& header : headers_) {
            EXPECT_EQ(win::waveInUnprepareHeader(handle, &header, sizeof(header)),
                      win::MMSYSERR_NOERROR);
        }
        ASSERT_EQ(win::waveInClose(handle), win::MMSYSERR_NOERROR);
        // Waits until the close notice is the latest message received.
        ASSERT_TRUE(win::PumpUntil(
            [&] { return !notices_.kinds.empty() && notices_.kinds.back() == win::MM_WIM_CLOSE; },
            5000));
    }

    // Root() is where each test creates its PCM.
    mirel::test::TestHome home_;
    win::HWND window_ = nullptr;
    Notices notices_;
    std::vector<std::vector<char>> buffers_;
    std::vector<win::WAVEHDR> headers_;
};

// For mono and stereo, half a second of tone must come back byte for byte, followed only by zero
// bytes, and capture must take about as long as the tone plays.
TEST_F(WaveInTest, CaptureDeliversTheFedSamplesOnceInOrderThenSilenceInRealTime) {
    for (int channels : {1, 2}) {
        SCOPED_TRACE(channels);
        // Cleared so each pass's first notice is its own MM_WIM_OPEN.
        notices_ = Notices();
        const std::string tone = MakeTone(0.5, channels, 440, 880);
        AlsaTestPcm pcm(home_.Root(), tone);
        // The test PCM makes exactly one input device.
        ASSERT_EQ(win::waveInGetNumDevs(), 1u);
        win::WAVEINCAPSW caps;
        ASSERT_EQ(win::waveInGetDevCapsW(0, &caps, sizeof(caps)), win::MMSYSERR_NOERROR);
        EXPECT_EQ(std::wstring(caps.szPname), L"mirel_test_input");

        win::HWAVEIN handle = nullptr;
        ASSERT_EQ(Open(channels, &handle), win::MMSYSERR_NOERROR);
        QueueAll(handle);
        // Timed from the start call, so the real-time check measures capture and not setup.
        const auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(win::waveInStart(handle), win::MMSYSERR_NOERROR);
        // Three buffers beyond the tone, so part of the recording must come from after its end.
        const size_t wanted = tone.size() + 3 * kBufferBytes;
        const std::string recorded = Record(handle, wanted);
        const auto took = std::chrono::steady_clock::now() - started;
        Close(handle);

        ASSERT_GE(recorded.size(), wanted);
        EXPECT_TRUE(recorded.compare(0, tone.size(), tone) == 0) << "the fed samples, in order";
        EXPECT_EQ(recorded.find_first_not_of('\0', tone.size()), std::string::npos)
            << "silence after them";
        // The file plugin has no clock: the input keeps real time itself.
        EXPECT_GE(took, std::chrono::milliseconds(450));
        // The open notice precedes all data.
        EXPECT_EQ(notices_.kinds.front(), win::MM_WIM_OPEN);
    }
}

TEST_F(WaveInTest, StopHandsBackThePartBufferAndKeepsTheEmptyOnes) {
    AlsaTestPcm pcm(home_.Root(), MakeTone(2, 1));
    win::HWAVEIN handle = nullptr;
    ASSERT_EQ(Open(1, &handle), win::MMSYSERR_NOERROR);
    // Only buffer 0 is enlarged; the others keep 2048 bytes.
    buffers_[0].resize(22050 * 2);  // one second: still filling at the stop
    headers_[0].lpData = buffers_[0].data();
    headers_[0].dwBufferLength = static_cast<win::DWORD>(buffers_[0].size());
    QueueAll(handle);
    ASSERT_EQ(win::waveInStart(handle), win::MMSYSERR_NOERROR);
    // Lets capture run for a while before the stop.
    win::PumpMessages(300);
    ASSERT_EQ(win::waveInStop(handle), win::MMSYSERR_NOERROR);
    // Stop hands back only the buffer in progress; the four untouched ones stay queued.
    ASSERT_TRUE(win::PumpUntil([&] { return notices_.done.size() == 1; }, 5000));
    EXPECT_EQ(notices_.done[0], &headers_[0]);
    EXPECT_GT(headers_[0].dwBytesRecorded, 0u);
    EXPECT_LT(headers_[0].dwBytesRecorded, headers_[0].dwBufferLength);
    // Closing is refused while buffers are queued, and so is unpreparing one of them.
    EXPECT_EQ(win::waveInClose(handle), win::WAVERR_STILLPLAYING) << "four are still queued";
    EXPECT_EQ(win::waveInUnprepareHeader(handle, &headers_[1], sizeof(win::WAVEHDR)),
              win::WAVERR_STILLPLAYING);
    Close(handle);
    // The reset inside Close returned the four still queued, making five in all.
    EXPECT_EQ(notices_.done.size(), static_cast<size_t>(kBuffers)) << "the reset gave all back";
}

TEST_F(WaveInTest, AnInputThatDoesNotOpenIsNoDevice) {
    // A name ALSA does not know, and a file input whose file is gone.
    AlsaTestPcm pcm(home_.Root(), MakeTone(0.2, 1));
    // With its samples file deleted, the configured input can no longer be opened.
    ASSERT_EQ(remove(pcm.SamplesPath().c_str()), 0);
    for (const char* input : {"mirel_no_such_pcm", "mirel_test_input"}) {
        SCOPED_TRACE(input);
        setenv("MIREL_AUDIO_INPUT", input, 1);
        EXPECT_EQ(win::waveInGetNumDevs(), 0u);
        win::WAVEINCAPSW caps;
        EXPECT_EQ(win::waveInGetDevCapsW(0, &caps, sizeof(caps)), win::MMSYSERR_BADDEVICEID);
        win::HWAVEIN handle = reinterpret_cast<win::HWAVEIN>(1);
        EXPECT_EQ(Open(1, &handle), win::MMSYSERR_NODRIVER);
        // A failed open clears the handle it was given.
        EXPECT_EQ(handle, nullptr);
    }
    // Pumped briefly so any stray notice would arrive; none may, since nothing opened.
    win::PumpMessages(50);
    EXPECT_TRUE(notices_.kinds.empty());
}

TEST_F(WaveInTest, BadHandlesArgumentsAndOrderAreRefused) {
    AlsaTestPcm pcm(home_.Root(), MakeTone(0.2, 1));
    win::WAVEHDR& header = headers_[0];
    const auto made_up = reinterpret_cast<win::HWAVEIN>(0x1234);
    // Null and a never-returned value are both refused by every handle call.
    for (win::HWAVEIN bad : {static_cast<win::HWAVEIN>(nullptr), made_up}) {
        EXPECT_EQ(win::waveInPrepareHeader(bad, &header, sizeof(header)),
                  win::MMSYSERR_INVALHANDLE);
        EXPECT_EQ(win::waveInAddBuffer(bad, &header, sizeof(header)), win::MMSYSERR_INVALHANDLE);
        EXPECT_EQ(win::waveInUnprepareHeader(bad, &header, sizeof(header)),
                  win::MMSYSERR_INVALHANDLE);
        EXPECT_EQ(win::waveInStart(bad), win::MMSYSERR_INVALHANDLE);
        EXPECT_EQ(win::waveInStop(bad), win::MMSYSERR_INVALHANDLE);
        EXPECT_EQ(win::waveInReset(bad), win::MMSYSERR_INVALHANDLE);
        EXPECT_EQ(win::waveInClose(bad), win::MMSYSERR_INVALHANDLE);
    }
    EXPECT_EQ(win::waveInOpen(nullptr, 0, nullptr, 0, 0, 0), win::MMSYSERR_INVALPARAM);
    win::HWAVEIN handle = nullptr;
    win::WAVEFORMATEX eight_bit = Format(1);
    eight_bit.wBitsPerSample = 8;
    // 8-bit samples are refused as a bad format.
    EXPECT_EQ(win::waveInOpen(&handle, 0, &eight_bit, 0, 0, 0), win::WAVERR_BADFORMAT);
    // Device 7 does not exist, and the id is checked before the format.
    EXPECT_EQ(win::waveInOpen(&handle, 7, &eight_bit, 0, 0, 0), win::MMSYSERR_BADDEVICEID);

    ASSERT_EQ(Open(1, &handle), win::MMSYSERR_NOERROR);
    win::HWAVEIN second = nullptr;
    // One open at a time: a second open of the same device is reported as allocated.
    EXPECT_EQ(Open(1, &second), win::MMSYSERR_ALLOCATED);
    // Adding needs a prepared header.
    EXPECT_EQ(win::waveInAddBuffer(handle, &header, sizeof(header)), win::WAVERR_UNPREPARED);
    EXPECT_EQ(win::waveInPrepareHeader(handle, nullptr, sizeof(header)), win::MMSYSERR_INVALPARAM);
    // A size smaller than WAVEHDR is a parameter error.
    EXPECT_EQ(win::waveInPrepareHeader(handle, &header, 4), win::MMSYSERR_INVALPARAM);
    ASSERT_EQ(win::waveInPrepareHeader(handle, &header, sizeof(header)), win::MMSYSERR_NOERROR);
    ASSERT_EQ(win::waveInAddBuffer(handle, &header, sizeof(header)), win::MMSYSERR_NOERROR);
    // A header already queued cannot be added a second time.
    EXPECT_EQ(win::waveInAddBuffer(handle, &header, sizeof(header)), win::WAVERR_STILLPLAYING);
    ASSERT_EQ(win::waveInReset(handle), win::MMSYSERR_NOERROR);
    ASSERT_EQ(win::waveInClose(handle), win::MMSYSERR_NOERROR);
    // A buffer's notice handled after the close finds the handle gone.
    EXPECT_EQ(win::waveInUnprepareHeader(handle, &header, sizeof(header)),
              win::MMSYSERR_INVALHANDLE);
    // A second close of the same handle is refused.
    EXPECT_EQ(win::waveInClose(handle), win::MMSYSERR_INVALHANDLE);
    // The device opens again once closed.
    ASSERT_EQ(Open(1, &second), win::MMSYSERR_NOERROR);
    EXPECT_NE(second, handle) << "handles are never reused";
    EXPECT_EQ(win::waveInClose(second), win::MMSYSERR_NOERROR);
}

}  // namespace
