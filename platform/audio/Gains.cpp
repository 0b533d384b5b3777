/*
 * Turns volume, pan and 3D placement into linear factors per channel. Pan uses the same decibel
 * conversion as volume, while placement is vector work: distance sets one gain for both ears, then
 * the direction cuts the far one. No state is kept between calls.
 */
#include "platform/audio/Gains.h"

#include <algorithm>
#include <cmath>

namespace platform::audio {

namespace {

AudioVector Subtract(const AudioVector& a, const AudioVector& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float Dot(const AudioVector& a, const AudioVector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

AudioVector Cross(const AudioVector& a, const AudioVector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Length(const AudioVector& v) {
    return std::sqrt(Dot(v, v));
}

// The lower limits on minDistance and rolloff keep the divisor positive and the gain at or below
// 1. With a minimum of 1, rolloff 1 and distance 4 the gain is 1 / (1 + 3) = 0.25.
float DistanceGain(float distance, const Source3DState& source, float rolloff) {
    const float minDistance = std::max(source.minDistance, 1.0e-6f);
    const float maxDistance = std::max(source.maxDistance, minDistance);
    const float d = std::min(distance, maxDistance);
    if (d <= minDistance)
        return 1.0f;
    return minDistance / (minDistance + std::max(rolloff, 0.0f) * (d - minDistance));
}

} // namespace

float AttenuationToGain(int32_t hundredthsOfDecibel) {
    if (hundredthsOfDecibel <= kVolumeMin)
        return 0.0f;
    if (hundredthsOfDecibel >= 0)
        return 1.0f;
    // 2000 hundredths are 20 dB, a factor of ten in amplitude, so -600 gives about 0.5.
    return static_cast<float>(std::pow(10.0, hundredthsOfDecibel / 2000.0));
}

StereoGains PanToGains(int32_t pan) {
    StereoGains gains;
    if (pan > 0)
        gains.left = AttenuationToGain(-pan);
    else if (pan < 0)
        gains.right = AttenuationToGain(pan);
    return gains;
}

StereoGains Compute3DGains(const ListenerState& listener, const Source3DState& source,
                           bool muteAtMaxDistance) {
    if (source.mode == Mode3D::Disabled)
        return {};

    // A head-relative source is placed in the listener's own frame.
    ListenerState frame = listener;
    if (source.mode == Mode3D::HeadRelative)
        frame = ListenerState{};

    const AudioVector offset = Subtract(source.position, frame.position);
    const float distance = Length(offset);
    if (muteAtMaxDistance && distance > source.maxDistance)
        return {0.0f, 0.0f};

    const float gain = DistanceGain(distance, source, frame.rolloffFactor);
    StereoGains gains{gain, gain};

    // With the default axes this is (0,1,0) x (0,0,1) = (1,0,0), so +x is the listener's right.
    AudioVector right = Cross(frame.top, frame.front);
    const float rightLength = Length(right);
    if (distance > 1.0e-6f && rightLength > 1.0e-6f) {
        // Cosine of the angle to the right axis: at 0.5 the left ear keeps 1 - 0.7 x 0.5 = 0.65.
        const float side = std::clamp(Dot(offset, right) / (distance * rightLength), -1.0f, 1.0f);
        if (side > 0.0f)
            gains.left *= 1.0f - (1.0f - kFarEarGain) * side;
        else
            gains.right *= 1.0f + (1.0f - kFarEarGain) * side;
    }
    return gains;
}

} // namespace platform::audio
