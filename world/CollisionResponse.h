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

// Nearly every contact is between movers, whose velocity and mass are their own (final there):
// read and set without a call.
inline const Mover* AsMover(const GameThing& object) {
    return (object.ObjectTypeBits & type_bits::kMover) ? static_cast<const Mover*>(&object)
                                                       : nullptr;
}
// The call is handed a copy: a figure whose address a call takes must stand in memory, and the
// answer of every contact would be written out and read back for the sake of these few.
inline void SetVelocityOf(GameThing& object, const Vector3& velocity) {
    if (object.ObjectTypeBits & type_bits::kMover) {
        static_cast<Mover&>(object).SetVelocity(velocity);
    } else {
        const Vector3 handed = velocity;
        object.SetVelocity(handed);
    }
}

// The same of the position: a visible object's is placed without a call.
inline void SetPositionOf(GameThing& object, const Vector3& position) {
    if (object.ObjectTypeBits & type_bits::kVObject)
        static_cast<VObject&>(object).SetPlace(position);
    else
        object.SetPosition(position);
}

namespace collision_response {

constexpr float kShare = 0.55f; // each object's part of the push apart
constexpr float kPush = 1.1f;   // the push when one object alone moves

inline bool Yields(const GameThing& object) {
    return (object.s.mCollisionType & collision_bits::kYields) != 0;
}

inline bool Unmoved(const GameThing& object) {
    return (object.s.mCollisionType & collision_bits::kShotProof) != 0 ||
           (object.ObjectTypeBits & type_bits::kProjectile) != 0;
}

// An object's velocity; an object without one stands still. A mover's is read straight into
// the figures of the answer, not copied through memory from wherever it lies.
inline Vector3 VelocityOf(const GameThing& object) {
    if (const Mover* mover = AsMover(object))
        return *mover->GetVelocity();
    const Vector3* velocity = object.GetVelocity();
    return velocity ? *velocity : Vector3::Zero();
}

inline float MassOf(const GameThing& object) {
    const Mover* mover = AsMover(object);
    return mover ? mover->GetMass() : object.GetMass();
}

constexpr float kMuchWider = 1.5f; // of the pusher's radius: a unit its push does not carry

// Whether the unit, pushed along `push`, is driving the other way.
bool DrivesAgainst(const GameThing& pushed, const Vector3& push);

// A unit that drives elsewhere, run into by a much narrower one of its own side: the narrow one's
// speed would carry it along, contact after contact, faster than its drive takes it back; in a
// crowd the wide unit is swept off its way into gaps too narrow for it to leave. Foes still knock
// each other about as before. Either of the pair may be the wide one, B (pushed along the
// normal) asked first. Nearly every pair is of two sides or of like widths: that much is
// weighed where the contact is answered, without a call.
inline bool IsEitherSweptOffItsWay(const GameThing& a, const GameThing& b, const Vector3& n) {
    if (!(a.ObjectTypeBits & type_bits::kActor) || !(b.ObjectTypeBits & type_bits::kActor) ||
        a.s.mPlayerId != b.s.mPlayerId)
        return false;
    const float radiusA = a.GetCollisionRadius(), radiusB = b.GetCollisionRadius();
    return (!(radiusB < kMuchWider * radiusA) && DrivesAgainst(b, n)) ||
           (!(radiusA < kMuchWider * radiusB) && DrivesAgainst(a, -1.0f * n));
}

// Two units of one side, each driving into the other: a trade would throw each back at the
// other's speed, and, driving on, they would meet, bounce and meet again until both gave up the
// way. They stop against each other instead, as two soft bodies do, and each can step round.
inline bool AreFriendsDrivingIntoEachOther(const GameThing& a, const GameThing& b,
                                           const Vector3& n) {
    return (a.ObjectTypeBits & type_bits::kActor) && (b.ObjectTypeBits & type_bits::kActor) &&
           a.s.mPlayerId == b.s.mPlayerId && DrivesAgainst(b, n) && DrivesAgainst(a, -1.0f * n);
}

// How a pair answers a contact, decided before any figure of the answer is worked out: the
// figures are then read once, and none has to outlive a call.
enum class Answer { kStay, kApart, kTrade, kStop, kAYields, kBYields };

inline Answer AnswerOf(const GameThing& a, const GameThing& b, const Vector3& n, float uA,
                       float uB) {
    if (Unmoved(a) || Unmoved(b))
        return Answer::kStay;
    const bool aYields = Yields(a), bYields = Yields(b);
    if (aYields && bYields) {
        if (!(uA > uB))
            return Answer::kTrade;
        if (IsEitherSweptOffItsWay(a, b, n))
            return Answer::kApart; // neither speed changes
        return AreFriendsDrivingIntoEachOther(a, b, n) ? Answer::kStop : Answer::kTrade;
    }
    if (aYields)
        return Answer::kAYields;
    return bYields ? Answer::kBYields : Answer::kApart;
}

} // namespace collision_response

// The normal points from A toward B. False when the depth is 0 or less (no contact; nothing
// changes). A shot-proof object or a projectile on either side keeps both where and as they
// are, and the contact still counts. Both yielding: the one-dimensional elastic collision
// along the normal, also for a pair already moving apart; but a unit under a drive that a much
// narrower unit of its own side runs into, against the way it drives, is only pushed apart, its
// speed and the narrow one's kept, and two units of one side driving into each other stop
// against each other.
// Worked out where the collision pass calls it, for every contact of a frame: the answer then
// goes to the objects without passing through memory.
inline bool ComputeCollisionResponse(const GameThing& a, const GameThing& b, const Vector3& n,
                                     float depth, ResponseResult& result) {
    using namespace collision_response;
    if (depth <= 0.0f)
        return false;
    // Everything is read before the result is written, and each part of it is written once.
    const Vector3 vA = VelocityOf(a), vB = VelocityOf(b);
    const float uA = vA.Dot(n), uB = vB.Dot(n);
    const Answer answer = AnswerOf(a, b, n, uA, uB);
    // Only a trade or a stop weighs the masses.
    const bool trades = answer == Answer::kTrade || answer == Answer::kStop;
    const float mA = trades ? MassOf(a) : 0.0f, mB = trades ? MassOf(b) : 0.0f;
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
        const float uA2 = (mA * uA + mB * (2.0f * uB - uA)) / (mA + mB);
        const float uB2 = (mB * uB + mA * (uA - uA2)) / mB;
        result = {pA - s * n, vA + (uA2 - uA) * n, pB + s * n, vB + (uB2 - uB) * n};
        break;
    }
    case Answer::kStop: {
        // Both go on at the pair's shared speed along the normal: none of it is given back.
        const float u = (mA * uA + mB * uB) / (mA + mB);
        result = {pA - s * n, vA + (u - uA) * n, pB + s * n, vB + (u - uB) * n};
        break;
    }
    case Answer::kAYields:
        result = {pA - kPush * depth * n, vA - uA * n, pB, vB};
        break;
    case Answer::kBYields:
        result = {pA, vA, pB + kPush * depth * n, vB - uB * n};
        break;
    }
    return true;
}
