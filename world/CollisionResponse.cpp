#include "world/CollisionResponse.h"

#include "world/Actor.h"
#include "world/GameThing.h"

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
    const Mover* mover = AsMover(object);
    const Vector3* velocity = mover ? mover->GetVelocity() : object.GetVelocity();
    return velocity ? *velocity : kStill;
}

float MassOf(const GameThing& object) {
    const Mover* mover = AsMover(object);
    return mover ? mover->GetMass() : object.GetMass();
}

// Whether the unit, pushed along `push`, is driving the other way.
bool DrivesAgainst(const GameThing& pushed, const Vector3& push) {
    const Actor& actor = static_cast<const Actor&>(pushed);
    const Vector3 toDrive = actor.mDriveToPosition - pushed.s.mPosition;
    return actor.mDriveToActive && toDrive.x * push.x + toDrive.y * push.y < 0.0f;
}

// A unit that drives elsewhere, run into by a much narrower one of its own side: the narrow one's
// speed would carry it along, contact after contact, faster than its drive takes it back; in a
// crowd the wide unit is swept off its way into gaps too narrow for it to leave. Foes still knock
// each other about as before. Either of the pair may be the wide one, B (pushed along the
// normal) asked first.
bool IsEitherSweptOffItsWay(const GameThing& a, const GameThing& b, const Vector3& n) {
    if (!(a.ObjectTypeBits & type_bits::kActor) || !(b.ObjectTypeBits & type_bits::kActor) ||
        a.s.mPlayerId != b.s.mPlayerId)
        return false;
    const float radiusA = a.GetCollisionRadius(), radiusB = b.GetCollisionRadius();
    return (!(radiusB < kMuchWider * radiusA) && DrivesAgainst(b, n)) ||
           (!(radiusA < kMuchWider * radiusB) && DrivesAgainst(a, -1.0f * n));
}

// How a pair answers a contact, decided before any figure of the answer is worked out: the
// figures are then read once, and none has to outlive a call.
enum class Answer { kStay, kApart, kTrade, kAYields, kBYields };

Answer AnswerOf(const GameThing& a, const GameThing& b, const Vector3& n, float uA, float uB) {
    if (Unmoved(a) || Unmoved(b))
        return Answer::kStay;
    const bool aYields = Yields(a), bYields = Yields(b);
    if (aYields && bYields)
        return uA > uB && IsEitherSweptOffItsWay(a, b, n) ? Answer::kApart // neither speed changes
                                                          : Answer::kTrade;
    if (aYields)
        return Answer::kAYields;
    return bYields ? Answer::kBYields : Answer::kApart;
}

} // namespace

bool ComputeCollisionResponse(const GameThing& a, const GameThing& b, const Vector3& n, float depth,
                              ResponseResult& result) {
    if (depth <= 0.0f)
        return false;
    const Vector3& velocityA = VelocityOf(a);
    const Vector3& velocityB = VelocityOf(b);
    const Answer answer = AnswerOf(a, b, n, velocityA.Dot(n), velocityB.Dot(n));
    // Asked before any figure is read; only a trade of speeds weighs the masses.
    const bool trades = answer == Answer::kTrade;
    const float mA = trades ? MassOf(a) : 0.0f, mB = trades ? MassOf(b) : 0.0f;
    // Everything is read before the result is written, and each part of it is written once.
    const Vector3 vA = velocityA, vB = velocityB;
    const Vector3 pA = a.s.mPosition, pB = b.s.mPosition;
    const float s = kShare * depth;
    switch (answer) {
    case Answer::kStay:
        result = {pA, vA, pB, vB};
        break;
    case Answer::kApart:
        result = {pA - s * n, vA, pB + s * n, vB};
        break;
    case Answer::kTrade: {
        const float uA = vA.Dot(n), uB = vB.Dot(n);
        const float uA2 = (mA * uA + mB * (2.0f * uB - uA)) / (mA + mB);
        const float uB2 = (mB * uB + mA * (uA - uA2)) / mB;
        result = {pA - s * n, vA + (uA2 - uA) * n, pB + s * n, vB + (uB2 - uB) * n};
        break;
    }
    case Answer::kAYields:
        result = {pA - kPush * depth * n, vA - vA.Dot(n) * n, pB, vB};
        break;
    case Answer::kBYields:
        result = {pA, vA, pB + kPush * depth * n, vB - vB.Dot(n) * n};
        break;
    }
    return true;
}
