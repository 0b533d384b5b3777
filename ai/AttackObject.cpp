/*
 * Runs an attack on one target through a melee or missile sub-task, chosen by reach, by whether a
 * projectile loads and, if asked, by the odds. The constructor makes the first choice. Update
 * checks abort, time limit and target before it drives the sub-task, and chooses afresh when the
 * sub-task reports kAborted. Events, suspension, abort and end pass down to the sub-task, which is
 * null while no attack is possible. The record holds the target, range and sub-task, but neither
 * the odds flag nor the time limit.
 */
#include "ai/AttackObject.h"

#include "ai/CombatOdds.h"
#include "ai/GuardTasks.h"
#include "ai/HoldPosition.h"
#include "ai/MeleeAttack.h"
#include "ai/MissileAttack.h"
#include "ai/OrderRecord.h"
#include "ai/SlaveCreatureAI.h"
#include "ai/UnitAI.h"
#include "foundation/Buffer.h"
#include "units/Creature.h"
#include "units/UnitActions.h"
#include "world/BufferFields.h"
#include "world/ObjectTypeBits.h"

AttackObject::AttackObject() : Task(kAttackObject, 0) {}

AttackObject::AttackObject(int32_t unitId, int32_t targetId, bool weighOdds)
    : Task(kAttackObject, unitId), mTargetId(targetId), mWeighOdds(weighOdds ? 1 : 0) {
    const GameThing* target = FindUnitObject(targetId);
    if (!target || !target->s.mbTargetable) {
        // The caller still gets a task, but one with no sub-task and already marked aborted.
        mAborted = 1;
        return;
    }
    mRangeCentreId = unitId;
    if (const GameThing* unit = GetUnit(); unit && (unit->ObjectTypeBits & type_bits::kActor)) {
        const float sight = static_cast<const Actor*>(unit)->mSightRange;
        // Kept squared: a sight range of 20 is stored as 400. A unit that is no actor leaves it at
        // 0.
        mRangeSquared = sight * sight;
    }
    ChooseSubTask();
}

void AttackObject::SetOwner(UnitAI* owner) {
    Task::SetOwner(owner);
    if (mSubTask)
        mSubTask->SetOwner(owner);
}

void AttackObject::SetTimeLimit(uint32_t milliseconds) {
    mTimeLimited = 1;
    mTimer.duration = milliseconds;
}

std::unique_ptr<Task> AttackObject::ChooseAttack(Creature& unit, GameThing& target,
                                                 bool weighOdds) {
    const int32_t unitId = unit.s.mId, targetId = target.s.mId;
    const bool inReach = unit.IsInMeleeReach(&target);
    const bool armed = unit.LoadProjectilePrototype();
    // Without odds the order of the tests is the rule: melee whenever in reach, else a missile if
    // one loads, else null, which ChooseSubTask keeps as no attack for now.
    if (!weighOdds) {
        if (inReach)
            return std::make_unique<MeleeAttack>(unitId, targetId, false);
        if (armed)
            return std::make_unique<MissileAttack>(unitId, targetId, false);
        return nullptr;
    }
    // A target that is no creature has no strength to compare, so fixed odds stand in. Armed, 1e10
    // for missile beats half of the 1e9 for melee, which leaves the missile open; unarmed, 0 loses
    // and melee follows.
    const FightOdds odds = (target.ObjectTypeBits & type_bits::kCreature)
                               ? CombatOdds(unit, target)
                               : FightOdds{armed ? 1e10f : 0.0f, 1e9f};
    bool missile = false;
    if (unit.p.mMeleeMaxDamage[0] == 0 && unit.p.mMeleeMaxDamage[1] == 0) {
        missile = true;
    } else {
        const float dx = target.s.mPosition.x - unit.s.mPosition.x;
        const float dy = target.s.mPosition.y - unit.s.mPosition.y;
        // With mAiParam2 at 40, close is 10: a target within 10 on the ground plane, height
        // ignored, gets melee whatever the odds. Farther off, melee still wins if half its odds
        // match the missile's, as 0.8 does against 0.3.
        const float close = unit.p.mAiParam2 * 0.25f;
        if (dx * dx + dy * dy <= close * close || 0.5f * odds.melee >= odds.missile) {
            missile = false;
        } else {
            // A missile needs a gap: radii adding up to 2 ask for a squared distance above 3 * 2 *
            // 2 = 12, about 3.5 apart.
            const float radii = unit.GetCollisionRadius() + target.GetCollisionRadius();
            missile =
                armed &&
                DistanceSquared(unit.s.mPosition, target.s.mPosition) > 3.0f * radii * radii &&
                !inReach;
        }
    }
    if (missile)
        return std::make_unique<MissileAttack>(unitId, targetId, true);
    return std::make_unique<MeleeAttack>(unitId, targetId, false);
}

void AttackObject::ChooseSubTask() {
    // The old attack is dropped first, so the early return below leaves no sub-task and the next
    // Update chooses again.
    mSubTask.reset();
    NoteSubTaskChanged();
    GameThing* unit = GetUnit();
    GameThing* target = FindUnitObject(mTargetId);
    if (!unit || !target || !(unit->ObjectTypeBits & type_bits::kCreature))
        return;
    mSubTask = ChooseAttack(static_cast<Creature&>(*unit), *target, mWeighOdds != 0);
    if (mSubTask)
        mSubTask->SetOwner(mOwner);
}

bool AttackObject::Start() {
    Task::Start();
    // The time limit counts from here, so a start after Suspend grants the full duration again.
    mTimer.start = GetTaskClock();
    if (mSubTask)
        mSubTask->Start();
    return true;
}

int AttackObject::Update() {
    if (!HasStarted())
        Start();
    if (IsAborted())
        return kAborted;
    if (mTimeLimited && mTimer.HasExpired(GetTaskClock()))
        return kDone;
    GameThing* target = FindUnitObject(mTargetId);
    if (mOwner)
        mOwner->NoteTargetHint(target, mTargetId);
    if (!target) {
        // Looked up only here: each look-up of an id can be a wait on memory.
        GameThing* unit = GetUnit();
        if (unit && (unit->ObjectTypeBits & type_bits::kActor))
            static_cast<Actor*>(unit)->StopDriving();
        return kDone;
    }
    if (mTargetId == mUnitId)
        return kDone;
    int status = kRunning;
    // Finding no attack does not end the order: each update tries again until one is possible, the
    // target is gone or the time is up.
    if (!mSubTask) {
        ChooseSubTask();
        if (!mSubTask)
            return kRunning;
        mSubTask->Start();
        // UpdateSubTask is not used here because the target was looked up before these calls and
        // may be gone by now; the sub-task finds it again by id.
        status = mSubTask->Update(); // the choice and the start may have changed the world
    } else {
        status = UpdateSubTask(*target);
    }
    // Every other status is the order's own, so a finished or failed attack ends it. kAborted
    // means another kind of attack may fit; the new one is started now and first updated on the
    // next call.
    if (status != kAborted)
        return status;
    ChooseSubTask();
    if (mSubTask)
        mSubTask->Start();
    return kRunning;
}

int AttackObject::UpdateSubTask(GameThing& target) {
    if (mOwner)
        mOwner->NoteChainHint(0, mSubTask.get());
    if (mSubTask->GetType() == kMeleeAttack) {
        auto& melee = static_cast<MeleeAttack&>(*mSubTask);
        // The pointer is handed over only when both tasks name the same target, since the melee
        // attack would otherwise act on the wrong object.
        if (melee.GetTargetId() == mTargetId)
            return melee.UpdateOn(&target);
    }
    return mSubTask->Update();
}

int AttackObject::HandleEvent(const EventMsg& event) {
    return mSubTask ? mSubTask->HandleEvent(event) : 0;
}

void AttackObject::Abort() {
    if (mSubTask)
        mSubTask->Abort();
    mAborted = 1;
}

bool AttackObject::End() {
    return mSubTask ? mSubTask->End() : false;
}

void AttackObject::Suspend() {
    // With the flag cleared, the next Update calls Start, which restarts the kept sub-task instead
    // of choosing a new one.
    mStarted = 0;
    if (mSubTask)
        mSubTask->Suspend();
}

bool AttackObject::GetTargetPosition(Vector3& position) const {
    const GameThing* target = FindUnitObject(mTargetId);
    if (!target)
        return false;
    position = target->s.mPosition;
    return true;
}

void AttackObject::Save(Buffer& buffer) const {
    Task::Save(buffer);
    buffer.WriteU32(uint32_t(mTargetId));
    buffer.WriteU32(uint32_t(mRangeCentreId));
    buffer.WriteF32(mRangeSquared);
    SaveSubTask(buffer, mSubTask.get());
}

bool AttackObject::Load(Buffer& buffer) {
    // The 12 bytes are two ids and the squared range, four bytes each.
    if (!Task::Load(buffer) || !CheckRecordRoom(buffer, 12, "AttackObject", mUnitId))
        return false;
    uint32_t target = 0, centre = 0;
    buffer.ReadU32(target);
    buffer.ReadU32(centre);
    buffer.ReadF32(mRangeSquared);
    mTargetId = int32_t(target);
    mRangeCentreId = int32_t(centre);
    std::unique_ptr<Task> sub;
    if (!LoadSubTask(buffer, kAnyType, sub, "AttackObject", mUnitId))
        return false;
    // LoadSubTask accepted any kind, but only the two attacks belong here. Asking for one byte
    // more than remains cannot succeed, so a wrong kind goes through the same check as a short
    // record.
    if (sub && sub->GetType() != kMeleeAttack && sub->GetType() != kMissileAttack) {
        CheckRecordRoom(buffer, buffer.GetRemaining() + 1, "AttackObject", mUnitId);
        return false;
    }
    mSubTask = std::move(sub);
    NoteSubTaskChanged();
    if (mSubTask)
        mSubTask->SetOwner(mOwner);
    mWeighOdds = 1;
    // The limit is not in the record, so a loaded attack runs without one even if the saved attack
    // had it.
    mTimeLimited = 0;
    return true;
}

namespace {

template <typename T>
std::unique_ptr<Task> MakeKind() {
    // The task starts with default values, which Load then fills from the record.
    return std::make_unique<T>();
}

std::unique_ptr<Task> MakeAttack(int32_t unitId, int32_t targetId, int weighOdds) {
    return std::make_unique<AttackObject>(unitId, targetId, weighOdds != 0);
}

} // namespace

void RegisterCombatTasks() {
    Task::RegisterKind(Task::kAttackObject, MakeKind<AttackObject>);
    Task::RegisterKind(Task::kMeleeAttack, MakeKind<MeleeAttack>);
    Task::RegisterKind(Task::kMissileAttack, MakeKind<MissileAttack>);
    Task::RegisterKind(Task::kSuckFountain, MakeKind<SuckFountain>);
    Task::RegisterKind(Task::kHoldPosition, MakeKind<HoldPosition>);
    Task::RegisterKind(Task::kGuardObject, MakeKind<GuardObject>);
    Task::RegisterKind(Task::kGuardPosition, MakeKind<GuardPosition>);
    UnitAI::SetAttackMaker(MakeAttack);
    SlaveCreatureAI::RegisterOrderTask(
        order_kind::kGuardPoint,
        [](SlaveCreatureAI& ai, const Order& order) -> std::unique_ptr<Task> {
            return std::make_unique<GuardPosition>(ai.GetUnitId(), order.mPoint);
        });
    SlaveCreatureAI::RegisterOrderTask(
        order_kind::kGuardObject,
        [](SlaveCreatureAI& ai, const Order& order) -> std::unique_ptr<Task> {
            return std::make_unique<GuardObject>(ai.GetUnitId(), order.mTargetId);
        });
    SlaveCreatureAI::RegisterOrderTask(
        order_kind::kHoldPosition, [](SlaveCreatureAI& ai, const Order&) -> std::unique_ptr<Task> {
            return std::make_unique<HoldPosition>(ai.GetUnitId());
        });
}
