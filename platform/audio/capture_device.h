#pragma once

// Inside the layer: one open input device and the thread that fills its
// buffers.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/alsa_input.h"
#include "platform/audio/wave_in.h"

namespace win::audio {

class CaptureDevice {
public:
    // Opens the input PCM for the format; notices go to `window` (null: none).
    static MMRESULT Open(const WAVEFORMATEX& format, HWND window,
                         std::unique_ptr<CaptureDevice>* device);
    ~CaptureDevice();
    CaptureDevice(const CaptureDevice&) = delete;
    CaptureDevice& operator=(const CaptureDevice&) = delete;

    // The handle the notices carry; set once, before Start.
    void SetHandle(HWAVEIN handle) { handle_ = handle; }
    int Card() const { return card_; }

    MMRESULT Add(WAVEHDR* header);
    MMRESULT Start();
    MMRESULT Stop();
    MMRESULT Reset();
    bool IsQueued(const WAVEHDR* header);
    bool HasQueued();
    // Posts MM_WIM_OPEN / MM_WIM_CLOSE.
    void Notify(UINT message);

private:
    using Clock = std::chrono::steady_clock;

    CaptureDevice(PcmPtr pcm, const WAVEFORMATEX& format, HWND window);
    // Asks the thread to run or pause and waits until it has.
    void Command(bool run);
    void Run();
    // Applies a changed command on the thread; false when the thread ends.
    bool FollowCommand(std::unique_lock<std::mutex>& lock);
    // Reads up to `frames` into scratch_; the frames read, 0 when none yet,
    // -1 when the device failed.
    long Read(long frames);
    // Sound past the end of a file input is silence.
    void SilenceBeyondInput(long frames);
    // Hands the first queued buffer back (lock held).
    void Complete();

    PcmPtr pcm_;
    const unsigned rate_;
    const unsigned frame_bytes_;
    HWND window_;
    HWAVEIN handle_ = nullptr;
    int card_ = -1;
    bool paced_ = false;
    long long input_bytes_ = -1;  // a file input's size, -1: no end
    long long read_bytes_ = 0;    // since the device opened
    long period_frames_ = 1024;
    std::vector<char> scratch_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<WAVEHDR*> queue_;
    bool want_run_ = false;
    bool running_ = false;  // what the thread last applied
    bool quit_ = false;
    unsigned commands_ = 0;
    unsigned followed_ = 0;
    bool failed_ = false;  // the device broke: nothing more comes
    Clock::time_point started_;
    long long frames_since_start_ = 0;
    std::thread thread_;
};

}  // namespace win::audio
