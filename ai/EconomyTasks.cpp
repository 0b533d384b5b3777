// The engineers' tasks join the task factory and the creature controller's order table here.

#include "ai/BuildObject.h"
#include "ai/CrystalTasks.h"
#include "ai/HealTask.h"
#include "ai/Patrol.h"
#include "ai/RuneTasks.h"
#include "ai/SlaveCreatureAI.h"
#include "foundation/Debugger.h"

#include <string>

namespace {

// Makes a blank task of the kind, which needs a default constructor. A PickupObject made this way
// has unit and crystal 0 until Load fills it in.
template <typename T>
std::unique_ptr<Task> MakeKind() {
    return std::make_unique<T>();
}

void LogRefusal(int32_t unitId, const std::string& why) {
    gDebugger << "Order for object " << unitId << " refused: " << why.c_str() << '\n' << std::flush;
    gDebugger.Flush();
}

std::unique_ptr<Task> MakeBuild(SlaveCreatureAI& ai, const Order& order) {
    // For a build order the target id names a template, not an object in the world. It is checked
    // first, since the ground test below takes the same template.
    if (!BuildObject::IsBuildableTemplate(order.mTargetId)) {
        LogRefusal(ai.GetUnitId(),
                   "template " + std::to_string(order.mTargetId) + " is not a visible object");
        return nullptr;
    }
    if (!BuildObject::IsStandingGround(order.mTargetId, order.mPoint)) {
        LogRefusal(ai.GetUnitId(), "the ground at the site is impassable");
        return nullptr;
    }
    return std::make_unique<BuildObject>(ai.GetUnitId(), order.mTargetId, order.mPoint);
}

std::unique_ptr<Task> MakeCollect(SlaveCreatureAI& ai, const Order& order) {
    // At a point: the crystal nearest the unit when the order is carried out.
    if (order.mTargetId)
        return std::make_unique<CollectCrystal>(ai.GetUnitId(), order.mTargetId);
    // Never null, even with no crystal in range: such an order is not logged as refused but yields
    // a task that is already aborted.
    return CollectCrystal::Nearest(ai.GetUnitId());
}

std::unique_ptr<Task> MakeAcquireRune(SlaveCreatureAI& ai, const Order& order) {
    std::string error;
    // Make reports failure by returning null and leaves the reason in error, which is passed to
    // the log.
    std::unique_ptr<Task> task =
        AcquireRuneTask::Make(ai.GetUnitId(), order.mPoint, order.mTargetId, error);
    if (!task)
        LogRefusal(ai.GetUnitId(), error);
    return task;
}

std::unique_ptr<Task> MakeHeal(SlaveCreatureAI& ai, const Order& order) {
    return std::make_unique<HealTask>(ai.GetUnitId(), order.mTargetId);
}

// Behind a queued patrol an order's point extends it; otherwise it starts a new one (a point
// alone becomes its only way point).
std::unique_ptr<Task> MakePatrol(SlaveCreatureAI& ai, const Order& order) {
    // Only the last queued task is looked at: with a patrol followed by a heal, the order starts a
    // new patrol behind the heal.
    if (!ai.GetTasks().empty())
        if (auto* last = dynamic_cast<Patrol*>(ai.GetTasks().back().get())) {
            last->AddWaypoint(order.mPoint);
            // Null here is no refusal, so nothing is logged: the order lives on in the patrol
            // already queued.
            return nullptr;
        }
    // A list of points takes precedence: with three in mPoints, mPoint is not used.
    const std::vector<Vector3> points =
        order.mPoints.empty() ? std::vector<Vector3>{order.mPoint} : order.mPoints;
    return std::make_unique<Patrol>(ai.GetUnitId(), points, order.mFlag != 0);
}

} // namespace

// Fills two tables: one makes blank tasks by kind, the other turns a player's or script's order
// into a task ready to run. PickupObject, PickupRune and DeliverRune get a kind but no order here;
// CollectCrystal, for one, queues its PickupObject itself.
void RegisterEconomyTasks() {
    Task::RegisterKind(Task::kBuildObject, MakeKind<BuildObject>);
    Task::RegisterKind(Task::kCollectCrystal, MakeKind<CollectCrystal>);
    Task::RegisterKind(Task::kPickupObject, MakeKind<PickupObject>);
    Task::RegisterKind(Task::kAcquireRune, MakeKind<AcquireRuneTask>);
    Task::RegisterKind(Task::kPickupRune, MakeKind<PickupRune>);
    Task::RegisterKind(Task::kDeliverRune, MakeKind<DeliverRune>);
    Task::RegisterKind(Task::kHeal, MakeKind<HealTask>);
    Task::RegisterKind(Task::kPatrol, MakeKind<Patrol>);
    SlaveCreatureAI::RegisterOrderTask(order_kind::kBuild, MakeBuild);
    SlaveCreatureAI::RegisterOrderTask(order_kind::kCollectCrystal, MakeCollect);
    SlaveCreatureAI::RegisterOrderTask(order_kind::kAcquireRune, MakeAcquireRune);
    SlaveCreatureAI::RegisterOrderTask(order_kind::kHeal, MakeHeal);
    SlaveCreatureAI::RegisterOrderTask(order_kind::kPatrol, MakePatrol);
}
