// The viewpoint's per-frame step, the automatic camera and the renderer's view matrix.

#include "ui/Spectre.h"

#include "foundation/Random.h"
#include "platform/Ticks.h"
#include "server/RumbleList.h"
#include "server/ServerEnvironment.h"
#include "server/ServerFront.h"
#include "ui/SpectreGeometry.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"

#include <algorithm>
#include <cmath>

using namespace spectre;

namespace {

// Speeds above 1 grow and below -1 shrink by the ramp, up to the limit; the rest stay.
void Ramp(float& speed, float step, float limit) {
    // A speed of zero is left alone, so a stopped axis never starts by itself.
    if (speed > 1.0f)
        speed = std::min(speed + step, limit);
    else if (speed < -1.0f)
        speed = std::max(speed - step, -limit);
}

} // namespace

// False while a delay holds the camera still. The clock is kept up to date meanwhile, so the
// first step after the delay does not make up for it.
bool Spectre::AutoGate(uint32_t now) {
    // Auto mode off with a deadline set means a delay is running. When it ends, the deadline has
    // been reached, so the block below makes a decision in the same frame.
    if (!mAutoMode && mAutoDeadline != 0) {
        if (!platform::TickReached(now, mAutoDeadline)) {
            mLastTick = now;
            return false;
        }
        mAutoMode = 1;
    }
    if (mAutoMode && (mAutoDeadline == 0 || platform::TickReached(now, mAutoDeadline))) {
        // The next decision comes after the interval plus 0, 1 or 2 whole seconds: 2, 3 or 4
        // seconds with the default interval.
        mAutoDeadline =
            now + uint32_t(gPresentationRandom.Next() % 3) * 1000 + uint32_t(mAutoInterval);
        AutoStep();
    }
    return true;
}

void Spectre::RampSpeeds(float dt) {
    // At 200 per second a held key takes the forward speed from 100 to 500 in two seconds and the
    // vertical speed from 50 to 250 in one.
    const float step = kRampPerSecond * dt;
    Ramp(mForwardSpeed, step, kForwardRampLimit);
    Ramp(mVerticalSpeed, step, kVerticalRampLimit);
    Ramp(mStrafeSpeed, step, kStrafeRampLimit);
}

// The free camera's new position; in camera mode 2 the vertical speed moves the height above
// the ground instead, so the camera rides the terrain.
Vector3 Spectre::FreeMove(float dt) {
    // Both vectors come from the view without being normalized, so they shorten as it tilts:
    // looking 45 degrees down, a forward speed of 100 covers about 71 units of ground a second.
    const Vector3 f = GetViewDirection();
    const Vector3 right = CrossProduct(f, kWorldUp);
    const Vector3 ahead = CrossProduct(kWorldUp, right); // the horizontal part of f
    // A positive strafe speed (strafe left) moves left on screen.
    const Vector3 sideways = right * -(mStrafeSpeed / mStrafeDivisor);
    // Dividing by the default 0.3333 turns a strafe speed of 33.33 into 100 units a second. Modes
    // other than 1 and 2 move along the fixed axes, whatever the orientation.
    Vector3 velocity;
    if (sCameraMode == 1)
        velocity = ahead * mForwardSpeed + sideways + kWorldUp * mVerticalSpeed;
    else if (sCameraMode == 2)
        velocity = ahead * mForwardSpeed + sideways;
    else
        velocity =
            mForwardAxis * mForwardSpeed + mSideAxis * mStrafeSpeed + kWorldUp * mVerticalSpeed;
    SetVelocity(velocity);
    Vector3 position = s.mPosition + velocity * dt;
    if (sCameraMode == 2) {
        // Update measures this height again after clamping, so a held key cannot pile up height
        // beyond what the clamps let through.
        mHeightAboveGround += mVerticalSpeed * dt;
        position.z = GroundAt(position.x, position.y) + mHeightAboveGround;
    }
    return position;
}

float Spectre::RumbleAt(const Vector3& point) const {
    const GServer* server = GetServer();
    const ObjectDatabase* objects = server ? server->GetObjects() : nullptr;
    if (!objects)
        return 0.0f;
    float strength = 0.0f;
    // Each source within 1024 units adds 102400 divided by the squared distance: about 10 at 100
    // units. Distances under 64 count as 64, which holds one source to 25. Ids that no longer name
    // an object are skipped.
    for (int32_t id : GetRumbleList()) {
        const GameThing* object = objects->Find(id);
        if (!object)
            continue;
        const float d2 = DistanceSquared(object->s.mPosition, point);
        if (d2 < kRumbleReachSquared)
            strength += kRumbleScale / std::max(d2, kRumbleNearestSquared);
    }
    return strength;
}

// The tick source is brought over before the gate and the time step, so both work on one clock.
// The eye is moved and clamped before the view is worked out, because a clamped eye changes the
// direction to a followed object.
void Spectre::Update() {
    const uint32_t now = Now();
    FollowTickSource(now);
    if (!AutoGate(now))
        return;
    const float dt = float(platform::TickDifference(now, mLastTick)) * 0.001f;
    RampSpeeds(dt);

    // Looked up only after the gate, since AutoStep may have just changed or ended the following.
    GameThing* target = GetFollowTarget();
    const float yaw = mSwingRate * dt;
    const float pitch = mPitchRate * dt;
    Vector3 position;
    if (target) {
        mFollowDirection = TurnDirection(mFollowDirection, yaw, pitch, mHeading);
        // A positive forward speed shortens the distance, but never below 40.
        mViewDistance = std::max(mViewDistance - dt * mForwardSpeed, kMinFollowDistance);
        position = LookPointOf(*target) - mFollowDirection * mViewDistance;
    } else {
        position = FreeMove(dt);
    }

    const float rumble = RumbleAt(position);
    if (rumble > 0.0f) {
        const int32_t clock = sEnvironment ? sEnvironment->GetGameClock() : 0;
        // The shake swings the eye up and down by at most the rumble strength. It is added before
        // the clamps, so it cannot push the eye out of bounds.
        position.z += std::sin(float(clock)) * rumble;
    }
    // Only a following camera is lifted over models; a free one may pass through them.
    const bool raised = target && RaiseAboveModels(position);
    const bool clamped = ClampInside(position) || raised;
    SetPosition(position);
    // Taken from the clamped position, as FreeMove starts from this height in camera mode 2.
    mHeightAboveGround = position.z - GroundAt(position.x, position.y);

    Quat orientation;
    if (target) {
        // As in Rotate, the eye was moved off its line, so the direction and distance follow from
        // where it now stands.
        if (clamped) {
            const Vector3 lookAt = LookPointOf(*target);
            SetFollowDirectionFrom(*target);
            mViewDistance = Distance(lookAt, position);
        }
        orientation = RotationBetween(mForwardAxis, mFollowDirection);
    } else {
        // The free view turns after the move, so this frame's motion still went along the old
        // view.
        orientation =
            RotationBetween(mForwardAxis, TurnDirection(GetViewDirection(), yaw, pitch, mHeading));
    }
    if (LimitPitch(orientation))
        mFollowDirection = Rotated(orientation, mForwardAxis);
    StoreOrientation(orientation);
    mClock += dt;
    mLastTick = now;
}

// A single random draw, r, decides both whether to change the subject and how to move. A followed
// subject among several is kept while r is at most 0.5, and swings happen only below 0.4, so a
// newly picked one replacing it starts without a swing.
void Spectre::AutoStep() {
    if (mAutoPlayer < 0)
        mAutoPlayer = s.mPlayerId;
    const std::list<GameThing*>* objects = GetPlayerObjects(mAutoPlayer);
    int32_t count = GetPlayerObjectCount(mAutoPlayer);
    // The viewpoint never follows itself: alone in the list it counts as nothing to show.
    if (count == 1 && objects && !objects->empty() && objects->front() == this)
        count = 0;
    const float r = gPresentationRandom.Unit();
    if (count < 1 || !objects || objects->empty()) {
        // Following must end first: CameraForward would otherwise set the orbit rate instead of
        // flying ahead.
        StopFollowing();
        CameraForward();
    } else if (count == 1) {
        FollowObject(objects->front()->s.mId);
    } else if (!(mFollowing && r <= 0.5f)) {
        // The first ten creatures and the first ten buildings in list order are candidates.
        // Creatures win over buildings, and the last object of another kind serves only when there
        // are neither.
        GameThing* creatures[kAutoChoices];
        GameThing* buildings[kAutoChoices];
        int creatureCount = 0;
        int buildingCount = 0;
        GameThing* other = nullptr;
        for (GameThing* object : *objects) {
            if (object == this || (mFollowing && object->s.mId == mFollowedId))
                continue;
            if (object->ObjectTypeBits & type_bits::kCreature) {
                if (creatureCount < kAutoChoices)
                    creatures[creatureCount++] = object;
            } else if (object->ObjectTypeBits & type_bits::kBuilding) {
                if (buildingCount < kAutoChoices)
                    buildings[buildingCount++] = object;
            } else {
                other = object;
            }
        }
        GameThing* chosen = other;
        if (creatureCount > 0)
            chosen = creatures[gPresentationRandom.Range(0, creatureCount - 1)];
        else if (buildingCount > 0)
            chosen = buildings[gPresentationRandom.Range(0, buildingCount - 1)];
        // With no other subject to show, the camera keeps its present target and rates until the
        // next decision.
        if (!chosen)
            return;
        FollowObject(chosen->s.mId);
        StopSwing();
        StopForward();
        StopStrafe();
        StopPitch();
        StopVertical();
    }
    // Left below 0.2, right from there to 0.4. The forward action overlaps both, from 0.1 to 0.3,
    // and while following it adds an orbit in pitch to the swing.
    if (r < 0.2f)
        CameraSwingLeft();
    else if (r < 0.4f)
        CameraSwingRight();
    else
        StopSwing();
    if (r > 0.1f && r < 0.3f)
        CameraForward();
    // Automatic swings run at half the key rate. Each path to this line has just set the rate
    // afresh, so the halving does not build up.
    mSwingRate *= 0.5f;
}

void Spectre::GetViewMatrix(float matrix[12], Vector3& lookAt) const {
    const Vector3 eye = s.mPosition;
    lookAt = GetEyeTarget();
    // The third axis points backwards, so things in view have negative depth. With the eye at (10,
    // 0, 0) looking along x, back is (-1, 0, 0) and its translation is 10; a point at (20, 0, 0)
    // comes out at -10.
    const Vector3 back = Normalized(eye - lookAt);
    const Vector3 right = Normalized(CrossProduct(kWorldUp, back));
    const Vector3 up = Normalized(CrossProduct(back, right));
    const float values[12] = {right.x, up.x, back.x, right.y,         up.y,         back.y,
                              right.z, up.z, back.z, -right.Dot(eye), -up.Dot(eye), -back.Dot(eye)};
    std::copy(std::begin(values), std::end(values), matrix);
}
