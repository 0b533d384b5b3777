/*
 * Shoots at a target from a distance and moves when the place is bad. Update starts the task if
 * needed and then follows mPhase: kShooting runs AttackStep, kRepositioning runs the walk in mMove
 * until it ends or a shot becomes possible. mSteps counts signs that shooting is useless;
 * HandleEvent raises or clears it, and AttackStep answers a high count by moving. SuckFountain
 * uses the same phases with its own AttackStep for fountains.
 */
#include "ai/MissileAttack.h"

#include "ai/CombatOdds.h"
#include "ai/EventMsg.h"
#include "foundation/Buffer.h"
#include "units/Creature.h"
#include "units/UnitActions.h"
#include "world/BufferFields.h"
#include "world/GameThing.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"

namespace {

constexpr float kCloseShare = 0.25f;   // of the range: closer than this is too close
constexpr float kBackOffShare = 0.75f; // of the range: where a shooter backs off to
constexpr float kOtherSight = 1000.0f;
// This and the next are counts that HandleEvent puts into mSteps at once, where AttackStep
// compares them with kUselessSteps.
constexpr int32_t kHitByItself = 100000;
constexpr int32_t kHitAFriend = 10000;

// An actor's sight shrinks or grows with its night factor; anything else sees a fixed distance.
float SightRange(const GameThing& unit) {
    if (unit.ObjectTypeBits & type_bits::kActor) {
        const auto& actor = static_cast<const Actor&>(unit);
        return actor.mSightRange * actor.GetNightFactor();
    }
    return kOtherSight;
}

bool HasMelee(const Creature& unit) {
    return unit.p.mMeleeMaxDamage[0] != 0 || unit.p.mMeleeMaxDamage[1] != 0;
}

bool IsCloakedCreature(const GameThing& target) {
    return (target.ObjectTypeBits & type_bits::kCreature) &&
           static_cast<const Creature&>(target).mCloakTime >= 0.0f;
}

} // namespace

MissileAttack::MissileAttack() : Task(kMissileAttack, 0) {}

MissileAttack::MissileAttack(int32_t unitId, int32_t targetId, bool mayMove)
    : MissileAttack(kMissileAttack, unitId, targetId, mayMove) {}

MissileAttack::MissileAttack(uint16_t type, int32_t unitId, int32_t targetId, bool mayMove)
    : Task(type, unitId), mTargetId(targetId), mMayMove(mayMove ? 1 : 0) {}

void MissileAttack::SetOwner(UnitAI* owner) {
    Task::SetOwner(owner);
    if (mMove)
        mMove->SetOwner(owner);
}

bool MissileAttack::InSight(const GameThing& unit, const GameThing& target) {
    const float sight = SightRange(unit);
    if (DistanceSquared(unit.s.mPosition, target.s.mPosition) > sight * sight)
        return false;
    Vector3 hit;
    // LineOfSight is read as true when something blocks the line, hence the negation. The point it
    // returns is not used.
    return !GetWorldGround().LineOfSight(unit.mWorldCollisionCenter, target.mWorldCollisionCenter,
                                         hit);
}

void MissileAttack::MakeMoveTask(const GameThing& target) {
    mMove = std::make_unique<MoveToPosition>(mUnitId, target.s.mPosition, true);
    mMove->SetOwner(mOwner);
}

bool MissileAttack::Start() {
    Task::Start();
    const GameThing* unit = GetUnit();
    if (!unit || !(unit->ObjectTypeBits & type_bits::kCreature)) {
        mAborted = 1;
        return false;
    }
    mRange = static_cast<const Creature*>(unit)->p.mAiParam2;
    // The old walk goes before the target is looked up, so a failed start leaves none behind.
    mMove.reset();
    const GameThing* target = FindUnitObject(mTargetId);
    if (!target) {
        mAborted = 1;
        return false;
    }
    MakeMoveTask(*target);
    mPhase = kShooting;
    return true;
}

int MissileAttack::Update() {
    // A failed Start ends this update with kDone, although it has also marked the task aborted.
    if (!HasStarted() && !Start())
        return kDone;
    // Start makes the walk, but a task read from a record as already started may have none.
    if (!mMove)
        if (const GameThing* target = FindUnitObject(mTargetId))
            MakeMoveTask(*target);
    if (IsAborted())
        return kAborted;
    if (mPhase == kRepositioning)
        return Reposition();
    if (mPhase != kShooting)
        return kRunning;
    GameThing* unit = GetUnit();
    if (!unit || !(unit->ObjectTypeBits & type_bits::kCreature))
        return kDone;
    return AttackStep(static_cast<Creature&>(*unit), FindUnitObject(mTargetId));
}

void MissileAttack::SetPhase(int32_t phase) {
    // Every call clears the count, even one that keeps the phase, so each new position gets its
    // full number of tries.
    mSteps = 0;
    // Must come before mPhase is overwritten: the walk is suspended only on leaving
    // kRepositioning.
    if (mPhase == kRepositioning && phase != kRepositioning && mMove)
        mMove->Suspend();
    mPhase = phase;
}

void MissileAttack::MoveTo(const Vector3& point, bool forced) {
    // Only set here: an unforced move does not clear it. Reposition does so when the walk ends,
    // and AttackStep when backing off fails.
    if (forced)
        mForcedMove = 1;
    if (mMove)
        mMove->RequestRoute(point, true);
    SetPhase(kRepositioning);
}

void MissileAttack::MoveToFiringPoint(const Creature& unit, const GameThing& target, bool forced) {
    MoveTo(ChooseFiringPoint(target.s.mPosition, unit.s.mPosition, mRange), forced);
}

bool MissileAttack::FaceTarget(Creature& unit, const GameThing& target) {
    if (unit.IsFacing(target.s.mPosition, 0.0f))
        return true;
    // Begins the turn; the caller gives up its shot for this update and asks again at the next.
    unit.DriveThrough(target.s.mPosition, 0.0f);
    return false;
}

bool MissileAttack::IsTooClose(const GameThing& unit, const GameThing& target) const {
    // A range of 200 makes 50 or less too close, measured along the ground.
    const float close = kCloseShare * mRange;
    return GroundDistanceSquared(unit.s.mPosition, target.s.mPosition) <= close * close;
}

int MissileAttack::AttackStep(Creature& unit, GameThing* target) {
    if (!target)
        return kDone;
    if (IsTooClose(unit, *target) && mMayMove) {
        // A target at least as fast as the unit cannot be outrun. A unit with melee damage then
        // aborts; one without stays and goes on to shoot.
        const bool fast = (target->ObjectTypeBits & type_bits::kMover) &&
                          static_cast<const Mover*>(target)->GetMaxSpeed() >= unit.GetMaxSpeed();
        if (fast) {
            if (HasMelee(unit))
                return kAborted;
        } else {
            Vector3 away = unit.s.mPosition - target->s.mPosition;
            away.z = 0.0f;
            // Right above or below the target the direction has no length and cannot be
            // normalized.
            if (away.LengthSquared() > 0.0f)
                away = Normalized(away);
            // With a range of 200, the target at x 0 and the unit at x 40, it heads for x 150. The
            // move is forced, or Reposition could end it at once, with the target still in range
            // and sight.
            MoveTo(target->s.mPosition + away * (kBackOffShare * mRange), true);
            if (WalkLeadsAway(unit))
                return kRunning;
            // Nowhere to back off to: it holds its ground and shoots, as against a fast foe.
            mForcedMove = 0;
            SetPhase(kShooting);
        }
    }
    if (!InSight(unit, *target)) {
        if (!mMayMove)
            return kAborted;
        // Not forced: the walk may stop as soon as the target is in range and in sight.
        MoveToFiringPoint(unit, *target, false);
        return kRunning;
    }
    if (!FaceTarget(unit, *target))
        return kRunning;
    // The target is already in sight here, so the move has to be forced to carry the unit to
    // another place.
    if (mSteps >= kUselessSteps && mMayMove) {
        MoveToFiringPoint(unit, *target, true);
        return kRunning;
    }
    // No shot at a cloaked target, but the wait counts as useless, so in time the unit moves if it
    // may.
    if (IsCloakedCreature(*target)) {
        ++mSteps;
        return kRunning;
    }
    unit.TryMissileAttack(target);
    return kRunning;
}

int MissileAttack::Reposition() {
    if (!mMayMove) {
        SetPhase(kShooting);
        return kDone;
    }
    const GameThing* unit = GetUnit();
    const GameThing* target = FindUnitObject(mTargetId);
    if (!unit || !target || !mMove)
        return kDone;
    if (mMove->Update() == kRunning) {
        // Range and sight can end only an unforced walk early; a forced one runs until mMove stops
        // running.
        if (GroundDistanceSquared(unit->s.mPosition, target->s.mPosition) <= mRange * mRange &&
            !mForcedMove && InSight(*unit, *target))
            SetPhase(kShooting);
        return kRunning;
    }
    // Arrived or failed alike, the unit goes back to shooting, and AttackStep judges the new place
    // at the next update.
    mForcedMove = 0;
    SetPhase(kShooting);
    return kRunning;
}

int MissileAttack::HandleEvent(const EventMsg& event) {
    if (mMove)
        mMove->HandleEvent(event);
    switch (event.GetType()) {
    case EventMsg::kAttacked:
        if (event.mObject == mUnitId)
            mSteps = kHitByItself;
        break;
    case EventMsg::kDeathToInfidels:
        ++mSteps;
        return 0;
    case EventMsg::kDamageDone: {
        const GameThing* damaged = FindUnitObject(event.mObject);
        const GameThing* unit = GetUnit();
        if (!damaged || !unit || !(unit->ObjectTypeBits & type_bits::kCreature))
            break;
        const bool traitor = static_cast<const Creature*>(unit)->sv.mIsTraitor != 0;
        // A traitor's hits on allies are not counted against its position.
        if (!traitor && GetWorldGame().AreAllied(unit->s.mPlayerId, damaged->s.mPlayerId, 2))
            mSteps = kHitAFriend;
        // Tested last, so damage to the chosen target clears the count even if that target is an
        // ally.
        if (event.mObject == mTargetId)
            mSteps = 0;
        break;
    }
    default:
        break;
    }
    return 0;
}

void MissileAttack::Suspend() {
    mStarted = 0;
    if (mMove)
        mMove->Suspend();
}

void MissileAttack::Save(Buffer& buffer) const {
    Task::Save(buffer);
    buffer.WriteU16(uint16_t(mPhase));
    buffer.WriteU32(uint32_t(mTargetId));
    buffer.WriteF32(mRange);
    SaveSubTask(buffer, mMove.get());
    buffer.WriteU32(uint32_t(mSteps));
    buffer.WriteU8(mMayMove);
}

bool MissileAttack::Load(Buffer& buffer) {
    // 10 bytes for the phase, target and range, then after the walk 5 more for the count and the
    // flag. GetName lets a derived task report under its own name.
    if (!Task::Load(buffer) || !CheckRecordRoom(buffer, 10, GetName(), mUnitId))
        return false;
    uint16_t phase = 0;
    uint32_t target = 0;
    buffer.ReadU16(phase);
    buffer.ReadU32(target);
    buffer.ReadF32(mRange);
    mPhase = phase;
    mTargetId = int32_t(target);
    if (!LoadSubTaskAs(buffer, kMoveToPosition, mMove, GetName(), mUnitId) ||
        !CheckRecordRoom(buffer, 5, GetName(), mUnitId))
        return false;
    uint32_t steps = 0;
    buffer.ReadU32(steps);
    buffer.ReadU8(mMayMove);
    mSteps = int32_t(steps);
    mMayMove = mMayMove ? 1 : 0;
    if (mMove)
        mMove->SetOwner(mOwner);
    return true;
}

SuckFountain::SuckFountain() : MissileAttack(kSuckFountain, 0, 0, true) {}

SuckFountain::SuckFountain(int32_t unitId, int32_t fountainId, bool mayMove)
    : MissileAttack(kSuckFountain, unitId, fountainId, mayMove) {}

// Unlike an attack on a foe, this neither backs off from a fast target nor looks for a cloak, and
// it ends when the fountain is dormant.
int SuckFountain::AttackStep(Creature& unit, GameThing* fountain) {
    if (!fountain)
        return kDone;
    if (IsTooClose(unit, *fountain)) {
        if (!mMayMove)
            return kAborted;
        MoveToFiringPoint(unit, *fountain, false);
    }
    if (!InSight(unit, *fountain)) {
        if (!mMayMove)
            return kAborted;
        MoveToFiringPoint(unit, *fountain, false);
        return kRunning;
    }
    if (!FaceTarget(unit, *fountain))
        return kRunning;
    if (mSteps >= kUselessSteps && mMayMove) {
        MoveToFiringPoint(unit, *fountain, false);
        return kRunning;
    }
    // Only a VObject has a fountain state; any other target never counts as dry.
    const bool dry =
        (fountain->ObjectTypeBits & type_bits::kVObject) &&
        static_cast<const VObject*>(fountain)->GetFountainState() == VObject::kDormantFountain;
    // A high count gets this far only when the unit may not move, since otherwise the branch above
    // has already sent it elsewhere.
    if (dry || mSteps >= kUselessSteps)
        return kDone;
    unit.TryMissileAttack(fountain);
    return kRunning;
}
