/*
 * Runs at most one AttackObject at a time against the hostile contact nearest to the unit. Update
 * reads the contacts through the owning controller, swaps or drops the attack and keeps returning
 * kRunning, so the task does not end by itself. The attack needs the same owner as this task,
 * which is why SetOwner, AttackTarget and Load each hand it on.
 */
#include "ai/HoldPosition.h"

#include "ai/UnitAI.h"
#include "foundation/Buffer.h"
#include "units/UnitActions.h"
#include "world/Actor.h"
#include "world/ObjectTypeBits.h"

HoldPosition::HoldPosition() : Task(kHoldPosition, 0) {}

HoldPosition::HoldPosition(int32_t unitId) : Task(kHoldPosition, unitId) {}

void HoldPosition::SetOwner(UnitAI* owner) {
    Task::SetOwner(owner);
    if (mAttack)
        mAttack->SetOwner(owner);
}

bool HoldPosition::Start() {
    if (GameThing* unit = GetUnit(); unit && (unit->ObjectTypeBits & type_bits::kActor))
        static_cast<Actor*>(unit)->StopDriving();
    return true;
}

void HoldPosition::AttackTarget(int32_t targetId) {
    mAttack = std::make_unique<AttackObject>(mUnitId, targetId, false);
    mAttack->SetOwner(mOwner);
}

int HoldPosition::Update() {
    const GameThing* unit = GetUnit();
    const bool hostile =
        unit && mOwner && mOwner->GetContacts().Has(ContactInfo::kHostileTargetsFlag);
    // Zero stands for no target; a nonzero id is possible only when both the unit and its owner
    // exist.
    const int32_t nearest =
        hostile ? mOwner->GetContacts().NearestHostileTarget(unit->s.mPosition) : 0;
    if (mAttack) {
        const GameThing* current = FindUnitObject(mAttack->GetTargetId());
        const GameThing* candidate = FindUnitObject(nearest);
        if (current && candidate && candidate != current &&
            DistanceSquared(unit->s.mPosition, candidate->s.mPosition) -
                    DistanceSquared(unit->s.mPosition, current->s.mPosition) <
                kSwitchMargin)
            AttackTarget(nearest);
        // An attack that ends in any way is dropped here, and the next Update, finding none, may
        // pick a new target.
        if (mAttack->Update() != kRunning)
            mAttack.reset();
    } else if (nearest) {
        AttackTarget(nearest);
    }
    return kRunning;
}

void HoldPosition::Save(Buffer& buffer) const {
    Task::Save(buffer);
    SaveSubTask(buffer, mAttack.get());
}

bool HoldPosition::Load(Buffer& buffer) {
    if (!Task::Load(buffer) ||
        !LoadSubTaskAs(buffer, kAttackObject, mAttack, "HoldPosition", mUnitId))
        return false;
    if (mAttack)
        mAttack->SetOwner(mOwner);
    return true;
}
