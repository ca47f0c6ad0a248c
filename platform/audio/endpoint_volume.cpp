/*
 * Exposes the input card's capture volume through the AudioEndpointVolume interface.
 * OpenDefaultCapture opens the card, finds its first wave-input destination line that has a
 * volume, and hands the card and line to a CaptureVolume. On each call, CaptureVolume converts
 * between the 0.0–1.0 scalar and the card's 0..kVolumeMaximum value.
 */
#include "platform/audio/endpoint_volume.h"

#include <cmath>
#include <memory>

#include "platform/audio/mixer_card.h"

namespace win {

namespace {

using audio::LineInfo;
using audio::MixerCard;

// The wave-input destination's volume, that is the card's "Capture" control.
class CaptureVolume : public AudioEndpointVolume {
public:
    CaptureVolume(std::unique_ptr<MixerCard> card, LineInfo line)
        : card_(std::move(card)), line_(std::move(line)) {}

    HRESULT GetMasterVolumeLevelScalar(float* level) override {
        if (!level) {
            return E_POINTER;
        }
        DWORD volume = 0;
        if (!card_->GetVolume(line_, &volume)) {
            return E_FAIL;
        }
        *level = static_cast<float>(volume) / audio::kVolumeMaximum;
        return S_OK;
    }

    HRESULT SetMasterVolumeLevelScalar(float level) override {
        // Written negated so that NaN, for which both comparisons are false, is rejected too.
        if (!(level >= 0.0f && level <= 1.0f)) {
            return E_INVALIDARG;
        }
        // Rounds to the nearest step, so 0.5 becomes half of kVolumeMaximum, rounded.
        const auto volume = static_cast<DWORD>(std::lround(level * audio::kVolumeMaximum));
        return card_->SetVolume(line_, volume) ? S_OK : E_FAIL;
    }

private:
    std::unique_ptr<MixerCard> card_;
    LineInfo line_;
};

}  // namespace

HRESULT AudioEndpointVolume::OpenDefaultCapture(std::unique_ptr<AudioEndpointVolume>* endpoint) {
    if (!endpoint) {
        return E_POINTER;
    }
    // Cleared first so that every failure leaves it null.
    endpoint->reset();
    std::unique_ptr<MixerCard> card = MixerCard::OpenForInput();
    if (!card) {
        return E_NOTFOUND;
    }
    for (const LineInfo& line : card->Lines()) {
        if (line.component == MIXERLINE_COMPONENTTYPE_DST_WAVEIN && line.has_volume) {
            *endpoint = std::make_unique<CaptureVolume>(std::move(card), line);
            return S_OK;
        }
    }
    return E_NOTFOUND;
}

}  // namespace win
