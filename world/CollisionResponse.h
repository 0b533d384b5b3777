#pragma once
// How two touching objects answer a contact: they are pushed apart along the normal and their
// velocities change by their masses, according to which of them yield.

#include "common/math/Vector3.h"
#include "world/Mover.h"
#include "world/ObjectTypeBits.h"

struct ResponseResult {
    Vector3 positionA, velocityA;
    Vector3 positionB, velocityB;
};

// The normal points from A toward B. False when the depth is 0 or less (no contact; nothing
// changes). A shot-proof object or a projectile on either side keeps both where and as they
// are, and the contact still counts. Both yielding: the one-dimensional elastic collision
// along the normal, also for a pair already moving apart; but a unit under a drive that a much
// narrower unit of its own side runs into, against the way it drives, is only pushed apart, its
// speed and the narrow one's kept.
bool ComputeCollisionResponse(const GameThing& a, const GameThing& b, const Vector3& normal,
                              float depth, ResponseResult& result);

// Nearly every contact is between movers, whose velocity and mass are their own (final there):
// read and set without a call.
inline const Mover* AsMover(const GameThing& object) {
    return (object.ObjectTypeBits & type_bits::kMover) ? static_cast<const Mover*>(&object)
                                                       : nullptr;
}
inline void SetVelocityOf(GameThing& object, const Vector3& velocity) {
    if (object.ObjectTypeBits & type_bits::kMover)
        static_cast<Mover&>(object).SetVelocity(velocity);
    else
        object.SetVelocity(velocity);
}
