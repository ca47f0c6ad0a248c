/*
 * Reads and sets the default capture device's master level through an endpoint that each call
 * opens afresh, dropping the previous one first; percent values are the scalar level rounded.
 */
#include "desk/voice/mic_volume.h"

CMicVolume::CMicVolume() {
    CreateEndpoint();
}

bool CMicVolume::CreateEndpoint() {
    m_Endpoint.reset();
    std::unique_ptr<win::AudioEndpointVolume> endpoint;
    if (win::FAILED(win::AudioEndpointVolume::OpenDefaultCapture(&endpoint)) || !endpoint) {
        return false;
    }
    m_Endpoint = std::move(endpoint);
    return true;
}

bool CMicVolume::GetMicLevel(float* level) {
    return CreateEndpoint() && win::SUCCEEDED(m_Endpoint->GetMasterVolumeLevelScalar(level));
}

bool CMicVolume::SetMicLevel(float level) {
    return CreateEndpoint() && win::SUCCEEDED(m_Endpoint->SetMasterVolumeLevelScalar(level));
}

bool CMicVolume::GetMicVolume(unsigned* percent) {
    float level = 0.0f;
    if (GetMicLevel(&level) && percent) {
        *percent = static_cast<unsigned>(level * 100.0f + 0.5f);
    }
    return true;
}

bool CMicVolume::SetMicVolume() {
    return SetMicLevel(kRaisedMicLevel);
}
