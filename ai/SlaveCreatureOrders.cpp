// The creature controller's order table: which orders make which task, where the task goes in
// the list, and which orders only an engineer carries out.

#include "ai/FollowTasks.h"
#include "ai/MoveToPosition.h"
#include "ai/SlaveCreatureAI.h"
#include "units/Creature.h"
#include "world/GameThing.h"
#include "world/ObjectTypeBits.h"

#include <memory>

namespace {

using Placement = SlaveCreatureAI::Placement;
constexpr int32_t kOrderKinds = order_kind::kHoldPosition + 1;
constexpr float kScatterWithoutUnit = 100.0f;

// By order kind 0..18; 0 (stop) and 12 (abort) are handled before the table.
constexpr SlaveCreatureAI::OrderRule kRules[kOrderKinds] = {
    {Placement::kNone, false},  // 0 stop
    {Placement::kQueue, false}, // 1 attack
    {Placement::kQueue, true},  // 2 acquire a rune
    {Placement::kQueue, true},  // 3 build
    {Placement::kQueue, true},  // 4 collect crystals
    {Placement::kNone, false},  // 5 no task
    {Placement::kQueue, false}, // 6 guard a point
    {Placement::kQueue, false}, // 7 guard an object
    {Placement::kQueue, true},  // 8 heal
    {Placement::kQueue, false}, // 9 move
    {Placement::kQueue, false}, // 10 patrol
    {Placement::kQueue, false}, // 11 scatter
    {Placement::kNone, false},  // 12 abort the current task
    {Placement::kFront, false}, // 13 frozen
    {Placement::kFront, false}, // 14 distracted
    {Placement::kFront, false}, // 15 traitor
    {Placement::kFront, false}, // 16 terrify
    {Placement::kFront, false}, // 17 terrified
    {Placement::kQueue, false}, // 18 hold position
};

SlaveCreatureAI::OrderTaskMaker gOrderMakers[kOrderKinds] = {};

bool IsEngineer(const GameThing* unit) {
    return unit && (unit->ObjectTypeBits & type_bits::kCreature) &&
           static_cast<const Creature*>(unit)->IsEngineer();
}

} // namespace

SlaveCreatureAI::OrderRule SlaveCreatureAI::RuleFor(int32_t kind) {
    return kind >= 0 && kind < kOrderKinds ? kRules[kind] : OrderRule{Placement::kNone, false};
}

void SlaveCreatureAI::RegisterOrderTask(int32_t kind, OrderTaskMaker maker) {
    if (kind >= 0 && kind < kOrderKinds)
        gOrderMakers[kind] = maker;
}

float SlaveCreatureAI::GetScatterDistance() const {
    const GameThing* unit = GetUnit();
    return unit ? unit->GetCollisionRadius() * kScatterRadii : kScatterWithoutUnit;
}

void SlaveCreatureAI::Execute(const Order& order) {
    if (order.mKind == order_kind::kStop) {
        if (Task* task = GetCurrentTask())
            task->Abort();
        DropEverything();
        return;
    }
    const OrderRule rule = RuleFor(order.mKind);
    if (rule.placement == Placement::kNone || !gOrderMakers[order.mKind])
        return;
    if (rule.engineerOnly && !IsEngineer(GetUnit()))
        return;
    std::unique_ptr<Task> task = gOrderMakers[order.mKind](*this, order);
    if (rule.placement == Placement::kFront)
        PushTaskFront(std::move(task));
    else
        QueueTask(std::move(task));
}

void RegisterCreatureOrderTasks() {
    SlaveCreatureAI::RegisterOrderTask(
        order_kind::kAttack, [](SlaveCreatureAI& ai, const Order& o) {
            return UnitAI::MakeAttack(ai.GetUnitId(), o.mTargetId, 1);
        });
    SlaveCreatureAI::RegisterOrderTask(order_kind::kMove, [](SlaveCreatureAI& ai, const Order& o) {
        auto walk = std::make_unique<MoveToPosition>(ai.GetUnitId(), o.mPoint, true);
        walk->SetOrdered();
        return std::unique_ptr<Task>(std::move(walk));
    });
    RegisterFollowTasks();
}
