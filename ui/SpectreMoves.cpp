// The viewpoint's moves that the interface and the mouse call: going to a point or an object,
// following one, turning and levelling.

#include "ui/Spectre.h"

#include "server/ServerEnvironment.h"
#include "server/ServerFront.h"
#include "ui/SpectreGeometry.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"

#include <algorithm>
#include <cmath>

using namespace spectre;

Vector3 Spectre::LookPointOf(const GameThing& object) {
    Vector3 point = object.s.mPosition;
    if (object.ObjectTypeBits & type_bits::kVObject)
        point.z += object.GetCenterHeight();
    return point;
}

// The heading is taken again from each new view, so a view along (0, 1, 0) gives pi/2.
// TurnDirection falls back on it for a side axis when the view is vertical and has no horizontal
// part.
void Spectre::StoreOrientation(const Quat& orientation) {
    mOrientation = orientation;
    UpdateCollisionCenter();
    const Vector3 f = GetViewDirection();
    mHeading = std::atan2(f.y, f.x);
}

// The followed id stays behind, which is harmless to FollowObject because it compares the id only
// while mFollowing is set.
void Spectre::StopFollowing() {
    mFollowing = 0;
    StopAllRates();
}

// The keys mean other rates while following (the forward speed zooms, the pitch rate orbits),
// so a rate set in one mode and left running into the other would move the camera with no key
// held; every change of mode starts from rest.
void Spectre::StopAllRates() {
    mPitchRate = 0.0f;
    mSwingRate = 0.0f;
    mForwardSpeed = 0.0f;
    mStrafeSpeed = 0.0f;
    mVerticalSpeed = 0.0f;
}

// The sphere is cut by the vertical line through the point. With a collision radius of 25 the
// reach is 40; a point 24 units off the centre leaves 1600 - 576 = 1024, so it is lifted to 32
// above the centre.
bool Spectre::RaiseAboveModels(Vector3& point) const {
    const GServer* server = GetServer();
    const ObjectDatabase* objects = server ? server->GetObjects() : nullptr;
    if (!objects)
        return false;
    bool raised = false;
    for (const GameThing* object : objects->GetCollidables()) {
        if (object == this || !(object->ObjectTypeBits & type_bits::kVObject))
            continue;
        const float reach = object->GetCollisionRadius() + kModelClearance;
        const Vector3 centre = object->mWorldCollisionCenter;
        const float dx = point.x - centre.x, dy = point.y - centre.y;
        const float across = reach * reach - (dx * dx + dy * dy);
        if (across <= 0.0f)
            continue;
        // The top of the sphere round the model, straight above the point.
        const float top = centre.z + std::sqrt(across);
        // The lower bound is the sphere's lowest level, not its surface under the point, so a
        // point slightly below the curve is lifted as well. A later model tests the height an
        // earlier one has already set.
        if (point.z < top && point.z > centre.z - reach) {
            point.z = top;
            raised = true;
        }
    }
    return raised;
}

// The object is looked up by id on each call, so no pointer is kept from frame to frame. A null
// result may have just ended following and cleared the rates, so callers must go on as a free
// camera.
GameThing* Spectre::GetFollowTarget() {
    if (!mFollowing)
        return nullptr;
    GameThing* object = nullptr;
    if (GServer* server = GetServer(); server && server->GetObjects())
        object = server->GetObjects()->Find(mFollowedId);
    const bool seen = object && (!(object->ObjectTypeBits & type_bits::kVObject) || !sEnvironment ||
                                 sEnvironment->IsVisibleToLocalPlayer(*object));
    if (seen)
        return object;
    StopFollowing();
    mFollowedId = 0;
    return nullptr;
}

// The direction the camera looks along to see the object from where it stands.
void Spectre::SetFollowDirectionFrom(const GameThing& object) {
    // Closer than about 0.3 units the difference gives no dependable direction, so the default of
    // about (0.67, 0.67, -0.33) is used. The result depends on the current position, which must be
    // set first.
    const Vector3 d = LookPointOf(object) - s.mPosition;
    mFollowDirection = d.LengthSquared() >= 0.1f ? Normalized(d) : DefaultFollowDirection();
}

// Asking again for the object already followed changes nothing, so a running orbit or zoom and the
// chosen distance survive.
void Spectre::FollowObject(int32_t id) {
    if (mFollowing && mFollowedId == id)
        return;
    StopAllRates();
    // Both fields must be set before GetFollowTarget, which reads them and resets them if the
    // object is gone or unseen.
    mFollowedId = id;
    mFollowing = 1;
    GameThing* object = GetFollowTarget();
    if (!object)
        return;
    if (object->ObjectTypeBits & type_bits::kVObject) {
        const float radius = object->GetCollisionRadius();
        // A radius of 60 gives a distance of 260, a radius of 100 gives 500, and anything larger
        // is held at 500. Objects without the kVObject bit keep the distance already in use.
        mViewDistance = std::min(radius + (radius >= 100.0f ? 400.0f : 200.0f), kMaxFollowDistance);
    }
    SetFollowDirectionFrom(*object);
}

void Spectre::LookAtPoint(const Vector3& point) {
    StopFollowing();
    Quat orientation = mOrientation;
    LimitPitch(orientation);
    const Vector3 f = Rotated(orientation, mForwardAxis);
    // The height passed in is ignored; the camera aims 100 units above the terrain there. With a
    // distance of 200 and a view 45 degrees down, the eye lands about 141 units back and 141 above
    // that aim.
    const Vector3 lookAt(point.x, point.y,
                         (sEnvironment ? sEnvironment->GetTerrainHeight(point.x, point.y) : 0.0f) +
                             kLookHeightAboveGround);
    mViewDistance = std::min(mViewDistance, kLookDistanceCap);
    SetPlacement(lookAt - f * mViewDistance, mOrientation);
}

void Spectre::LookAtObject(GameThing& object) {
    mViewDistance = std::min(mViewDistance, kLookDistanceCap);
    const Vector3 lookAt = LookPointOf(object);
    // A mover counts as moving from a speed of about 0.7. Anything slower is shown from the
    // present view direction, as it has no clear heading to stand behind.
    const Vector3* velocity = object.GetVelocity();
    if ((object.ObjectTypeBits & type_bits::kMover) && velocity &&
        velocity->LengthSquared() >= 0.5f) {
        // From behind a moving object, looking down across its heading.
        Vector3 ahead(velocity->x, velocity->y, 0.0f);
        ahead.Normalize();
        // The tilt is 35 degrees, so at a distance of 200 the eye stands about 164 units behind
        // the object and 115 above it.
        const Vector3 direction = ahead * std::cos(kFollowTilt) + kWorldUp * -std::sin(kFollowTilt);
        Quat orientation = RotationBetween(mForwardAxis, direction);
        LimitPitch(orientation);
        SetPlacement(lookAt - direction * mViewDistance, orientation);
        return;
    }
    StopFollowing();
    Quat orientation = mOrientation;
    LimitPitch(orientation);
    const Vector3 f = Rotated(orientation, mForwardAxis);
    SetPlacement(lookAt - f * mViewDistance, mOrientation);
}

// One mouse count turns by a sixteenth of a degree, so the 10 degree cap is met at 160 counts. The
// yaw is negated because a positive yaw turns left; inversion flips the pitch after the cap.
bool Spectre::MouseLook(int32_t dx, int32_t dy) {
    if (dx == 0 && dy == 0)
        return true;
    // Only a turn to the right or down is capped per call.
    const float yaw = std::min(float(dx) * kMouseFactor, kMouseTurnLimit);
    const float pitch = std::min(float(dy) * kMouseFactor, kMouseTurnLimit);
    Rotate(-yaw, sInvertMouse ? -pitch : pitch);
    return true;
}

// While following, the direction to the object is turned and the eye is put back along it at the
// view distance; otherwise the view itself turns in place.
void Spectre::Rotate(float yaw, float pitch) {
    Quat orientation;
    if (GameThing* target = GetFollowTarget()) {
        mFollowDirection = TurnDirection(mFollowDirection, yaw, pitch, mHeading);
        const Vector3 lookAt = LookPointOf(*target);
        Vector3 position = lookAt - mFollowDirection * mViewDistance;
        const bool raised = RaiseAboveModels(position);
        // ClampInside stands first so that it runs even when the point was raised; the other way
        // round, the short circuit would skip it.
        const bool clamped = ClampInside(position) || raised;
        SetPosition(position);
        // A moved eye no longer lies on the turned direction, so direction and distance are
        // measured again to keep the object in the centre. SetPosition has to come first, as the
        // direction is taken from the stored position.
        if (clamped) {
            SetFollowDirectionFrom(*target);
            mViewDistance = Distance(lookAt, position);
        }
        orientation = RotationBetween(mForwardAxis, mFollowDirection);
    } else {
        const Vector3 f = TurnDirection(GetViewDirection(), yaw, pitch, mHeading);
        orientation = RotationBetween(mForwardAxis, f);
    }
    // The follow direction takes over the limited pitch; otherwise the next turn would start from
    // a tilt the view never reached.
    if (LimitPitch(orientation))
        mFollowDirection = Rotated(orientation, mForwardAxis);
    StoreOrientation(orientation);
}

void Spectre::CameraLevel() {
    Vector3 f = GetViewDirection();
    // A vertical view has no horizontal part to normalize, so it is left as it is for the pitch
    // limit.
    if (f.x != 0.0f || f.y != 0.0f)
        f = Normalized(Vector3(f.x, f.y, 0.0f));
    Quat orientation = RotationBetween(mForwardAxis, f);
    LimitPitch(orientation);
    StoreOrientation(orientation);
}

// With auto mode off, AutoGate holds the camera until this deadline and then turns auto mode on.
// With it on, only the next AutoStep is put off.
void Spectre::DelayAutoStep(uint32_t milliseconds) {
    mAutoDeadline = Now() + milliseconds;
}

Vector3 Spectre::GetEyeTarget() const {
    return s.mPosition + GetViewDirection();
}

float Spectre::GetSightRadius() const {
    return (GetWorldGround().IsNight() ? mNightFactor : 1.0f) * mSightRange;
}
