#include "world/CollisionResponse.h"

#include "world/Actor.h"
#include "world/GameThing.h"
#include "world/ObjectTypeBits.h"

namespace {

constexpr float kShare = 0.55f;    // each object's part of the push apart
constexpr float kPush = 1.1f;      // the push when one object alone moves
constexpr float kMuchWider = 1.5f; // of the pusher's radius: a unit its push does not carry

bool Yields(const GameThing& object) {
    return (object.s.mCollisionType & collision_bits::kYields) != 0;
}

bool Unmoved(const GameThing& object) {
    return (object.s.mCollisionType & collision_bits::kShotProof) != 0 ||
           (object.ObjectTypeBits & type_bits::kProjectile) != 0;
}

// Where an object's velocity lies; an object without one stands still.
const Vector3& VelocityOf(const GameThing& object) {
    static const Vector3 kStill = Vector3::Zero();
    const Vector3* velocity = object.GetVelocity();
    return velocity ? *velocity : kStill;
}

// A unit that drives elsewhere, run into by a much narrower one of its own side: the narrow one's
// speed would carry it along, contact after contact, faster than its drive takes it back; in a
// crowd the wide unit is swept off its way into gaps too narrow for it to leave. Foes still knock
// each other about as before.
bool IsSweptOffItsWay(const GameThing& pushed, const GameThing& pusher, const Vector3& push) {
    if (!(pushed.ObjectTypeBits & type_bits::kActor) ||
        !(pusher.ObjectTypeBits & type_bits::kActor) || pushed.s.mPlayerId != pusher.s.mPlayerId ||
        pushed.GetCollisionRadius() < kMuchWider * pusher.GetCollisionRadius())
        return false;
    const Actor& actor = static_cast<const Actor&>(pushed);
    const Vector3 toDrive = actor.mDriveToPosition - pushed.s.mPosition;
    return actor.mDriveToActive && toDrive.x * push.x + toDrive.y * push.y < 0.0f;
}

} // namespace

bool ComputeCollisionResponse(const GameThing& a, const GameThing& b, const Vector3& n, float depth,
                              ResponseResult& result) {
    if (depth <= 0.0f)
        return false;
    // Every question to the objects is asked before any figure is read, so that no figure has
    // to outlive a call; the answers hang on nothing written here.
    const Vector3& velocityA = VelocityOf(a);
    const Vector3& velocityB = VelocityOf(b);
    const float mA = a.GetMass(), mB = b.GetMass();
    // Everything is read before the result is written, and each part of it is written once.
    const Vector3 vA = velocityA, vB = velocityB;
    const Vector3 pA = a.s.mPosition, pB = b.s.mPosition;
    if (Unmoved(a) || Unmoved(b)) {
        result = {pA, vA, pB, vB};
        return true;
    }
    const float uA = vA.Dot(n), uB = vB.Dot(n);
    const float s = kShare * depth;
    const bool aYields = Yields(a), bYields = Yields(b);
    if (aYields && bYields && uA > uB &&
        (IsSweptOffItsWay(b, a, n) || IsSweptOffItsWay(a, b, -1.0f * n))) {
        // Pushed apart only: neither speed changes.
        result = {pA - s * n, vA, pB + s * n, vB};
    } else if (aYields && bYields) {
        const float uA2 = (mA * uA + mB * (2.0f * uB - uA)) / (mA + mB);
        const float uB2 = (mB * uB + mA * (uA - uA2)) / mB;
        result = {pA - s * n, vA + (uA2 - uA) * n, pB + s * n, vB + (uB2 - uB) * n};
    } else if (aYields) {
        result = {pA - kPush * depth * n, vA - uA * n, pB, vB};
    } else if (bYields) {
        result = {pA, vA, pB + kPush * depth * n, vB - uB * n};
    } else {
        result = {pA - s * n, vA, pB + s * n, vB};
    }
    return true;
}
