// Console commands that tune the player's viewpoint.
#include "app/console/ConsoleCommands.h"
#include "app/console/ConsoleSupport.h"
#include "foundation/Debugger.h"
#include "ui/GameIntf.h"
#include "ui/Spectre.h"

#include <cmath>

namespace console {

namespace {

constexpr float kMaxViewpointSpeed = 600.0f;

// Reads one number into a viewpoint field; false without a viewpoint or a number.
template <typename Apply>
bool SetViewpointValue(Apply apply) {
    Spectre* viewpoint = GetViewpoint();
    float value = 0.0f;
    if (!viewpoint || !NextFloat(value))
        return false;
    apply(*viewpoint, value);
    return true;
}

// A factor of the maximum speed; a viewpoint that cannot move has none to give.
bool SetSpeedFactor(float Spectre::*factor) {
    Spectre* viewpoint = GetViewpoint();
    float speed = 0.0f;
    if (!viewpoint || !NextFloat(speed))
        return false;
    const float maxSpeed = viewpoint->GetMaxSpeed();
    if (!(maxSpeed > 0.0f))
        return false;
    viewpoint->*factor = speed / maxSpeed;
    return true;
}

// Commands kept for old scripts: they take their number and change nothing.
bool TakeNumberOnly() {
    float ignored = 0.0f;
    return NextFloat(ignored);
}

} // namespace

bool Teleport() {
    Spectre* viewpoint = GetViewpoint();
    float x = 0.0f, y = 0.0f;
    if (RefusedWhenNetworked() || !viewpoint || !NextFloat(x) || !NextFloat(y))
        return false;
    viewpoint->LookAtPoint(Vector3(x, y, 10.0f));
    return true;
}

bool CameraYaw() {
    return SetViewpointValue([](Spectre& viewpoint, float degrees) {
        viewpoint.mTurnRate = degrees * kDegreesToRadians;
    });
}

bool CameraPitch() {
    return SetViewpointValue([](Spectre& viewpoint, float degrees) {
        viewpoint.mPitchSpeed = degrees * kDegreesToRadians;
    });
}

bool FlipPitch() {
    Spectre* viewpoint = GetViewpoint();
    if (!viewpoint)
        return false;
    viewpoint->mPitchSpeed = -viewpoint->mPitchSpeed;
    return true;
}

bool CameraPitchMax() {
    return TakeNumberOnly();
}

bool CameraPitchMin() {
    if (!TakeNumberOnly())
        return false;
    // Ended but left for the next record to carry.
    gDebugger << "not allowing change of pitchmin anymore" << '\n';
    return true;
}

bool MRot() {
    return TakeNumberOnly();
}

bool MPit() {
    return TakeNumberOnly();
}

bool CameraMove() {
    Spectre* viewpoint = GetViewpoint();
    float speed = 0.0f;
    if (!viewpoint || !NextFloat(speed))
        return false;
    // The rise and strafe factors are rescaled by old / new: a speed of zero or less (or an
    // unmoving viewpoint) would turn them infinite.
    const float oldSpeed = viewpoint->GetMaxSpeed();
    if (!(speed > 0.0f) || !(oldSpeed > 0.0f))
        return false;
    const float newSpeed = speed > kMaxViewpointSpeed ? kMaxViewpointSpeed : speed;
    viewpoint->mMaxSpeed = newSpeed;
    const float rescale = oldSpeed / newSpeed;
    viewpoint->mRiseRatio *= rescale;
    viewpoint->mStrafeDivisor *= rescale;
    return true;
}

bool CameraStrafe() {
    return SetSpeedFactor(&Spectre::mStrafeDivisor);
}

bool CameraRise() {
    return SetSpeedFactor(&Spectre::mRiseRatio);
}

bool CameraHeightMin() {
    return SetViewpointValue(
        [](Spectre& viewpoint, float height) { viewpoint.mBounds[2] = height; });
}

bool CameraHeightMax() {
    return SetViewpointValue(
        [](Spectre& viewpoint, float height) { viewpoint.mBounds[5] = height; });
}

bool CameraRadius() {
    if (RefusedWhenNetworked())
        return false;
    return SetViewpointValue(
        [](Spectre& viewpoint, float radius) { viewpoint.mViewDistance = radius; });
}

bool FollowRate() {
    if (RefusedWhenNetworked())
        return false;
    // The automatic camera's pace; a count of milliseconds beyond int range is refused.
    return SetViewpointValue([](Spectre& viewpoint, float seconds) {
        const float milliseconds = std::trunc(seconds * 1000.0f);
        if (std::fabs(milliseconds) < 2.0e9f)
            viewpoint.mAutoInterval = int32_t(milliseconds);
    });
}

bool Follow() {
    Spectre* viewpoint = GetViewpoint();
    if (!viewpoint)
        return false;
    const int32_t selected = FirstSelectedId();
    if (selected == 0 || (viewpoint->mFollowing && viewpoint->mFollowedId == selected))
        viewpoint->StopFollowing();
    else
        viewpoint->FollowObject(selected);
    return true;
}

} // namespace console
