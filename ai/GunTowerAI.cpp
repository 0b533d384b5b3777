/*
 * Runs a gun tower and a mine from their contact lists, which ScanContacts fills and Think reads.
 * The tower works in steps: one Think picks a target and sets an attack order, and a later one
 * takes that order and puts a GunTowerAttack at the front of the tasks. The attack shoots when it
 * has a clear view and ends when the target is gone or out of range. The mine needs neither orders
 * nor tasks and detonates straight from Think.
 */
#include "ai/GunTowerAI.h"

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "units/GunTower.h"
#include "units/Mine.h"
#include "world/Actor.h"
#include "world/BufferFields.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"

#include <algorithm>
#include <string_view>

namespace {

// An id of 0 and a missing database both give null, so callers need only one check.
GameThing* FindObject(int32_t id) {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    return id && objects ? objects->Find(id) : nullptr;
}

bool IsCreature(const GameThing& object) {
    return (object.ObjectTypeBits & type_bits::kCreature) != 0;
}

} // namespace

GunTowerAI::GunTowerAI(int32_t unitId) : UnitAI(unitId) {}

// The range test relies on the numeric order of the order kinds; a kind inserted between
// kAbortTask and kHoldPosition would be accepted as well.
bool GunTowerAI::AcceptsOrder(const Order& order) const {
    return order.mKind == order_kind::kAttack ||
           (order.mKind >= order_kind::kAbortTask && order.mKind <= order_kind::kHoldPosition);
}

void GunTowerAI::ScanContacts() {
    // The factor is capped at 1: with a sight radius of 800, a factor of 1.5 scans 800 units and a
    // factor of 0.5 scans 400. A unit that is not a tower clears the list, so Think finds no
    // target.
    const auto* tower = dynamic_cast<const GunTower*>(GetUnit());
    // Contacts beyond the tower's range would start attacks that end at once.
    if (tower)
        mContacts.Update(*tower, tower->s.mPosition,
                         std::min(tower->GetSightFactor(), 1.0f) * tower->GetSightRadius());
    else
        mContacts.Clear();
}

void GunTowerAI::Think() {
    // A waiting order takes up the whole call; targets are looked for only when there is none.
    if (std::unique_ptr<Order> order = TakeOldestOrder()) {
        if (order->mKind == order_kind::kAttack) {
            auto* tower = dynamic_cast<GunTower*>(GetUnit());
            // The task gets the full sight radius squared, 640000 for a radius of 800. The sight
            // factor is left out here because the task applies it at each shot.
            auto task = std::make_unique<GunTowerAttack>(
                order->mTargetId, mUnitId,
                tower ? tower->GetSightRadius() * tower->GetSightRadius() : 0.0f);
            // Without a tower the task is queued already aborted, so its first update returns
            // kAborted.
            if (!tower)
                task->Abort();
            PushTaskFront(std::move(task));
        } else {
            LogLine("GunTower ai received order that it ignored");
        }
        return;
    }
    if (!mContacts.Has(ContactInfo::kHostileTargetsFlag))
        return;
    const GameThing* unit = GetUnit();
    if (!unit)
        return;
    const Vector3& at = unit->s.mPosition;
    const bool creatureInRange = mContacts.Has(ContactInfo::kHostileCreaturesFlag);
    int32_t target = 0;
    const Task* current = GetCurrentTask();
    // The name check guards the cast below, so this text must stay the same as what
    // GunTowerAttack::GetName returns.
    if (current && std::string_view(current->GetName()) == "GunTowerAI::Attack") {
        const GameThing* attacked =
            FindObject(static_cast<const GunTowerAttack*>(current)->GetTargetId());
        // It keeps shooting a creature; it leaves a building for a creature in range.
        if (attacked && !IsCreature(*attacked) && creatureInRange)
            target = mContacts.NearestHostileCreature(at);
    } else if (!current) {
        // An idle tower prefers creatures and turns to a building only when no hostile creature is
        // in range. Under any other task the target stays 0 and no order is given.
        target = creatureInRange ? mContacts.NearestHostileCreature(at)
                                 : mContacts.NearestHostileBuilding(at);
    }
    if (!target)
        return;
    auto order = std::make_unique<Order>();
    order->mKind = order_kind::kAttack;
    order->mTargetId = target;
    SetOrder(std::move(order));
}

GunTowerAttack::GunTowerAttack(int32_t targetId, int32_t towerId, float rangeSquared)
    : Task(kType, 0), mTargetId(targetId), mTowerId(towerId), mRangeCentreId(towerId),
      mRangeSquared(rangeSquared) {}

int GunTowerAttack::Update() {
    if (IsAborted())
        return kAborted;
    GameThing* target = FindObject(mTargetId);
    auto* tower = dynamic_cast<GunTower*>(FindObject(mTowerId));
    if (!target || !tower)
        return kDone;
    const GameThing* centre = FindObject(mRangeCentreId);
    // Leaving the range ends the attack. It is measured on the ground, while the sight test below
    // uses the full distance.
    if (!centre || GroundDistanceSquared(centre->s.mPosition, target->s.mPosition) > mRangeSquared)
        return kDone;
    // Being out of sight only holds fire. With a radius of 800 and a factor of 0.5, a target 600
    // away on level ground keeps the task running but is not shot at until it comes within 400.
    const float sight = tower->GetSightFactor() * tower->GetSightRadius();
    // The sight line runs from the muzzle to the target's middle: from foot to foot it would
    // graze every rise of the ground between them.
    const Vector3 body = target->s.mPosition + Vector3(0.0f, 0.0f, target->GetCenterHeight());
    Vector3 hit;
    if ((target->s.mPosition - tower->s.mPosition).LengthSquared() <= sight * sight &&
        !GetWorldGround().LineOfSight(tower->GetLaunchPoint(), body, hit))
        tower->FireAt(*target);
    return kRunning;
}

bool GunTowerAttack::GetTargetPosition(Vector3& position) const {
    const GameThing* target = FindObject(mTargetId);
    if (!target)
        return false;
    position = target->s.mPosition;
    return true;
}

void GunTowerAttack::Save(Buffer& buffer) const {
    Task::Save(buffer);
    buffer.WriteU32(uint32_t(mTargetId));
    buffer.WriteU32(uint32_t(mTowerId));
    buffer.WriteU32(uint32_t(mRangeCentreId));
    buffer.WriteF32(mRangeSquared);
}

bool GunTowerAttack::Load(Buffer& buffer) {
    // The 16 bytes are three ids and the squared range, four bytes each, read in the order Save
    // writes them.
    if (!Task::Load(buffer) ||
        !CheckRecordRoom(buffer, kOwnRecordSize, "GunTowerAI::Attack", mUnitId))
        return false;
    uint32_t target = 0, tower = 0, centre = 0;
    buffer.ReadU32(target);
    buffer.ReadU32(tower);
    buffer.ReadU32(centre);
    buffer.ReadF32(mRangeSquared);
    mTargetId = int32_t(target), mTowerId = int32_t(tower), mRangeCentreId = int32_t(centre);
    return true;
}

MinePlantAI::MinePlantAI(int32_t unitId) : UnitAI(unitId) {}

void MinePlantAI::ScanContacts() {
    const auto* mine = dynamic_cast<const Mine*>(GetUnit());
    if (mine)
        mContacts.Update(*mine, mine->s.mPosition, mine->mBlastRadius);
    else
        mContacts.Clear();
}

void MinePlantAI::Think() {
    if (!mContacts.Has(ContactInfo::kHostileTargetsFlag))
        return;
    auto* mine = dynamic_cast<Mine*>(GetUnit());
    const GameThing* target =
        mine ? FindObject(mContacts.NearestHostileTarget(mine->s.mPosition)) : nullptr;
    if (!target)
        return;
    // Contacts reach out to the whole blast radius, but the mine waits for half of it: with a
    // radius of 100 it goes off at 50 or nearer. A target is only looked up when there is a mine,
    // so the pointer is valid here.
    const float reach = mine->mBlastRadius * 0.5f;
    if (GroundDistanceSquared(mine->s.mPosition, target->s.mPosition) <= reach * reach)
        mine->Detonate();
}
