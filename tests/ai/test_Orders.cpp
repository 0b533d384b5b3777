// The creature controller's orders: every kind with the task it makes and where that goes,
// the engineer-only kinds, one order per think, and the scatter distance.

#include "ai/FollowTasks.h"
#include "tests/ai/ControllerTestSupport.h"

#include <string>

namespace {

// Stands for the task kinds other code makes; its type is the kind's.
class StandInTask : public Task {
public:
    StandInTask(uint16_t type, int32_t unit) : Task(type, unit) {}
    int Update() override { return kRunning; }
    const char* GetName() const override { return "StandIn"; }
};

// One function is instantiated for each task type, because a registered maker receives just the
// controller and the order and so has no argument that could carry the type.
template <uint16_t Type>
std::unique_ptr<Task> MakeStandIn(SlaveCreatureAI& ai, const Order&) {
    return std::make_unique<StandInTask>(Type, ai.GetUnitId());
}

std::unique_ptr<Task> MakeStandInAttack(int32_t unit, int32_t, int) {
    return std::make_unique<StandInTask>(Task::kAttackObject, unit);
}

// Marks the table rows whose order is consumed without making a task; for these the list must stay
// as it was.
constexpr int kNoTask = -1;

class OrderTest : public ControllerTest {
protected:
    // Makers are registered through static calls, so they outlive a test and the destructor has to
    // undo them. Kinds 5, 9, 11 and 12 are left unregistered on purpose: 9 and 11 must yield the
    // controller's own walk and scatter, 5 and 12 must yield nothing. Kind 1 goes through the
    // attack maker.
    OrderTest() {
        UnitAI::SetAttackMaker(MakeStandInAttack);
        SlaveCreatureAI::RegisterOrderTask(2, MakeStandIn<Task::kAcquireRune>);
        SlaveCreatureAI::RegisterOrderTask(3, MakeStandIn<Task::kBuildObject>);
        SlaveCreatureAI::RegisterOrderTask(4, MakeStandIn<Task::kCollectCrystal>);
        SlaveCreatureAI::RegisterOrderTask(6, MakeStandIn<Task::kGuardPosition>);
        SlaveCreatureAI::RegisterOrderTask(7, MakeStandIn<Task::kGuardObject>);
        SlaveCreatureAI::RegisterOrderTask(8, MakeStandIn<Task::kHeal>);
        SlaveCreatureAI::RegisterOrderTask(10, MakeStandIn<Task::kPatrol>);
        SlaveCreatureAI::RegisterOrderTask(13, MakeStandIn<Task::kFrozen>);
        SlaveCreatureAI::RegisterOrderTask(14, MakeStandIn<Task::kDistracted>);
        SlaveCreatureAI::RegisterOrderTask(15, MakeStandIn<Task::kTraitor>);
        SlaveCreatureAI::RegisterOrderTask(16, MakeStandIn<Task::kTerrify>);
        SlaveCreatureAI::RegisterOrderTask(17, MakeStandIn<Task::kTerrified>);
        SlaveCreatureAI::RegisterOrderTask(18, MakeStandIn<Task::kHoldPosition>);
    }
    ~OrderTest() override {
        UnitAI::SetAttackMaker(nullptr);
        for (int32_t kind : {2, 3, 4, 6, 7, 8, 10, 13, 14, 15, 16, 17, 18})
            SlaveCreatureAI::RegisterOrderTask(kind, nullptr);
    }

    // The controller's task types, front first.
    static std::vector<int> TypesOf(const UnitAI& ai) {
        std::vector<int> types;
        for (const auto& task : ai.GetTasks())
            types.push_back(task->GetType());
        return types;
    }
};

TEST_F(OrderTest, EveryOrderKindMakesItsTaskInItsPlace) {
    const struct {
        int32_t kind;
        int task;   // the type made, or kNoTask
        bool front; // pushed in front of the running task, else queued behind it
        bool engineerOnly;
    } cases[] = {
        {1, Task::kAttackObject, false, false},
        {2, Task::kAcquireRune, false, true},
        {3, Task::kBuildObject, false, true},
        {4, Task::kCollectCrystal, false, true},
        {5, kNoTask, false, false},
        {6, Task::kGuardPosition, false, false},
        {7, Task::kGuardObject, false, false},
        {8, Task::kHeal, false, true},
        {9, Task::kMoveToPosition, false, false},
        {10, Task::kPatrol, false, false},
        {11, Task::kScatter, false, false},
        {12, kNoTask, false, false},
        {13, Task::kFrozen, true, false},
        {14, Task::kDistracted, true, false},
        {15, Task::kTraitor, true, false},
        {16, Task::kTerrify, true, false},
        {17, Task::kTerrified, true, false},
        {18, Task::kHoldPosition, false, false},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        // Both passes get a new unit, so no task or order left by one case can show up in the next
        // one's list.
        for (bool engineer : {false, true}) {
            Creature* unit = AddCreature(id, 1, Vector3(float(id) * 30.0f, 500.0f, 0.0f));
            ++id;
            unit->p.mAiModeFlag = engineer;
            SlaveCreatureAI& ai = ControllerOf(*unit);
            ai.QueueTask(std::make_unique<StandInTask>(Task::kGuardObject, unit->s.mId));
            ai.Update(0.01f); // the first think: nothing pending
            // Acceptance does not depend on the engineer flag: an engineer-only order is accepted
            // by a plain unit too, then consumed without making a task.
            ASSERT_TRUE(ai.AcceptsOrder(*MakeOrder(c.kind))) << c.kind;
            ai.QueueOrder(MakeOrder(c.kind, {900, 500, 0}));
            ai.Update(UnitAI::kThinkInterval + 0.01f);
            EXPECT_EQ(ai.GetOrderCount(), 0u) << c.kind << " is consumed";
            std::vector<int> expected = {Task::kGuardObject};
            // Kind 13 gives {kFrozen, kGuardObject}, kind 6 gives {kGuardObject, kGuardPosition},
            // and kind 2 gives {kGuardObject, kAcquireRune} for an engineer but {kGuardObject}
            // alone for another unit.
            if (c.task != kNoTask && (engineer || !c.engineerOnly))
                expected.insert(c.front ? expected.begin() : expected.end(), c.task);
            EXPECT_EQ(TypesOf(ai), expected) << "kind " << c.kind << (engineer ? " engineer" : "");
        }
    }
}

TEST_F(OrderTest, StopDropsEverythingAndEveryPendingOrderIsTakenAtOnce) {
    Creature* unit = AddCreature(1, 1, {500, 500, 0});
    SlaveCreatureAI& ai = ControllerOf(*unit);
    ai.Update(0.01f);
    ai.QueueOrder(MakeOrder(order_kind::kMove, {900, 500, 0}));
    ai.QueueOrder(MakeOrder(order_kind::kGuardPoint, {900, 900, 0}));
    // Just 0.01 s passes after the first think, far less than a think interval, so the pending
    // orders themselves must bring the controller to act.
    ai.Update(0.01f);
    EXPECT_EQ(TypesOf(ai), (std::vector<int>{Task::kMoveToPosition, Task::kGuardPosition}));
    EXPECT_EQ(ai.GetOrderCount(), 0u) << "both are taken in the same think";

    ai.SetListener(5, true);
    ai.QueueOrder(MakeOrder(order_kind::kStop));
    ai.Update(UnitAI::kThinkInterval + 0.01f);
    EXPECT_FALSE(ai.HasTasks());
    EXPECT_FALSE(unit->mDriveToActive) << "the walk was aborted";
}

TEST_F(OrderTest, AScatterOrderRunsTenRadiiAndAControllerWithoutItsUnitMakesNothing) {
    Creature* unit = AddCreature(1, 1, {500, 500, 0});
    SlaveCreatureAI& ai = ControllerOf(*unit);
    // Ten radii come to 50 here, which puts the test creature's radius at 5.
    EXPECT_FLOAT_EQ(ai.GetScatterDistance(), 50.0f);
    ai.QueueOrder(MakeOrder(order_kind::kScatter));
    ai.Update(0.01f);
    ASSERT_EQ(TypesOf(ai), (std::vector<int>{Task::kScatter}));
    // The cast is unchecked; it relies on the assertion above, which ends the test unless the one
    // task is a scatter.
    EXPECT_FLOAT_EQ(static_cast<const Scatter&>(*ai.GetCurrentTask()).GetDistance(), 50.0f);

    // No object with id 77 is in the world, so there is no radius to multiply and the distance
    // falls back to 100.
    SlaveCreatureAI orphan(77);
    EXPECT_FLOAT_EQ(orphan.GetScatterDistance(), 100.0f);
    orphan.QueueOrder(MakeOrder(order_kind::kMove));
    orphan.Update(0.01f);
    EXPECT_FALSE(orphan.HasTasks());
    EXPECT_EQ(orphan.GetOrderCount(), 1u) << "a controller whose unit is gone does nothing";
}

} // namespace
