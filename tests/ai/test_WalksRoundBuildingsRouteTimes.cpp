// A walk's time is weighed against the route its own order plans. A unit may take a step before
// its walk starts (round a unit that holds it, or off ground it cannot stand on); that step
// leads a few paces, and weighed against it a walk across the map would count as many times
// too slow.

#include "ai/UnitAI.h"
#include "tests/ai/WalksRoundBuildingsWorld.h"

#include <memory>

namespace {

using namespace walks_round_buildings;

class WalksRoundBuildingsRouteTimesTest : public WalksRoundBuildingsFixture {};

TEST_F(WalksRoundBuildingsRouteTimesTest, AStepBeforeTheWalkIsNotTakenForItsRoute) {
    const struct {
        const char* step;
        bool usePath;
    } kSteps[] = {{"a step round a unit", false}, {"a step off closed ground", true}};
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.step);
        Walk walk;
        ASSERT_NO_FATAL_FAILURE(SpawnWalker(walk, kBaseOne, 120.0f));
        const Vector3 start = walk.unit->s.mPosition;
        const Vector3 goal = FreePointNear(kBaseTwo, kBaseSpread, walk.unit->GetCollisionRadius());
        GiveOrder(walk, goal, 0.0f);
        mWorld.Frame();
        auto* ai = UnitAI::ControllerOf(*walk.unit);
        ASSERT_NE(ai, nullptr);
        const Vector3 aside = walk.unit->s.mPosition + Vector3(0.0f, 60.0f, 0.0f);
        ai->PushTaskFront(std::make_unique<MoveToPosition>(walk.id, aside, step.usePath));
        float now = DemoWorld::kFrameSeconds;
        for (int frame = 0; frame < 20 && walk.routeLength < 0.0f; ++frame) {
            ASSERT_TRUE(Follow(walk, now));
            mWorld.Frame();
            now += DemoWorld::kFrameSeconds;
        }
        // No route is shorter than the straight way; the unit has gone a few paces of it.
        EXPECT_GE(walk.routeLength, 0.9f * DemoWorld::FlatDistance(start, goal));
    }
}

} // namespace
