#include "world/Actor.h"

#include <algorithm>
#include <cmath>

namespace {

// Room a step leaves to turn onto its point and to take its slide off: its turning circle
// within this share of the circle through the point, the slide gone within this share of
// the way left.
constexpr float kTurnRoom = 0.5f;
// A step this near its bearing (the cosine of the angle off it) no longer turns hard.
constexpr float kOnBearing = 0.99f;
// A step brakes on its point with this share of the braking the drive has.
constexpr float kBrakeShare = 0.5f;

} // namespace

void Actor::StepTo(const Vector3& point) {
    if (mImmobileTime > 0.0f)
        return;
    DriveTo(point, false);
    const Vector3 way(point.x - s.mPosition.x, point.y - s.mPosition.y, 0.0f);
    const float length = way.Length();
    // A step already on its point is an exact drive like any other.
    if (length > 0.0f)
        mDriveToDirection = way / length;
    SetCurSpeed(GetDriveSpeed());
}

float Actor::StepSpeed(float dx, float dy, float d2) const {
    if (d2 <= 0.0f)
        return 0.0f;
    const float d = std::sqrt(d2);
    // Forward braking is twice the acceleration; sideways the grip alone brakes (Mover::Steer).
    float speed = std::min(GetMaxSpeed(), std::sqrt(4.0f * kBrakeShare * ms.mAcceleration * d));
    const float grip = std::max(ms.mLateralGrip * GetMaxSpeed(), kMinLateralBraking);
    const float c = std::cos(vs.mHeading), sn = std::sin(vs.mHeading);
    const float ahead = (c * dx + sn * dy) / d;
    if (mTurnRate > 0.0f) {
        // Turning faster than the grip holds, the unit slides wide of its point.
        if (ahead < kOnBearing)
            speed = std::min(speed, grip / mTurnRate);
        // Its turning circle fits within the circle through the point.
        const float sine = ahead <= 0.0f ? 1.0f : std::sqrt(std::max(0.0f, 1.0f - ahead * ahead));
        if (sine > 0.0f)
            speed = std::min(speed, kTurnRoom * 2.0f * mTurnRate * d / sine);
    }
    // A slide across the way left must be taken off in part of it.
    const Vector3& velocity = *GetVelocity();
    const float across = std::fabs(velocity.x * dy - velocity.y * dx) / d;
    if (across > 0.0f)
        speed = std::min(speed, kTurnRoom * 2.0f * grip * d / across);
    return speed;
}
