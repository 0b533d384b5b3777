// Single units sent between random points free for their width on the demo's map with every
// building standing, thirty at a time, each that is done taking the next order. A unit arrives
// within twice its radius of its goal. The figures are printed for the record; the bounds keep
// them from getting worse: 99 % arrive, but a few stand among the other walkers (a walk that
// gets nowhere fails after three plans), and a few are slow.

#include "tests/ai/WalksRoundBuildingsWorld.h"

namespace {

using namespace walks_round_buildings;

class WalksRoundBuildingsTest : public WalksRoundBuildingsFixture {};

TEST_F(WalksRoundBuildingsTest, SingleUnitsWalkRoundBuildingsAndArrive) {
    // Single units: thirty walk at a time; each that is done takes the next order.
    constexpr int kSingleOrders = 300, kAtOnce = 30;
    std::vector<Walk> walking(kAtOnce);
    for (Walk& walk : walking)
        ASSERT_NO_FATAL_FAILURE(SpawnWalker(walk, Vector2(3072, 3072), 1950.0f));
    float now = 0.0f;
    int given = 0;
    Figures single;
    auto next = [&](Walk& walk) {
        Respawn(walk);
        Vector3 goal;
        for (int draw = 0; draw < 100; ++draw) { // a goal worth the walk, if one is drawn
            goal = FreePointAnywhere(walk.unit->GetCollisionRadius());
            if (DemoWorld::FlatDistance(goal, walk.unit->s.mPosition) > 400.0f)
                break;
        }
        GiveOrder(walk, goal, now);
    };
    for (Walk& walk : walking)
        next(walk), ++given;
    std::vector<bool> busy(kAtOnce, true);
    while (std::find(busy.begin(), busy.end(), true) != busy.end() && now < 900.0f) {
        mWorld.Frame();
        now += DemoWorld::kFrameSeconds;
        for (size_t i = 0; i < walking.size(); ++i) {
            if (!busy[i] || Follow(walking[i], now))
                continue;
            single.Add(walking[i]);
            if (given < kSingleOrders)
                next(walking[i]), ++given;
            else
                busy[i] = false;
        }
    }
    single.Print("single units");
    EXPECT_GE(single.orders, kSingleOrders * 98 / 100) << "walks still open at the time limit";
    EXPECT_GE(single.arrived * 100, single.orders * 99);
    EXPECT_LE(single.stoodTooLong, single.orders / 100);
    EXPECT_LE(single.tooSlow, single.orders * 2 / 100);
}

} // namespace
