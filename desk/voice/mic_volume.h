#pragma once

// CMicVolume: the level of the default capture device, read in percent and
// raised to 90 %. Every call looks the device up again, so the current input
// is the one used. An input without a capture volume (no card, ALSA's file
// plugin) reads nothing and cannot be raised.

#include <memory>

#include "platform/audio/endpoint_volume.h"

// The level a quieter microphone is raised to.
inline constexpr float kRaisedMicLevel = 0.9f;
inline constexpr unsigned kRaisedMicPercent = 90;

class CMicVolume {
public:
    CMicVolume();
    CMicVolume(const CMicVolume&) = delete;
    CMicVolume& operator=(const CMicVolume&) = delete;

    // The level in percent, rounded, into `percent` (when given); always
    // true, `percent` untouched when there is no capture volume.
    bool GetMicVolume(unsigned* percent);
    // Sets the level to kRaisedMicLevel; true when that worked.
    bool SetMicVolume();
    // The level as the device has it (0.0 to 1.0), and setting it back.
    bool GetMicLevel(float* level);
    bool SetMicLevel(float level);

private:
    bool CreateEndpoint();

    std::unique_ptr<win::AudioEndpointVolume> m_Endpoint;
};
