// Steps aside end on their point, so that a wide unit leaves the walker's way; a step dropped
// before its end stops its unit; a short step is quick and does not circle its point.

#include "tests/ai/ControllerTestSupport.h"

#include <memory>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

class StepWithoutRouteTest : public ControllerTest {
protected:
    // A unit facing north with a walker west of it on its way south, asked aside to the point.
    Creature* AskedAside(int32_t& id, float radius, const Vector3& home, const Vector3& aside) {
        Creature* unit = AddCreature(id++, 1, home);
        unit->s.mCollisionRadius = radius;
        unit->mTurnRate = 20.0f;
        unit->SetHeading(kPi / 2.0f);
        Run(0.1f); // an idle think takes its home
        Creature* walker = AddCreature(id++, 1, home + Vector3(-150, 0, 0));
        ControllerOf(*walker).QueueTask(
            std::make_unique<MoveToPosition>(walker->s.mId, home + Vector3(-150, -200, 0), true));
        ControllerOf(*unit).GiveWay(aside, walker->s.mId);
        return unit;
    }
};

// Ended within a walk's arrival radius, a step shorter than the unit is wide would end at once.
TEST_F(StepWithoutRouteTest, AWideUnitAskedAsideStepsAllTheWayOffTheWalkersWay) {
    const struct {
        const char* what;
        float radius;
        float step;
    } cases[] = {
        {"a narrow unit, a short step", 5.0f, 12.0f},
        {"a wide unit, a step under its width", 40.0f, 30.0f},
        {"a wide unit, a step beyond its width", 40.0f, 60.0f},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Vector3 home(500.0f, float(id) * 300.0f + 500.0f, 0.0f);
        const Vector3 aside = home + Vector3(0, c.step, 0);
        Creature* unit = AskedAside(id, c.radius, home, aside);
        EXPECT_TRUE(RunUntilIdle(*unit, 5.0f));
        EXPECT_LE(FlatDistance(unit->s.mPosition, aside), MoveToPosition::kStepArrivalRadius);
    }
}

// The controller dropping a step (a stale detour, an order clearing the tasks) stops the unit:
// its drive must not run on with no task.
TEST_F(StepWithoutRouteTest, AStepDroppedBeforeItsEndStopsTheUnit) {
    for (const bool clearAll : {false, true}) {
        SCOPED_TRACE(clearAll ? "all tasks cleared" : "the step removed");
        int32_t id = clearAll ? 10 : 1;
        const Vector3 home(500.0f, float(id) * 300.0f + 500.0f, 0.0f);
        Creature* unit = AskedAside(id, 5.0f, home, home + Vector3(0, 200, 0));
        Run(0.3f);
        SlaveCreatureAI& ai = ControllerOf(*unit);
        ASSERT_TRUE(ai.HasTasks());
        if (clearAll)
            ai.ClearTasks();
        else
            ai.RemoveTask(ai.GetCurrentTask()->GetSerial());
        EXPECT_FALSE(unit->IsMoving());
        EXPECT_EQ(unit->ms.mCurSpeed, 0.0f);
    }
}

// A step of 30 runs at the speed the unit can turn and brake at, not at the creep a walk slows to
// at its end, and neither slides past its point nor circles it, wherever the point lies.
TEST_F(StepWithoutRouteTest, AShortStepAsideIsQuickAndDoesNotCircleItsPoint) {
    const struct {
        const char* what;
        float angle; // off the unit's heading
        float seconds;
    } cases[] = {
        {"ahead", 0.0f, 0.5f},
        {"half right", -kPi / 4.0f, 0.6f},
        {"to the side", kPi / 2.0f, 0.7f},
        {"behind", kPi, 1.0f},
    };
    constexpr float kStep = 30.0f;
    int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Vector3 home(500.0f, float(id) * 300.0f + 500.0f, 0.0f);
        Creature* unit = AddCreature(id++, 1, home);
        unit->SetHeading(kPi / 2.0f);
        Run(0.1f);
        const float heading = kPi / 2.0f + c.angle;
        const Vector3 aside =
            home + Vector3(std::cos(heading) * kStep, std::sin(heading) * kStep, 0.0f);
        ControllerOf(*unit).GiveWay(aside, 0);
        float took = 0.0f, path = 0.0f;
        Vector3 last = unit->s.mPosition;
        while (ControllerOf(*unit).HasTasks() && took < 3.0f) {
            Step();
            took += 0.05f;
            path += FlatDistance(unit->s.mPosition, last);
            last = unit->s.mPosition;
        }
        EXPECT_LT(took, c.seconds);
        EXPECT_LT(path, 1.6f * kStep) << "it went round its point";
        EXPECT_LE(FlatDistance(unit->s.mPosition, aside), MoveToPosition::kStepArrivalRadius);
    }
}

} // namespace
