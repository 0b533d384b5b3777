// Accepted orders start at once: a Shift-queued walk of an idle unit, and the pair of orders a
// produced creature gets (a walk to where it stands, then the walk out), are under way one tick
// after they are given, wherever the controller's two-second think countdown stands.

#include "tests/ai/ControllerTestSupport.h"

namespace {

const Vector3 kStart(2000, 2000, 0);
const Vector3 kFar(2400, 2000, 0);
const Vector3 kAside(2000, 2300, 0);

struct OrderCase {
    const char* name;
    bool busy;            // the unit walks to kAside first, by an order a tick earlier
    bool walkToOwnSpot;   // a replacing walk to where it stands comes first
    size_t tasks;         // tasks after the tick
    Vector3 frontGoal;    // where the current walk leads
};

TEST_F(ControllerTest, AShiftOrderOrAProducedCreaturesWalkOutStartsWithinOneTick) {
    const OrderCase cases[] = {
        {"Shift order to an idle unit", false, false, 1, kFar},
        {"walk to its own spot, then the queued walk out", false, true, 1, kFar},
        {"Shift order behind a running walk", true, false, 2, kAside},
    };
    int32_t id = 1;
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        Creature* unit = AddCreature(id, 1, kStart + Vector3(0, 600.0f * float(id), 0));
        ++id;
        SlaveCreatureAI& ai = ControllerOf(*unit);
        Run(2.5f); // it thought at once and then again: the countdown is half way
        ASSERT_FALSE(ai.HasTasks());
        const Vector3 at = unit->s.mPosition;
        if (c.busy) {
            ai.SetOrder(MakeOrder(order_kind::kMove, at + (kAside - kStart)));
            Step();
            ASSERT_TRUE(ai.HasTasks());
        }
        if (c.walkToOwnSpot)
            ai.SetOrder(MakeOrder(order_kind::kMove, at));
        ai.QueueOrder(MakeOrder(order_kind::kMove, at + (kFar - kStart)));
        Step();
        ASSERT_EQ(ai.GetTasks().size(), c.tasks);
        const Task* front = ai.GetCurrentTask();
        ASSERT_EQ(front->GetType(), Task::kMoveToPosition);
        EXPECT_TRUE(front->HasStarted());
        Vector3 goal;
        ASSERT_TRUE(front->GetTargetPosition(goal));
        EXPECT_LT(FlatDistance(goal, at + (c.frontGoal - kStart)), 1e-3f);
        Step();
        EXPECT_GT(FlatDistance(unit->s.mPosition, at), 0.0f) << "it is on its way";
    }
}

} // namespace
