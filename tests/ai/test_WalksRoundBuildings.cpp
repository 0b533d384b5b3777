// Single units sent between random points free for their width on the demo's map with every
// building standing, thirty at a time, each that is done taking the next order. A unit arrives
// within twice its radius of its goal.

#include "tests/ai/SurveySeeds.h"
#include "tests/ai/WalksRoundBuildingsWorld.h"

#include <string>

namespace {

using namespace walks_round_buildings;

constexpr int kSingleOrders = 300, kAtOnce = 30;
// The seeds the figures are summed over.
constexpr uint32_t kSeeds[] = {kSeed, 1, 2, 3, 4, 5};
// The bounds, per thousand orders of all the seeds: over many seeds the sums of six seeds average
// 99.7 % arrived, 0.01 % standing among the other walkers (a walk that gets nowhere fails after
// three plans) and 0.49 % slow, and spread by about 0.12 %, 0.02 % and 0.24 % of the orders; the
// bounds lie two spreads beyond, so that chance trips them seldom.
constexpr int kArrivedPerMille = 994, kStoodTooLongPerMille = 1, kTooSlowPerMille = 10;

// The single units' walks on the world of one seed.
class SingleWalks : public WalksRoundBuildingsWorld {
public:
    using WalksRoundBuildingsWorld::WalksRoundBuildingsWorld;

    // Every order given and followed, or the time is up; the walks counted into the figures.
    void WalkAll(Figures& figures) {
        std::vector<Walk> walking(kAtOnce);
        for (Walk& walk : walking)
            ASSERT_NO_FATAL_FAILURE(SpawnWalker(walk, Vector2(3072, 3072), 1950.0f));
        float now = 0.0f;
        int given = 0;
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
                figures.Add(walking[i]);
                if (given < kSingleOrders)
                    next(walking[i]), ++given;
                else
                    busy[i] = false;
            }
        }
    }
};

// One seed's figures swing with any change to the walks, so they are summed over several seeds,
// each on a world of its own. The bounds keep the sums from getting worse; the goal is 99 %
// arrived, none standing over 3 s and none over twice its route's time.
TEST(WalksRoundBuildingsTest, SingleUnitsWalkRoundBuildingsAndArrive) {
    Figures total;
    const std::vector<uint32_t> seeds = SurveySeeds({std::begin(kSeeds), std::end(kSeeds)});
    for (const uint32_t seed : seeds) {
        SingleWalks world(seed);
        ASSERT_NO_FATAL_FAILURE(world.Build());
        Figures figures;
        ASSERT_NO_FATAL_FAILURE(world.WalkAll(figures));
        figures.Print(("single units, seed " + std::to_string(seed)).c_str());
        total.Add(figures);
    }
    total.Print("single units");
    const int orders = int(seeds.size()) * kSingleOrders;
    EXPECT_GE(total.orders, orders * 98 / 100) << "walks still open at the time limit";
    EXPECT_GE(total.arrived * 1000, total.orders * kArrivedPerMille);
    EXPECT_LE(total.stoodTooLong * 1000, total.orders * kStoodTooLongPerMille);
    EXPECT_LE(total.tooSlow * 1000, total.orders * kTooSlowPerMille);
}

} // namespace
