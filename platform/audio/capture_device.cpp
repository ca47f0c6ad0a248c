/*
 * Records from the ALSA input PCM into caller-supplied WAVEHDR buffers on a worker thread. Open
 * checks the format, opens and sets up the PCM, and starts the thread. Add queues buffers, and
 * Start, Stop and Reset post a numbered command and block until the thread has applied it. Under
 * mutex_, the thread follows commands, reads at most one period at a time into scratch_ with the
 * lock released, copies that into the front buffer and completes the buffer once it is full,
 * posting MM_WIM_DATA. Inputs without a clock are paced to real time, and file inputs turn silent
 * past their end.
 */
#include "platform/audio/capture_device.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/win/ui/window.h"

namespace win::audio {

namespace {

// The PCM's own buffer: how long the device holds sound that is not read.
constexpr unsigned kDeviceLatencyUs = 200000;
// How long the thread waits for sound before it looks at its commands again.
constexpr int kWaitMs = 100;

// Accepts only 16-bit PCM, mono or stereo, from 8000 to 48000 Hz, whose block size and byte rate
// agree with those values: 44100 Hz stereo needs nBlockAlign 4 and nAvgBytesPerSec 176400.
bool IsSupported(const WAVEFORMATEX& format) {
    return format.wFormatTag == WAVE_FORMAT_PCM && format.wBitsPerSample == 16 &&
           (format.nChannels == 1 || format.nChannels == 2) &&
           format.nBlockAlign == format.nChannels * 2 && format.nSamplesPerSec >= 8000 &&
           format.nSamplesPerSec <= 48000 &&
           format.nAvgBytesPerSec == format.nSamplesPerSec * format.nBlockAlign;
}

}  // namespace

MMRESULT CaptureDevice::Open(const WAVEFORMATEX& format, HWND window,
                             std::unique_ptr<CaptureDevice>* device) {
    if (!IsSupported(format)) {
        return WAVERR_BADFORMAT;
    }
    int error = 0;
    PcmPtr pcm = OpenInputPcm(&error);
    if (!pcm) {
        // A busy device maps to MMSYSERR_ALLOCATED; any other open error maps to
        // MMSYSERR_NODRIVER.
        return error == -EBUSY ? MMSYSERR_ALLOCATED : MMSYSERR_NODRIVER;
    }
    // The 1 lets ALSA resample, and kDeviceLatencyUs sizes the device buffer; on failure pcm
    // closes the PCM as it goes out of scope.
    if (snd_pcm_set_params(pcm.get(), SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                           format.nChannels, format.nSamplesPerSec, 1, kDeviceLatencyUs) < 0) {
        return WAVERR_BADFORMAT;
    }
    snd_pcm_t* raw = pcm.get();
    std::unique_ptr<CaptureDevice> made(new CaptureDevice(std::move(pcm), format, window));
    snd_pcm_uframes_t buffer = 0;
    snd_pcm_uframes_t period = 0;
    // When the period cannot be read or is 0, period_frames_ keeps 1024, and scratch_ holds one
    // period: 1024 × 4 bytes for stereo.
    if (snd_pcm_get_params(raw, &buffer, &period) == 0 && period > 0) {
        made->period_frames_ = static_cast<long>(period);
    }
    made->scratch_.resize(static_cast<size_t>(made->period_frames_) * made->frame_bytes_);
    made->card_ = CardOf(raw);
    made->paced_ = NeedsPacing(raw);
    made->input_bytes_ = FileInputBytes(raw, InputPcmName());
    // The thread starts last, once every field it reads is set. It holds the object's address,
    // which stays the same after made moves into *device.
    made->thread_ = std::thread([device = made.get()] { device->Run(); });
    *device = std::move(made);
    return MMSYSERR_NOERROR;
}

CaptureDevice::CaptureDevice(PcmPtr pcm, const WAVEFORMATEX& format, HWND window)
    : pcm_(std::move(pcm)),
      rate_(format.nSamplesPerSec),
      frame_bytes_(format.nBlockAlign),
      window_(window) {}

// Setting quit_ makes FollowCommand end Run and releases any caller blocked in Command; join then
// waits for Run to leave its loop.
CaptureDevice::~CaptureDevice() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
}

MMRESULT CaptureDevice::Add(WAVEHDR* header) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A buffer is filled again from its start, and WHDR_INQUEUE marks it as the thread's until
    // Complete.
    header->dwBytesRecorded = 0;
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    queue_.push_back(header);
    wake_.notify_all();
    return MMSYSERR_NOERROR;
}

MMRESULT CaptureDevice::Start() {
    Command(true);
    return MMSYSERR_NOERROR;
}

MMRESULT CaptureDevice::Stop() {
    Command(false);
    std::lock_guard<std::mutex> lock(mutex_);
    // After the pause, a partly filled front buffer is handed back with what it holds; empty
    // buffers stay queued.
    if (!queue_.empty() && queue_.front()->dwBytesRecorded > 0) {
        Complete();
    }
    return MMSYSERR_NOERROR;
}

MMRESULT CaptureDevice::Reset() {
    Command(false);
    std::lock_guard<std::mutex> lock(mutex_);
    // Every queued buffer goes back, empty or not, each with its own MM_WIM_DATA.
    while (!queue_.empty()) {
        Complete();
    }
    return MMSYSERR_NOERROR;
}

bool CaptureDevice::IsQueued(const WAVEHDR* header) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::find(queue_.begin(), queue_.end(), header) != queue_.end();
}

bool CaptureDevice::HasQueued() {
    std::lock_guard<std::mutex> lock(mutex_);
    return !queue_.empty();
}

void CaptureDevice::Notify(UINT message) {
    if (window_) {
        PostMessageW(window_, message, reinterpret_cast<WPARAM>(handle_), 0);
    }
}

void CaptureDevice::Command(bool run) {
    std::unique_lock<std::mutex> lock(mutex_);
    want_run_ = run;
    // Commands are numbered, and the wait ends once followed_ reaches this number, compared modulo
    // 2^32. With command 5, followed_ 7 gives 2 (done) and followed_ 4 gives 0xFFFFFFFF (not yet).
    // quit_ also ends the wait, so the destructor releases blocked callers.
    const unsigned command = ++commands_;
    wake_.notify_all();
    // A later command from another thread may be followed first: it counts too.
    wake_.wait(lock, [&] { return followed_ - command < 0x80000000u || quit_; });
}

void CaptureDevice::Complete() {
    WAVEHDR* header = queue_.front();
    queue_.pop_front();
    header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    if (window_) {
        PostMessageW(window_, MM_WIM_DATA, reinterpret_cast<WPARAM>(handle_),
                     reinterpret_cast<LPARAM>(header));
    }
}

bool CaptureDevice::FollowCommand(std::unique_lock<std::mutex>& lock) {
    (void)lock;
    if (quit_) {
        return false;
    }
    // Nothing new to apply, so the loop goes on as before.
    if (followed_ == commands_) {
        return true;
    }
    followed_ = commands_;
    // A start resets the pacing clock and frame count, so pacing counts from this point. A stop
    // drops the frames the PCM still holds, so a later start begins with fresh sound.
    if (want_run_ && !running_) {
        snd_pcm_prepare(pcm_.get());
        snd_pcm_start(pcm_.get());
        started_ = Clock::now();
        frames_since_start_ = 0;
        running_ = true;
    } else if (!want_run_ && running_) {
        snd_pcm_drop(pcm_.get());
        running_ = false;
    }
    // Wakes the Command callers waiting on followed_.
    wake_.notify_all();
    return true;
}

void CaptureDevice::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (FollowCommand(lock)) {
        // Waits for a command, a buffer or quit. After a failure the thread does nothing but
        // follow commands until it is destroyed.
        if (!running_ || failed_ || queue_.empty()) {
            wake_.wait(lock);
            continue;
        }
        WAVEHDR* header = queue_.front();
        // Counts whole frames still free: 4000 bytes with 0 recorded and 4-byte frames give 1000,
        // so frames is min(1000, period_frames_).
        const long room =
            static_cast<long>((header->dwBufferLength - header->dwBytesRecorded) / frame_bytes_);
        if (room <= 0) {
            Complete();
            continue;
        }
        const long frames = std::min(room, period_frames_);
        if (paced_) {
            // The frames are due once the real time since start covers them: 1024 frames at 8000
            // Hz from a fresh start are due 128000 µs later.
            const auto due = started_ + std::chrono::microseconds((frames_since_start_ + frames) *
                                                                  1000000LL / rate_);
            if (Clock::now() < due) {
                wake_.wait_until(lock, due);
                continue;
            }
        }
        // The command number is taken before unlocking. Read can wait up to kWaitMs, and the lock
        // is dropped so Add and the commands are not held up.
        const unsigned command = commands_;
        lock.unlock();
        const long got = Read(frames);
        if (got > 0) {
            // This runs before the check below, so read_bytes_ counts every frame read, even
            // frames that are then discarded.
            SilenceBeyondInput(got);
        }
        lock.lock();
        if (got < 0) {
            failed_ = true;
            continue;
        }
        frames_since_start_ += got;
        // A stop or reset while the sound was read: it came after them.
        if (got == 0 || command != commands_ || queue_.empty() || queue_.front() != header) {
            continue;
        }
        const size_t bytes = static_cast<size_t>(got) * frame_bytes_;
        std::memcpy(header->lpData + header->dwBytesRecorded, scratch_.data(), bytes);
        header->dwBytesRecorded += static_cast<DWORD>(bytes);
        // The buffer completes when less than a whole frame is left: a 4002-byte buffer with
        // 4-byte frames completes at 4000 bytes.
        if (header->dwBufferLength - header->dwBytesRecorded < frame_bytes_) {
            Complete();
        }
    }
}

long CaptureDevice::Read(long frames) {
    const snd_pcm_sframes_t got =
        snd_pcm_readi(pcm_.get(), scratch_.data(), static_cast<snd_pcm_uframes_t>(frames));
    // The PCM is non-blocking. When no sound has come yet, this waits up to kWaitMs and reports 0,
    // so the loop checks its commands again.
    if (got == -EAGAIN) {
        snd_pcm_wait(pcm_.get(), kWaitMs);
        return 0;
    }
    if (got < 0) {
        // An overrun (the caller gave no buffer for a while) starts again;
        // a device that went away ends the capture.
        return snd_pcm_recover(pcm_.get(), static_cast<int>(got), 1) < 0 ? -1 : 0;
    }
    return static_cast<long>(got);
}

void CaptureDevice::SilenceBeyondInput(long frames) {
    const long long bytes = static_cast<long long>(frames) * frame_bytes_;
    if (input_bytes_ >= 0) {
        // Keeps only the bytes still inside the file: with input_bytes_ 1000, read_bytes_ 800 and
        // 4096 bytes read, keep is 200 and the other 3896 bytes become zero. Later calls keep 0.
        const long long keep = std::clamp(input_bytes_ - read_bytes_, 0LL, bytes);
        std::memset(scratch_.data() + keep, 0, static_cast<size_t>(bytes - keep));
    }
    read_bytes_ += bytes;
}

}  // namespace win::audio
