#pragma once

// CRecordDevice: the recorder and whether it can record. Init makes the
// recorder's hidden window and looks for a sound input; without one the
// recorder is never started.

#include <memory>

#include "desk/voice/audio_play_rec.h"
#include "platform/audio/endpoint_volume.h"

// The microphone's input choice of the sound card. The system's mixer keeps
// the capture source the user chose; nothing is switched here.
win::HRESULT SelectMicrophonePin();

class CRecordDevice {
public:
    CRecordDevice();
    // Destroys the recorder (a running recording is finished first).
    ~CRecordDevice();
    CRecordDevice(const CRecordDevice&) = delete;
    CRecordDevice& operator=(const CRecordDevice&) = delete;

    // Makes the recorder's window, owned by `parent`; false when there is no
    // sound input (the recorder then stays unready).
    bool Init(DuiLib::HWND parent);

    CAudioPlayRec& Recorder() { return *m_Recorder; }

    int m_Recording = 0;  // set when a recording was asked for
    int m_Ready = 0;      // a sound input was found

private:
    std::unique_ptr<CAudioPlayRec> m_Recorder;
};
