#include "world/CollisionResponse.h"

#include "world/GameThing.h"
#include "world/ObjectTypeBits.h"

namespace {

constexpr float kShare = 0.55f; // each object's part of the push apart
constexpr float kPush = 1.1f;   // the push when one object alone moves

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
    if (aYields && bYields) {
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
