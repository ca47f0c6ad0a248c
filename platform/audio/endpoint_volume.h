#pragma once

// The master volume of the default capture device as one level from 0.0 to
// 1.0, as the recorder's microphone check reads and raises it.
//
// The level is the input device's "Capture" volume on its card's mixer
// (mixer.h), linear over the control's range; every channel is set alike and
// read as their mean. An input without a card, or a card without that
// control, has no endpoint: Open answers E_NOTFOUND and nothing is changed.

#include <memory>

namespace win {

using HRESULT = long;  // as DuiLib's
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
constexpr HRESULT E_NOTFOUND = static_cast<HRESULT>(0x80070490);
inline bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
inline bool FAILED(HRESULT hr) {
    return hr < 0;
}

class AudioEndpointVolume {
public:
    // The default capture device's endpoint, or E_NOTFOUND (and null) when it
    // has no capture volume. Each call looks the device up again, so a
    // changed input setting or card is seen.
    static HRESULT OpenDefaultCapture(std::unique_ptr<AudioEndpointVolume>* endpoint);

    virtual ~AudioEndpointVolume() = default;
    // E_POINTER for a null `level`; E_FAIL when the card cannot be read.
    virtual HRESULT GetMasterVolumeLevelScalar(float* level) = 0;
    // E_INVALIDARG outside 0.0..1.0 (or not a number).
    virtual HRESULT SetMasterVolumeLevelScalar(float level) = 0;
};

}  // namespace win
