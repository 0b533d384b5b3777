// A walk's time is weighed against the route its own order plans. A unit may take a step before
// its walk starts (round a unit that holds it, or off ground it cannot stand on); that step
// leads a few paces, and weighed against it a walk across the map would count as many times
// too slow.

#include "ai/UnitAI.h"
#include "tests/ai/WalksRoundBuildingsWorld.h"

#include <memory>
#include <string>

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

// A unit on ground closed for its width walks out first, by a walk of its own pushed in front of
// its order's: the route measured is still the order's, whatever the walker.
TEST_F(WalksRoundBuildingsRouteTimesTest, TheRouteMeasuredIsTheOrdersNotAWayOutBeforeIt) {
    float now = 0.0f;
    for (const char* kind : kWalkers) {
        SCOPED_TRACE(kind);
        const float templateRadius =
            mWorld.GetObjects().FindTemplate(String(kind))->GetCollisionRadius();
        Walk walk;
        walk.unit =
            mWorld.Spawn(kind, 1, FreePointNear(kBaseOne, kBaseSpread, 2.0f * templateRadius));
        ASSERT_NE(walk.unit, nullptr);
        walk.id = walk.unit->s.mId;
        walk.topSpeed = walk.unit->GetMaxSpeed();
        const float radius = walk.unit->GetCollisionRadius();
        const Vector3 goal = FreePointNear(kBaseTwo, kBaseSpread, radius);
        GiveOrder(walk, goal, now);
        mWorld.Frame();
        now += DemoWorld::kFrameSeconds;
        // The way out, as the unit's own check for closed ground pushes it: a walk a little ahead.
        UnitAI* ai = UnitAI::ControllerOf(*walk.unit);
        ASSERT_NE(ai, nullptr);
        ai->PushMoveFront(walk.unit->s.mPosition + Vector3(0.0f, 3.0f * radius, 0.0f));
        for (const float start = now; walk.routeLength < 0.0f && now - start < 10.0f;) {
            mWorld.Frame();
            now += DemoWorld::kFrameSeconds;
            ASSERT_TRUE(Follow(walk, now));
        }
        ASSERT_GE(walk.routeLength, 0.0f);
        // A route is never shorter than the straight way from where it was measured.
        EXPECT_GE(walk.routeLength, DemoWorld::FlatDistance(walk.unit->s.mPosition, goal) - 1.0f);
    }
}

} // namespace
