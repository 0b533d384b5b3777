/*
 * Works out directions and positions for spirals, suck rays and energy beams from plain values,
 * without touching any shot.
 */
#include "units/ShotGeometry.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kBeamLength = 100.0f;

} // namespace

Vector3 SpiralBallDirection(int32_t ball, const Quat& orientation) {
    const float angle = float(ball) * std::numbers::pi_v<float> / 3.0f;
    const Vector3 turned(std::cos(angle), std::sin(angle), 1.0f);
    Vector3 direction;
    orientation.Rotate(turned, direction);
    return Normalized(direction);
}

float SuckRingParameter(float timer, int32_t ring) {
    // Timer 0.25 puts ring 2 at fmod(1.4167, 1) = 0.4167.
    const float s = std::fmod(1.0f - timer + float(ring) / 3.0f, 1.0f);
    // fmod keeps its argument's sign: timer 1.5 gives ring 0 -0.5, lifted to 0.5.
    return s < 0.0f ? s + 1.0f : s;
}

Vector3 BeamTail(const Vector3& head, const Vector3& direction, const Vector3& launch) {
    if ((head - launch).LengthSquared() < kBeamLength * kBeamLength)
        return launch;
    return head - direction * kBeamLength;
}
