/*
 * Compares a unit's drive with a push by the sign of their dot product.
 */
#include "world/CollisionResponse.h"

#include "world/Actor.h"
#include "world/GameThing.h"

namespace collision_response {

bool DrivesAgainst(const GameThing& pushed, const Vector3& push) {
    // The cast is unchecked, so callers test the kActor bit first.
    const Actor& actor = static_cast<const Actor&>(pushed);
    const Vector3 toDrive = actor.mDriveToPosition - pushed.s.mPosition;
    // z is ignored; a push square to the drive gives 0, hence false.
    return actor.mDriveToActive && toDrive.x * push.x + toDrive.y * push.y < 0.0f;
}

} // namespace collision_response
