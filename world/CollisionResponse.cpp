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

Vector3 VelocityOf(const GameThing& object) {
    const Vector3* velocity = object.GetVelocity();
    return velocity ? *velocity : Vector3::Zero();
}

} // namespace

bool ComputeCollisionResponse(const GameThing& a, const GameThing& b, const Vector3& n, float depth,
                              ResponseResult& result) {
    if (depth <= 0.0f)
        return false;
    const Vector3 vA = VelocityOf(a), vB = VelocityOf(b);
    result = {a.s.mPosition, vA, b.s.mPosition, vB};
    if (Unmoved(a) || Unmoved(b))
        return true;
    const float uA = vA.Dot(n), uB = vB.Dot(n);
    const float s = kShare * depth;
    const bool aYields = Yields(a), bYields = Yields(b);
    if (aYields && bYields) {
        const float mA = a.GetMass(), mB = b.GetMass();
        const float uA2 = (mA * uA + mB * (2.0f * uB - uA)) / (mA + mB);
        const float uB2 = (mB * uB + mA * (uA - uA2)) / mB;
        result.velocityA = vA + (uA2 - uA) * n;
        result.velocityB = vB + (uB2 - uB) * n;
        result.positionA = a.s.mPosition - s * n;
        result.positionB = b.s.mPosition + s * n;
    } else if (aYields) {
        result.velocityA = vA - uA * n;
        result.positionA = a.s.mPosition - kPush * depth * n;
    } else if (bYields) {
        result.velocityB = vB - uB * n;
        result.positionB = b.s.mPosition + kPush * depth * n;
    } else {
        result.positionA = a.s.mPosition - s * n;
        result.positionB = b.s.mPosition + s * n;
    }
    return true;
}
