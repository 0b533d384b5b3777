/*
 * Turns production orders into BuildCreature tasks and ties each task to the production it
 * started. Think queues a task for a build order; the task starts production once the building is
 * idle, and the building's completion message returns as an event that ends the task owning it.
 * Ownership matters because several tasks can wait on one building, and a task may finish or
 * cancel only its own production. Registration puts a controller maker in front of the one
 * installed before, which still serves units that are no buildings.
 */
#include "ai/BuildingAI.h"

#include "ai/GunTowerAI.h"
#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "units/Building.h"
#include "world/BufferFields.h"
#include "world/ObjectTypeBits.h"

BuildingAI::BuildingAI(int32_t unitId) : UnitAI(unitId) {}

Building* BuildingAI::GetBuilding() const {
    return dynamic_cast<Building*>(GetUnit());
}

bool BuildingAI::AcceptsOrder(const Order& order) const {
    return order.mKind == order_kind::kStop || order.mKind == order_kind::kBuild ||
           order.mKind < 0 || order.mKind > order_kind::kHoldPosition;
}

void BuildingAI::Think() {
    // One order is taken per call; one of another kind than build is dropped here without a task.
    std::unique_ptr<Order> order = TakeOldestOrder();
    if (order && order->mKind == order_kind::kBuild)
        QueueTask(std::make_unique<BuildCreature>(mUnitId, order->mTargetId));
}

void BuildingAI::OnUnitMessage(int id, intptr_t arg1, intptr_t arg2) {
    if (id == Building::kControllerBuildComplete)
        HandleEvent(BuildCompleteEvt());
    else if (id == Building::kControllerDeath)
        HandleEvent(DeathEvt());
    else
        UnitAI::OnUnitMessage(id, arg1, arg2);
}

void BuildingAI::SetOrder(std::unique_ptr<Order> order) {
    // Done before the base class handles the order, and only for an order that is accepted while
    // the controller is enabled, so a refused one leaves the production running.
    if (order && AcceptsOrder(*order) && IsEnabled())
        if (auto* task = dynamic_cast<BuildCreature*>(GetCurrentTask()))
            task->ReleaseProduction();
    UnitAI::SetOrder(std::move(order));
}

void BuildingAI::CancelOrder(std::unique_ptr<Order> request) {
    if (!request)
        return;
    // The request is given away below, so its kind and target are copied first. An unchanged count
    // afterwards means that no pending order matched and a task has to be looked for.
    const std::size_t pending = GetOrderCount();
    const int32_t kind = request->mKind, target = request->mTargetId;
    UnitAI::CancelOrder(std::move(request));
    if (GetOrderCount() != pending || kind != order_kind::kBuild)
        return;
    // Searched from the back: with tasks for templates 4, 7 and 4, cancelling 4 removes the last
    // one and leaves the first producing.
    for (auto it = mTasks.rbegin(); it != mTasks.rend(); ++it) {
        auto* task = dynamic_cast<BuildCreature*>(it->get());
        if (task && task->GetTemplateIndex() == target) {
            // Released while the task still exists, or the building would go on producing for
            // nobody. The loop ends after the removal because its iterator may no longer be valid.
            task->ReleaseProduction();
            RemoveTask(task->GetSerial());
            return;
        }
    }
}

void BuildingAI::Save(Buffer& buffer) const {
    UnitAI::Save(buffer);
    buffer.WriteU8(mBuildingReserved);
}

bool BuildingAI::Load(Buffer& buffer) {
    if (!UnitAI::Load(buffer) || !CheckRecordRoom(buffer, 1, "Building controller", mUnitId))
        return false;
    buffer.ReadU8(mBuildingReserved);
    return true;
}

void BuildCreature::ResolveOwnership() {
    if (!mOwnershipPending)
        return;
    mOwnershipPending = false;
    const auto* building = dynamic_cast<const Building*>(GetUnit());
    // A loaded task claims the production under way only if it is of its own template; another's
    // is left alone and waited for.
    mOwnsProduction =
        building && building->IsProducing() && building->mProductionIndex == mTemplateIndex;
}

int BuildCreature::Update() {
    ResolveOwnership();
    if (mDone)
        return kDone;
    auto* building = dynamic_cast<Building*>(GetUnit());
    if (!building)
        return kFailed;
    if (building->IsProducing())
        return kRunning; // its own production, or another's it waits for
    // The building was idle, so a successful start makes this task the owner.
    mOwnsProduction = building->StartProduction(mTemplateIndex);
    // A template the building cannot make is an order it cannot carry out.
    return mOwnsProduction ? kRunning : kFailed;
}

int BuildCreature::HandleEvent(const EventMsg& event) {
    // The completion may be the first thing a loaded task hears; with its ownership still open it
    // would ignore the event and produce a second object.
    ResolveOwnership();
    // Only the completion of its own production ends the task.
    if (event.GetType() == EventMsg::kBuildComplete && mOwnsProduction) {
        mDone = 1;
        mOwnsProduction = false;
    }
    return event.GetType();
}

void BuildCreature::ReleaseProduction() {
    ResolveOwnership();
    // A task that is waiting behind another's production must not cancel it.
    if (!mOwnsProduction || mDone)
        return;
    mOwnsProduction = false;
    if (auto* building = dynamic_cast<Building*>(GetUnit()))
        if (building->IsProducing())
            building->CancelProduction();
}

void BuildCreature::Save(Buffer& buffer) const {
    Task::Save(buffer);
    buffer.WriteU32(uint32_t(mTemplateIndex));
    buffer.WriteU8(mDone);
}

bool BuildCreature::Load(Buffer& buffer) {
    if (!Task::Load(buffer) || !CheckRecordRoom(buffer, kOwnRecordSize, "BuildCreature", mUnitId))
        return false;
    uint32_t index = 0;
    buffer.ReadU32(index);
    buffer.ReadU8(mDone);
    mTemplateIndex = int32_t(index);
    mDone = mDone ? 1 : 0;
    // A saved production of this template was started by the task that was running it; the
    // building may not be read back yet, so that is settled when the task next acts.
    mOwnsProduction = false;
    mOwnershipPending = !mDone && mStarted;
    return true;
}

namespace {

ControllerMaker gUnitMaker = nullptr;

std::unique_ptr<UnitController> MakeBuildingController(GameThing& unit) {
    // Towers and mines are tested first, so one that also carries the building bit does not end up
    // with a plain BuildingAI.
    if (unit.ObjectTypeBits & type_bits::kGunTower)
        return std::make_unique<GunTowerAI>(unit.s.mId);
    if (unit.ObjectTypeBits & type_bits::kMine)
        return std::make_unique<MinePlantAI>(unit.s.mId);
    if (unit.ObjectTypeBits & type_bits::kBuilding)
        return std::make_unique<BuildingAI>(unit.s.mId);
    return gUnitMaker ? gUnitMaker(unit) : nullptr;
}

} // namespace

void RegisterBuildings() {
    RegisterBuildingClasses();
    // On a second call the installed maker is already this one. Storing it would make
    // MakeBuildingController call itself without end for a unit that is no building.
    if (GetControllerMaker() != MakeBuildingController)
        gUnitMaker = GetControllerMaker();
    SetControllerMaker(MakeBuildingController);
    Task::RegisterKind(BuildCreature::kBuildCreature,
                       [] { return std::unique_ptr<Task>(new BuildCreature); });
    Task::RegisterKind(GunTowerAttack::kType,
                       [] { return std::unique_ptr<Task>(new GunTowerAttack); });
}
