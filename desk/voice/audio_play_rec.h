#pragma once

// CAudioPlayRec: the spoken-answer recorder. A hidden skinned window
// ("SoundWnd") owns the sound input, receives its buffer notices and its
// stop timer as window messages, and writes what it records as MP3 (a path
// ending in ".mp3", exactly) or as a PCM WAV file (any other path). Each
// finished recording is reported to the parent window with
// WM_MRDK_RECORD_FINISHED (wParam 0, lParam 0).
//
// Everything runs on the UI thread. States: 0 before Create, 1 ready,
// 3 recording, 4 stopping; a recording only starts when ready, and the
// recorder is ready again once the input's close notice has come back.

#include <memory>
#include <string>
#include <vector>

#include "desk/ui/skin_window.h"
#include "desk/voice/mp3_writer.h"
#include "desk/voice/wave_writer.h"
#include "platform/audio/wave_in.h"
#include "platform/duilib/ui_lib.h"

class CRecordDevice;

// The record modes.
enum RecordMode : int {
    kRecordMono = 0,
    kRecordStereo = 1,
    kRecordLeftOfStereo = 2,   // stereo capture, the left channel kept
    kRecordRightOfStereo = 3,  // stereo capture, the right channel kept
};

enum RecordState : int {
    kRecorderUncreated = 0,
    kRecorderReady = 1,
    kRecorderRecording = 3,
    kRecorderStopping = 4,
};

// The stop timer's id and how long a stopping recording waits at most for
// its buffers.
inline constexpr win::UINT_PTR kRecordStopTimer = 0x1024;
inline constexpr win::UINT kRecordStopWaitMs = 1000;

// The product name of the wave input device, empty when its capabilities
// cannot be read.
std::wstring GetWaveInDeviceName(win::UINT device);

class CAudioPlayRec : public SkinWindow {
public:
    CAudioPlayRec();
    // A recording still running is finished (its file whole, the parent
    // told) before the window goes.
    ~CAudioPlayRec() override;

    // Creates the hidden window owned by `parent`; the owner is only kept.
    bool Create(DuiLib::HWND parent, CRecordDevice* owner);
    // Starts recording in `mode` into `path` (UTF-8 on disk); true when the
    // input runs. False, with nothing left open, when not ready, when the
    // writer cannot be made (for MP3: also without the encoder library) or
    // the input cannot be opened or started.
    bool StartRecord(int mode, const std::wstring& path);
    // A running recording ends once its queued buffers are back, at the
    // latest after kRecordStopWaitMs; what they hold is not written.
    void Stop();
    // Ends the recording at once: the input closes, the file is finished and
    // the parent told.
    void StopRecord();

    int State() const { return m_nState; }
    const win::WAVEFORMATEX& PcmFormat() const { return m_Format; }
    // The encoder library loaded for MP3 recordings (liblame_enc.so).
    void SetEncoderLibrary(std::string name) { m_EncoderLibrary = std::move(name); }

    DuiLib::LPCTSTR GetWindowClassName() const override { return L"SoundWnd"; }
    void InitWindow() override;

protected:
    DuiLib::CDuiString GetSkinFile() override { return L"Sound.xml"; }
    DuiLib::LRESULT HandleMessage(DuiLib::UINT uMsg, DuiLib::WPARAM wParam,
                                  DuiLib::LPARAM lParam) override;

private:
    void SetPcmFormat(int mode);
    bool AllocBuffers();
    // Gives the buffers back (the input must be closed).
    void FreeBuffers();
    bool OpenWaveWriter(const std::string& path);
    bool OpenMp3Writer(const std::string& path);
    // A failed start: the input (when open) closed, the writers and the
    // buffers gone.
    void AbandonStart();
    // Stops and closes the input; every buffer comes back unprepared.
    void CloseInput();
    void OnWaveInData(win::HWAVEIN input, win::WAVEHDR* header);
    // The buffer's sound into the file; false when it could not be written.
    bool WriteRecorded(win::WAVEHDR& header);
    bool Requeue(win::WAVEHDR& header);
    bool IsOurHeader(const win::WAVEHDR* header) const;

    DuiLib::HWND m_hSelf = nullptr;
    DuiLib::HWND m_hParent = nullptr;
    CRecordDevice* m_pOwner = nullptr;
    int m_nState = kRecorderUncreated;
    int m_nQueued = 0;
    win::UINT m_DeviceId = win::WAVE_MAPPER;
    win::WAVEFORMATEX m_Format{};
    int m_RecordMode = kRecordMono;
    win::HWAVEIN m_hWaveIn = nullptr;
    std::vector<std::vector<char>> m_Buffers;
    // Never resized while the input holds them: the input keeps pointers.
    std::vector<win::WAVEHDR> m_Headers;
    std::size_t m_BufferSize = 1024;
    std::unique_ptr<WaveFileWriter> m_Wave;
    std::unique_ptr<Mp3FileWriter> m_Mp3;
    std::string m_EncoderLibrary = kLameEncLibraryName;
};
