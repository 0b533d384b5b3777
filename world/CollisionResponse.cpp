#include "world/CollisionResponse.h"

#include "world/Actor.h"
#include "world/GameThing.h"

namespace collision_response {

namespace {

constexpr float kMuchWider = 1.5f; // of the pusher's radius: a unit its push does not carry

// Whether the unit, pushed along `push`, is driving the other way.
bool DrivesAgainst(const GameThing& pushed, const Vector3& push) {
    const Actor& actor = static_cast<const Actor&>(pushed);
    const Vector3 toDrive = actor.mDriveToPosition - pushed.s.mPosition;
    return actor.mDriveToActive && toDrive.x * push.x + toDrive.y * push.y < 0.0f;
}

} // namespace

bool IsEitherSweptOffItsWay(const GameThing& a, const GameThing& b, const Vector3& n) {
    if (!(a.ObjectTypeBits & type_bits::kActor) || !(b.ObjectTypeBits & type_bits::kActor) ||
        a.s.mPlayerId != b.s.mPlayerId)
        return false;
    const float radiusA = a.GetCollisionRadius(), radiusB = b.GetCollisionRadius();
    return (!(radiusB < kMuchWider * radiusA) && DrivesAgainst(b, n)) ||
           (!(radiusA < kMuchWider * radiusB) && DrivesAgainst(a, -1.0f * n));
}

} // namespace collision_response
