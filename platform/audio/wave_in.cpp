/*
 * Maps the wave-input calls onto one process-wide slot, OpenInput, which holds at most one
 * CaptureDevice and the handle number given out for it. waveInOpen fills the slot under its mutex.
 * The buffer, start, stop and reset calls find the device by handle through Find and then work on
 * a shared_ptr copy outside the lock. waveInClose empties the slot before posting MM_WIM_CLOSE.
 * Device counting and capabilities open the ALSA capture PCM to test for it when nothing is open.
 */
#include "platform/audio/wave_in.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "platform/audio/alsa_input.h"
#include "platform/audio/capture_device.h"
#include "platform/win/utf8.h"

namespace win {

namespace {

using audio::CaptureDevice;

// The one input device that may be open, and its handle.
struct OpenInput {
    // Guards device and handle together; each function here that reads or changes them takes it
    // first.
    std::mutex mutex;
    std::shared_ptr<CaptureDevice> device;
    HWAVEIN handle = nullptr;
    // Counter behind each handle value: waveInOpen hands out the current value and then increments
    // it. A handle from an earlier open therefore never matches a later device: the first open
    // gets the start value and the open after a close gets the next one up.
    std::uintptr_t next = 0x57490001;  // handle numbers are never reused
};

// A function-local static, so the slot is built on first use and then shared by every call.
OpenInput& TheInput() {
    static OpenInput input;
    return input;
}

// Gives the open device only when handle is the live one; a null, closed or made-up handle gives
// nullptr. The returned shared_ptr keeps the device alive for the caller's whole call, even if
// waveInClose empties the slot meanwhile.
std::shared_ptr<CaptureDevice> Find(HWAVEIN handle) {
    OpenInput& input = TheInput();
    std::lock_guard<std::mutex> lock(input.mutex);
    // The null test is needed because input.handle is nullptr whenever nothing is open, so a null
    // handle would otherwise match.
    if (!handle || handle != input.handle) {
        return nullptr;
    }
    return input.device;
}

// Only id 0 and WAVE_MAPPER name the single device.
bool IsInputId(UINT_PTR id) {
    return id == 0 || id == WAVE_MAPPER;
}

// A size smaller than WAVEHDR is refused, so no field beyond what the caller says it passed is
// read.
bool IsHeader(const WAVEHDR* header, UINT size) {
    return header && size >= sizeof(WAVEHDR);
}

// Takes the ALSA card name when card is a valid index and the lookup succeeds, then frees the
// string ALSA allocated. Otherwise it falls back to the PCM's name. The result is cut to
// MAXPNAMELEN - 1 characters, leaving room for the terminating zero in szPname.
std::wstring ProductName(int card) {
    std::string name;
    char* card_name = nullptr;
    if (card >= 0 && snd_card_get_name(card, &card_name) == 0 && card_name) {
        name = card_name;
        std::free(card_name);
    } else {
        name = audio::InputPcmName();
    }
    std::wstring wide = utf8::Decode(name);
    wide.resize(std::min<size_t>(wide.size(), MAXPNAMELEN - 1));
    return wide;
}

}  // namespace

namespace audio {

bool IsOpenInput(HWAVEIN handle) {
    return Find(handle) != nullptr;
}

// Prefers the open device's card. Otherwise it opens the capture PCM only to read its card, giving
// -1 when that fails. The inner block releases the mutex before that open.
int InputCard() {
    {
        OpenInput& input = TheInput();
        std::lock_guard<std::mutex> lock(input.mutex);
        if (input.device) {
            return input.device->Card();
        }
    }
    PcmPtr pcm = OpenInputPcm(nullptr);
    return pcm ? CardOf(pcm.get()) : -1;
}

}  // namespace audio

// An open device counts as present without trying a second open; with none open, presence means
// the capture PCM opens.
UINT waveInGetNumDevs() {
    {
        OpenInput& input = TheInput();
        std::lock_guard<std::mutex> lock(input.mutex);
        if (input.device) {
            return 1;
        }
    }
    return audio::OpenInputPcm(nullptr) ? 1 : 0;
}

MMRESULT waveInGetDevCapsW(UINT_PTR device_id, WAVEINCAPSW* caps, UINT caps_size) {
    if (!caps || caps_size < sizeof(WAVEINCAPSW)) {
        return MMSYSERR_INVALPARAM;
    }
    if (!IsInputId(device_id) || waveInGetNumDevs() == 0) {
        return MMSYSERR_BADDEVICEID;
    }
    *caps = WAVEINCAPSW{};
    const std::wstring name = ProductName(audio::InputCard());
    // copy writes no terminator; the zeroing of *caps above supplies it after at most 31
    // characters.
    name.copy(caps->szPname, name.size());
    caps->wChannels = 2;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInOpen(HWAVEIN* handle, UINT device_id, const WAVEFORMATEX* format, DWORD_PTR callback,
                    DWORD_PTR instance, DWORD flags) {
    (void)instance;
    if (!handle || !format) {
        return MMSYSERR_INVALPARAM;
    }
    *handle = nullptr;
    // Only window notification or none is accepted; any other callback kind is refused before the
    // device is touched.
    if (flags != CALLBACK_NULL && flags != CALLBACK_WINDOW) {
        return MMSYSERR_INVALFLAG;
    }
    if (!IsInputId(device_id)) {
        return MMSYSERR_BADDEVICEID;
    }
    OpenInput& input = TheInput();
    std::lock_guard<std::mutex> lock(input.mutex);
    // The lock is held from this check through CaptureDevice::Open to filling the slot, so two
    // racing opens cannot both succeed.
    if (input.device) {
        return MMSYSERR_ALLOCATED;
    }
    // callback is read as an HWND only with CALLBACK_WINDOW; with CALLBACK_NULL the device gets no
    // window.
    HWND window = flags == CALLBACK_WINDOW ? reinterpret_cast<HWND>(callback) : nullptr;
    std::unique_ptr<CaptureDevice> device;
    // On failure the slot stays empty and *handle stays the nullptr written above.
    if (MMRESULT opened = CaptureDevice::Open(*format, window, &device);
        opened != MMSYSERR_NOERROR) {
        return opened;
    }
    // The handle is given to the device before its first notice. The slot is filled only after
    // every step has succeeded.
    input.handle = reinterpret_cast<HWAVEIN>(input.next++);
    device->SetHandle(input.handle);
    device->Notify(MM_WIM_OPEN);
    input.device = std::move(device);
    *handle = input.handle;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInPrepareHeader(HWAVEIN handle, WAVEHDR* header, UINT header_size) {
    if (!Find(handle)) {
        return MMSYSERR_INVALHANDLE;
    }
    if (!IsHeader(header, header_size) || !header->lpData || header->dwBufferLength == 0) {
        return MMSYSERR_INVALPARAM;
    }
    // Preparing only sets the flag; the buffer itself is not touched here.
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInUnprepareHeader(HWAVEIN handle, WAVEHDR* header, UINT header_size) {
    std::shared_ptr<CaptureDevice> device = Find(handle);
    if (!device) {
        return MMSYSERR_INVALHANDLE;
    }
    if (!IsHeader(header, header_size)) {
        return MMSYSERR_INVALPARAM;
    }
    // A header still queued on the device keeps its prepared flag.
    if (device->IsQueued(header)) {
        return WAVERR_STILLPLAYING;
    }
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInAddBuffer(HWAVEIN handle, WAVEHDR* header, UINT header_size) {
    std::shared_ptr<CaptureDevice> device = Find(handle);
    if (!device) {
        return MMSYSERR_INVALHANDLE;
    }
    if (!IsHeader(header, header_size)) {
        return MMSYSERR_INVALPARAM;
    }
    // Headers are refused unless waveInPrepareHeader marked them, and a header already queued
    // cannot be added twice.
    if (!(header->dwFlags & WHDR_PREPARED)) {
        return WAVERR_UNPREPARED;
    }
    if (device->IsQueued(header)) {
        return WAVERR_STILLPLAYING;
    }
    return device->Add(header);
}

MMRESULT waveInStart(HWAVEIN handle) {
    std::shared_ptr<CaptureDevice> device = Find(handle);
    return device ? device->Start() : MMSYSERR_INVALHANDLE;
}

MMRESULT waveInStop(HWAVEIN handle) {
    std::shared_ptr<CaptureDevice> device = Find(handle);
    return device ? device->Stop() : MMSYSERR_INVALHANDLE;
}

MMRESULT waveInReset(HWAVEIN handle) {
    std::shared_ptr<CaptureDevice> device = Find(handle);
    return device ? device->Reset() : MMSYSERR_INVALHANDLE;
}

MMRESULT waveInClose(HWAVEIN handle) {
    std::shared_ptr<CaptureDevice> device;
    {
        OpenInput& input = TheInput();
        std::lock_guard<std::mutex> lock(input.mutex);
        if (!handle || handle != input.handle) {
            return MMSYSERR_INVALHANDLE;
        }
        // input.device is non-null here, because a matching non-null handle exists only while a
        // device is open.
        if (input.device->HasQueued()) {
            return WAVERR_STILLPLAYING;
        }
        // The slot is emptied under the lock, so Find fails for this handle from now on and a new
        // open may start. The local copy keeps the device alive for the close notice.
        device = std::move(input.device);
        input.handle = nullptr;
    }
    // Nothing is queued, so the thread posts nothing more: the close notice
    // comes after every buffer's.
    device->Notify(MM_WIM_CLOSE);
    return MMSYSERR_NOERROR;
}

}  // namespace win
