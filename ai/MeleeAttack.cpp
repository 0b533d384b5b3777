/*
 * Drives a creature into melee reach of its target and strikes. Each update either stops, turns
 * and hits when in reach, or hands the step to a MoveToObject kept as the approach. Leaving reach
 * arms mFirstStrike, which changes how the next blow is dealt. The approach shares this task's
 * owner, receives its events and is saved inside its record.
 */
#include "ai/MeleeAttack.h"

#include "ai/CombatOdds.h"
#include "ai/UnitAI.h"
#include "foundation/Buffer.h"
#include "units/Creature.h"
#include "units/UnitActions.h"
#include "world/BufferFields.h"
#include "world/ObjectTypeBits.h"

namespace {

// An eighth of pi, 22.5 degrees: how far off the target may be for a blow to be tried.
constexpr float kStrikeAngle = 3.14159265f * 0.125f;

} // namespace

MeleeAttack::MeleeAttack() : Task(kMeleeAttack, 0) {}

MeleeAttack::MeleeAttack(int32_t unitId, int32_t targetId, bool stayInPlace)
    : Task(kMeleeAttack, unitId), mTargetId(targetId), mMayChase(stayInPlace ? 0 : 1) {}

void MeleeAttack::SetOwner(UnitAI* owner) {
    Task::SetOwner(owner);
    if (mApproach)
        mApproach->SetOwner(owner);
}

void MeleeAttack::MakeApproach(const Creature& unit, const GameThing& target) {
    if (!mApproach) {
        mApproach = std::make_unique<MoveToObject>(mUnitId, mTargetId);
        mApproach->SetOwner(mOwner);
        NoteSubTaskChanged();
    }
    // Set on every call, not just on creation, because the distance depends on the unit and target
    // as they are now.
    mApproach->SetArrivalDistance(MeleeApproachDistance(unit, target));
}

bool MeleeAttack::Start() {
    Task::Start();
    const GameThing* target = FindUnitObject(mTargetId);
    if (!target) {
        mAborted = 1;
        return false;
    }
    const GameThing* unit = GetUnit();
    if (!mApproach && mMayChase && unit && (unit->ObjectTypeBits & type_bits::kCreature))
        MakeApproach(static_cast<const Creature&>(*unit), *target);
    return true;
}

int MeleeAttack::Update() {
    return UpdateOn(IsAborted() ? nullptr : FindUnitObject(mTargetId));
}

int MeleeAttack::UpdateOn(GameThing* target) {
    // Tested here as well as in Update, since UpdateOn can be called directly.
    if (IsAborted())
        return kAborted;
    GameThing* unitObject = GetUnit();
    if (!target || !unitObject || !(unitObject->ObjectTypeBits & type_bits::kCreature))
        return kDone;
    auto& unit = static_cast<Creature&>(*unitObject);
    const bool inReach = unit.IsInMeleeReach(target);
    // Only a unit that has been out of reach gets the first strike; a fight that begins in reach
    // goes straight to TryMeleeAttack.
    if (!inReach && !mFirstStrike)
        mFirstStrike = 1;
    if (inReach) {
        // In reach the walk is over: standing still lets the turn toward the target take hold.
        if (unit.IsMoving())
            unit.StopDriving();
        if (unit.IsFacing(target->s.mPosition, kStrikeAngle)) {
            // A cloak time of zero or more means cloaked. No blow is dealt then, and a pending
            // first strike is lost, but the task keeps running.
            const bool cloaked = (target->ObjectTypeBits & type_bits::kCreature) &&
                                 static_cast<const Creature*>(target)->mCloakTime >= 0.0f;
            if (cloaked) {
                mFirstStrike = 0;
            } else if (mFirstStrike) {
                unit.MeleeAttack(target);
                mFirstStrike = 0;
            } else {
                unit.TryMeleeAttack(target, 1);
            }
        } else {
            // Not yet facing the target: this update only turns the unit, and the blow waits.
            unit.DriveThrough(target->s.mPosition, 0.0f);
        }
        return kRunning;
    }
    // Out of reach and told to stay, the attack aborts, unless it already has an approach, such as
    // one read from a record.
    if (!mApproach && !mMayChase)
        return kAborted;
    MakeApproach(unit, *target);
    if (mOwner)
        mOwner->NoteChainHint(1, mApproach.get());
    // The objects in hand may be passed on only if the approach is about the same two; one read
    // from a record has ids of its own and otherwise looks them up itself.
    if (mApproach->GetUnitId() == mUnitId && mApproach->GetTargetId() == mTargetId)
        mApproach->UpdateOn(unit, *target);
    else
        mApproach->Update();
    return kRunning;
}

int MeleeAttack::HandleEvent(const EventMsg& event) {
    return mApproach ? mApproach->HandleEvent(event) : 0;
}

void MeleeAttack::Suspend() {
    // The approach is suspended but kept, so a later Start does not build another.
    mStarted = 0;
    if (mApproach)
        mApproach->Suspend();
}

void MeleeAttack::Save(Buffer& buffer) const {
    Task::Save(buffer);
    buffer.WriteU32(uint32_t(mTargetId));
    SaveSubTask(buffer, mApproach.get());
    buffer.WriteU8(mFirstStrike);
    buffer.WriteU8(mMayChase);
}

bool MeleeAttack::Load(Buffer& buffer) {
    // Room is checked in two parts, 4 bytes for the target id and 2 for the flags, because the
    // approach between them has its own length.
    if (!Task::Load(buffer) || !CheckRecordRoom(buffer, 4, "MeleeAttack", mUnitId))
        return false;
    uint32_t target = 0;
    buffer.ReadU32(target);
    mTargetId = int32_t(target);
    const bool approachRead =
        LoadSubTaskAs(buffer, kMoveToObject, mApproach, "MeleeAttack", mUnitId);
    // Called before the result is tested, as even a failed read may have changed the approach.
    NoteSubTaskChanged();
    if (!approachRead || !CheckRecordRoom(buffer, 2, "MeleeAttack", mUnitId))
        return false;
    buffer.ReadU8(mFirstStrike);
    buffer.ReadU8(mMayChase);
    mFirstStrike = mFirstStrike ? 1 : 0;
    mMayChase = mMayChase ? 1 : 0;
    if (mApproach)
        mApproach->SetOwner(mOwner);
    return true;
}
