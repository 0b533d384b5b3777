#include "ai/SlaveCreatureAI.h"

#include "ai/AttackObject.h"
#include "ai/BuildObject.h"
#include "ai/HumanAI.h"
#include "ai/IdleReaction.h"
#include "ai/MoveToObject.h"
#include "ai/MoveToPosition.h"
#include "ai/RuneEffectTasks.h"
#include "foundation/Buffer.h"
#include "world/Actor.h"
#include "world/BufferFields.h"
#include "world/GameThing.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"

#include <algorithm>

SlaveCreatureAI::SlaveCreatureAI(int32_t unitId) : UnitAI(unitId) {}

void SlaveCreatureAI::Think() {
    const bool scannedJustNow = mScanFresh != 0;
    mScanFresh = 0;
    GameThing* unit = GetUnit();
    if (!unit)
        return;
    // Straight after a scan its creatures stand as it saw them: without one of nobody's among
    // them, none is won over, and the look-up of each would only wait on memory.
    if (mContacts.Has(ContactInfo::kCreatureFlag) &&
        (!scannedJustNow || mContacts.SawNeutralCreature()))
        WinOverNeutrals(mContacts, *unit);
    // Every pending order becomes its task now: a Shift-queued order does not wait for the
    // next think behind one that finishes at once.
    if (!mOrders.empty()) {
        mHomeStale = 1;
        while (std::unique_ptr<Order> order = TakeOldestOrder()) {
            mMovedTo = order->mKind == order_kind::kMove ? 1 : 0;
            mMovePoint = order->mPoint;
            Execute(*order);
        }
        return;
    }
    if (!mTasks.empty())
        return;
    if (mHomeStale)
        TakeHome(*unit);
    if (!ReactWhileIdle(*this, *unit, mInfidel))
        ReturnHome();
}

void SlaveCreatureAI::ScanContacts() {
    const GameThing* unit = GetUnit();
    if (!unit || !(unit->ObjectTypeBits & type_bits::kActor))
        return;
    const auto& actor = static_cast<const Actor&>(*unit);
    mContacts.Update(actor, actor.s.mPosition, actor.GetNightFactor() * actor.mSightRange);
    mScanFresh = 1;
}

int SlaveCreatureAI::HandleEvent(const EventMsg& event) {
    if (event.GetType() == EventMsg::kDeathToInfidels)
        mInfidel = 1;
    else if (event.GetType() == EventMsg::kPositionReset)
        mHome = event.mPosition;
    return UnitAI::HandleEvent(event);
}

void SlaveCreatureAI::TakeHome(const GameThing& unit) {
    // A walk ends anywhere within its arrival radius of its point, which is wider than the
    // slack: taken where such a unit stands, the home could lie that far off the point it was
    // sent to, and a push as far again would go unanswered, the walk home ending at once.
    const float reach = MoveToPosition::ArrivalRadiusFor(unit.s.mCollisionRadius);
    const float off = GroundDistanceSquared(unit.s.mPosition, mMovePoint);
    const bool beyondSlack = mMovedTo && off > kHomeSlack * kHomeSlack && off <= reach * reach;
    mHome = beyondSlack ? mMovePoint : unit.s.mPosition;
    mHomeStale = 0;
    mMovedTo = 0;
    mWalkedHome = 0;
    mHomeRetryAt = GetTaskClock();
}

bool SlaveCreatureAI::IsHomeOutOfReach(const GameThing& unit) const {
    return mWalkedHome &&
           GroundDistanceSquared(unit.s.mPosition, mHomeWalkFrom) <= kHomeSlack * kHomeSlack &&
           !GetWorldGround().IsOpenFor(mHome, unit.GetCollisionRadius());
}

void SlaveCreatureAI::GiveWay(const Vector3& aside, int32_t walkerId) {
    auto step = std::make_unique<MoveToPosition>(mUnitId, aside, false);
    // Ended as far off its point as a walk, a wide unit would hardly leave the walker's way.
    step->SetArrivalRadius(MoveToPosition::kStepArrivalRadius);
    PushTaskFront(std::move(step));
    mGaveWayTo = walkerId;
    mGaveWayAt = GetTaskClock();
}

bool SlaveCreatureAI::IsWalkerPassing() const {
    GameThing* walker = FindGameObject(mGaveWayTo);
    if (!walker || GetTaskClock() - mGaveWayAt > kGiveWayHoldMs)
        return false;
    const UnitAI* its = UnitAI::ControllerOf(*walker);
    return its && its->HasTasks();
}

void SlaveCreatureAI::ReturnHome() {
    const GameThing* unit = GetUnit();
    if (!unit)
        return;
    if (mHomeStale) {
        TakeHome(*unit);
        return;
    }
    if (mGaveWayTo) {
        if (IsWalkerPassing())
            return; // it keeps off the walker's way
        mGaveWayTo = 0;
        // Home taken meanwhile (the walker may stand there now): it stays where it stepped.
        if (!MoveToPosition::IsRoomFor(mHome, unit->GetCollisionRadius(), unit)) {
            mHome = unit->s.mPosition;
            return;
        }
    }
    if (int32_t(GetTaskClock() - mHomeRetryAt) < 0)
        return;
    // A walk home from within its own arrival radius would end at once, after a route search.
    const float reach =
        std::max(kHomeSlack, MoveToPosition::ArrivalRadiusFor(unit->s.mCollisionRadius));
    if (GroundDistanceSquared(unit->s.mPosition, mHome) <= reach * reach) {
        mWalkedHome = 0;
        return;
    }
    // It keeps the home (a post stays a post), but tries for it less often.
    if (IsHomeOutOfReach(*unit)) {
        mWalkedHome = 0;
        mHomeRetryAt = GetTaskClock() + kHomeRetryMs;
        return;
    }
    mWalkedHome = 1;
    mHomeWalkFrom = unit->s.mPosition;
    QueueTask(std::make_unique<MoveToPosition>(mUnitId, mHome, true));
}

void SlaveCreatureAI::Save(Buffer& buffer) const {
    UnitAI::Save(buffer);
    buffer.WriteU8(mInfidel);
    buffer.WriteU8(mHomeStale);
    WriteField(buffer, mHome);
}

bool SlaveCreatureAI::Load(Buffer& buffer) {
    if (!UnitAI::Load(buffer) ||
        !CheckRecordRoom(buffer, kOwnRecordSize, "Creature controller", mUnitId))
        return false;
    buffer.ReadU8(mInfidel);
    buffer.ReadU8(mHomeStale);
    ReadField(buffer, mHome);
    return true;
}

namespace {

std::unique_ptr<UnitController> MakeControllerFor(GameThing& unit) {
    bool lord = false;
    if ((unit.ObjectTypeBits & type_bits::kCreature) && HumanAI::IsHumanClass(unit, &lord))
        return std::make_unique<HumanAI>(unit.s.mId, lord, unit.s.mPosition);
    if (unit.ObjectTypeBits & type_bits::kCreature)
        return std::make_unique<SlaveCreatureAI>(unit.s.mId);
    return nullptr;
}

} // namespace

void RegisterControllers() {
    SetControllerMaker(MakeControllerFor);
    RegisterCombatTasks();
    Task::RegisterKind(Task::kMoveToPosition,
                       [] { return std::unique_ptr<Task>(new MoveToPosition); });
    Task::RegisterKind(Task::kMoveToObject, [] { return std::unique_ptr<Task>(new MoveToObject); });
    RegisterCreatureOrderTasks();
    RegisterRuneEffectTasks();
    RegisterEconomyTasks();
}
