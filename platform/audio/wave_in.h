#pragma once

// Sound input by the Windows names the recorder speaks: the wave-input
// device, its capabilities and the buffers it fills, with the notices
// MM_WIM_OPEN, MM_WIM_DATA and MM_WIM_CLOSE posted to a window.
//
// There is one input device (id 0, also reached as WAVE_MAPPER): the ALSA
// capture PCM named by the setting "audio_input", or "default" when that
// setting is empty. It counts as present when it opens for capture. A thread
// of this layer reads it and fills the queued buffers in the order they were
// added; each full buffer is posted back as MM_WIM_DATA (wParam the device
// handle, lParam the WAVEHDR*), so the caller handles it on its UI thread.
//
// Handles are numbers checked on every call: a closed or made-up handle
// answers MMSYSERR_INVALHANDLE, never a crash.

#include <cstdint>

#include "platform/win/ui/types.h"

namespace win {

struct HWAVEIN__;
using HWAVEIN = HWAVEIN__*;
using MMRESULT = UINT;
using DWORD_PTR = std::uintptr_t;

// Results.
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

constexpr UINT WAVE_MAPPER = static_cast<UINT>(-1);

// waveInOpen flags: how notices are delivered.
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_WINDOW = 0x00010000;

// The notices, posted to the window given to waveInOpen.
constexpr UINT MM_WIM_OPEN = 0x3BE;
constexpr UINT MM_WIM_CLOSE = 0x3BF;
constexpr UINT MM_WIM_DATA = 0x3C0;

constexpr WORD WAVE_FORMAT_PCM = 1;

struct WAVEFORMATEX {
    WORD wFormatTag = 0;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
    WORD cbSize = 0;
};

// Buffer flags.
constexpr DWORD WHDR_DONE = 0x00000001;
constexpr DWORD WHDR_PREPARED = 0x00000002;
constexpr DWORD WHDR_INQUEUE = 0x00000010;

struct WAVEHDR {
    char* lpData = nullptr;
    DWORD dwBufferLength = 0;
    DWORD dwBytesRecorded = 0;
    DWORD_PTR dwUser = 0;
    DWORD dwFlags = 0;
    DWORD dwLoops = 0;
    WAVEHDR* lpNext = nullptr;
    DWORD_PTR reserved = 0;
};

constexpr int MAXPNAMELEN = 32;

struct WAVEINCAPSW {
    WORD wMid = 0;
    WORD wPid = 0;
    UINT vDriverVersion = 0;
    wchar_t szPname[MAXPNAMELEN] = {};  // the product name, at most 31 characters
    DWORD dwFormats = 0;
    WORD wChannels = 0;
    WORD wReserved1 = 0;
};

// 1 when the input device opens for capture, else 0.
UINT waveInGetNumDevs();

// The device's capabilities; its product name is the sound card's name, or
// the PCM's own name when it belongs to no card.
MMRESULT waveInGetDevCapsW(UINT_PTR device_id, WAVEINCAPSW* caps, UINT caps_size);

// Opens the device for 16-bit PCM of one or two channels at the given rate
// (other formats: WAVERR_BADFORMAT). `callback` is the HWND to notify when
// `flags` holds CALLBACK_WINDOW; MM_WIM_OPEN is posted before this returns.
// A device that does not open: MMSYSERR_NODRIVER; a second open while one
// is open: MMSYSERR_ALLOCATED.
MMRESULT waveInOpen(HWAVEIN* handle, UINT device_id, const WAVEFORMATEX* format, DWORD_PTR callback,
                    DWORD_PTR instance, DWORD flags);

// A buffer must be prepared before it is added and unprepared (when not
// queued: else WAVERR_STILLPLAYING) before its memory goes.
MMRESULT waveInPrepareHeader(HWAVEIN handle, WAVEHDR* header, UINT header_size);
MMRESULT waveInUnprepareHeader(HWAVEIN handle, WAVEHDR* header, UINT header_size);
// Queues the buffer behind the others; the device fills it once running.
MMRESULT waveInAddBuffer(HWAVEIN handle, WAVEHDR* header, UINT header_size);

// Starts (or resumes) the capture.
MMRESULT waveInStart(HWAVEIN handle);
// Pauses the capture: a partly filled buffer comes back as done with what it
// holds; empty buffers stay queued.
MMRESULT waveInStop(HWAVEIN handle);
// Stops the capture and gives every queued buffer back as done.
MMRESULT waveInReset(HWAVEIN handle);
// Closes the device and posts MM_WIM_CLOSE. With buffers still queued it
// refuses (WAVERR_STILLPLAYING) as Windows does: reset first.
MMRESULT waveInClose(HWAVEIN handle);

}  // namespace win
