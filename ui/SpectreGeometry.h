#pragma once
// The camera's fixed angles and speeds and the small vector helpers its moves share.

#include "common/math/Quat.h"
#include "common/math/Vector3.h"

#include <numbers>

namespace spectre {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kPitchUpLimit = kPi / 4;
constexpr float kPitchDownShallow = -kPi / 12;
constexpr float kPitchDownLimit = -kPi / 4;
constexpr float kStrafeSpeed = 33.33f;
constexpr float kStrafeRampLimit = 166.65f;
constexpr float kVerticalSpeed = 50.0f;
constexpr float kVerticalRampLimit = 250.0f;
constexpr float kForwardSpeed = 100.0f;
constexpr float kForwardRampLimit = 500.0f;
constexpr float kRampPerSecond = 200.0f;
constexpr float kFollowTilt = kPi * 0.19444f;
constexpr float kLookDistanceCap = 200.0f;
constexpr float kLookHeightAboveGround = 100.0f;
constexpr float kMinFollowDistance = 40.0f;
constexpr float kMaxFollowDistance = 500.0f;
constexpr float kMouseFactor = kPi / 2880;
constexpr float kMouseTurnLimit = kPi / 18;
constexpr float kRumbleReachSquared = 1048576.0f;
constexpr float kRumbleNearestSquared = 4096.0f;
constexpr float kRumbleScale = 102400.0f;
constexpr int kAutoChoices = 10;
constexpr float kModelClearance = 15.0f;

inline const Vector3 kWorldUp{0.0f, 0.0f, 1.0f};

inline Vector3 Rotated(const Quat& orientation, const Vector3& v) {
    Vector3 result;
    orientation.Rotate(v, result);
    return result;
}

inline Vector3 DefaultFollowDirection() {
    return Normalized(Vector3(2.0f, 2.0f, -1.0f));
}

// Turns a view direction by the yaw about the world's up axis after the pitch about its own
// side axis (horizontal, to the left of the view), so a pitch always raises or lowers the view
// whatever the heading. A positive pitch lowers it. `heading` serves a vertical direction.
inline Vector3 TurnDirection(const Vector3& direction, float yaw, float pitch, float heading) {
    Vector3 side = CrossProduct(kWorldUp, direction);
    if (side.LengthSquared() < 1e-12f)
        side = Vector3(-std::sin(heading), std::cos(heading), 0.0f);
    const Vector3 pitched = Rotated(Quat(Normalized(side), pitch), direction);
    return Normalized(Rotated(Quat(kWorldUp, yaw), pitched));
}

} // namespace spectre
