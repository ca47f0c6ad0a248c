/*
 * Creates the recorder's window, then enables recording only when the system reports at least one
 * wave-in device; device names are scanned for either of two texts.
 */
#include "desk/voice/record_device.h"

win::HRESULT SelectMicrophonePin() {
    return win::S_OK;
}

CRecordDevice::CRecordDevice() : m_Recorder(std::make_unique<CAudioPlayRec>()) {}

CRecordDevice::~CRecordDevice() = default;

bool CRecordDevice::Init(DuiLib::HWND parent) {
    if (!m_Recorder->Create(parent, this)) {
        return false;
    }
    const win::UINT devices = win::waveInGetNumDevs();
    if (devices == 0) {
        return false;
    }
    for (win::UINT device = 0; device < devices; ++device) {
        const std::wstring name = GetWaveInDeviceName(device);
        // The first name holding either text ends the scan; SelectMicrophonePin's result is not
        // used.
        if (name.find(L"克风") != std::wstring::npos || name.find(L"Audio") != std::wstring::npos) {
            SelectMicrophonePin();
            break;
        }
    }
    m_Ready = 1;
    return true;
}
