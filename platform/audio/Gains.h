#pragma once
// How volume, pan and 3D placement turn into the two channel gains the mixer multiplies by.

#include "platform/audio/AudioTypes.h"

namespace platform::audio {

struct StereoGains {
    float left = 1.0f;
    float right = 1.0f;
};

// Hundredths of a decibel to a linear factor: 0 gives 1, -2000 gives 0.1, kVolumeMin and
// below give exact silence.
float AttenuationToGain(int32_t hundredthsOfDecibel);

// A positive pan cuts the left channel by that many hundredths of a decibel, a negative one
// the right; the nearer side keeps full gain.
StereoGains PanToGains(int32_t pan);

struct ListenerState {
    AudioVector position;
    AudioVector front{0.0f, 0.0f, 1.0f};
    AudioVector top{0.0f, 1.0f, 0.0f};
    AudioVector velocity;
    float distanceFactor = 1.0f;
    float dopplerFactor = 1.0f;
    float rolloffFactor = 1.0f;
};

struct Source3DState {
    AudioVector position;
    AudioVector velocity;
    float minDistance = 1.0f;
    float maxDistance = 1.0e9f;
    Mode3D mode = Mode3D::Normal;
};

// The far ear of a sound straight to one side keeps this share of the near ear's gain.
constexpr float kFarEarGain = 0.3f;

// Distance attenuation min / (min + rolloff x (d - min)) for d beyond the minimum distance, held
// at its value at the maximum distance, or silence beyond it when muteAtMaxDistance is set; then
// the far ear is cut by how far the sound lies to the listener's side.
StereoGains Compute3DGains(const ListenerState& listener, const Source3DState& source,
                           bool muteAtMaxDistance);

} // namespace platform::audio
