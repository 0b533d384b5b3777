// Groups of ten sent across the demo's map with every building standing, as a player sends them:
// the interface's formation (the default block of rows, facing the way the group goes) gives
// each unit its own spot round the point clicked, shared out by where the units stand, a spot on
// closed ground (a building, a rock, a cliff, off the map) moved to open ground beside it, and
// each unit gets its own order to its spot.
// Four groups go at a time, each gathered at a random point of one base and sent to a random
// point of the other; the next batch walks back. A unit arrives at its spot, or where its walk
// ends within three times its radius of it (another has taken it).

#include "tests/ai/SurveySeeds.h"
#include "tests/ai/WalksRoundBuildingsWorld.h"
#include "ui/Formation.h"

#include <string>

namespace {

using namespace walks_round_buildings;

constexpr int kGroups = 20, kGroupSize = 10, kGroupsAtOnce = 4;
constexpr float kTakenSpotReach = 3.0f; // of the unit's radius
constexpr float kBatchLimit = 200.0f;   // seconds
constexpr float kMapSize = 6144.0f;
// The seeds the figures are summed over; the first is the one the single units walk.
constexpr uint32_t kSeeds[] = {kSeed, 1, 2, 3, 4, 5, 6};
// The bounds, per thousand orders of all the seeds: over many seeds the sums of seven seeds
// average 99.94 % arrived, 0.16 % standing and 0.72 % slow, and spread by about 0.07 %, 0.13 % and
// 0.36 % of the orders; the bounds lie two spreads beyond, so that chance trips them seldom.
constexpr int kArrivedPerMille = 998, kStoodTooLongPerMille = 5, kTooSlowPerMille = 15;

// The groups' walks on the world of one seed.
class GroupWalks : public WalksRoundBuildingsWorld {
public:
    using WalksRoundBuildingsWorld::WalksRoundBuildingsWorld;

    // Every batch walked; its walks counted into the figures, and the spots no open ground was
    // found near enough to move them to.
    void WalkAllBatches(Figures& figures, int& closedSpots) {
        std::vector<std::vector<Walk>> groups(kGroupsAtOnce, std::vector<Walk>(kGroupSize));
        for (auto& group : groups) {
            const Vector3 start = FreePointNear(kBaseOne, kBaseSpread, 40.0f);
            for (Walk& walk : group)
                ASSERT_NO_FATAL_FAILURE(SpawnWalker(walk, Vector2(start.x, start.y), 120.0f));
        }
        float now = 0.0f;
        for (int batch = 0; batch < kGroups / kGroupsAtOnce; ++batch) {
            const Vector2 target = batch % 2 == 0 ? kBaseTwo : kBaseOne;
            for (auto& group : groups) {
                for (Walk& walk : group) {
                    Respawn(walk);
                    walk.unit = mWorld.Find(walk.id);
                }
                const std::vector<Vector3> spots = Spots(group, target, group[0].unit->s.mPosition);
                ASSERT_EQ(spots.size(), group.size());
                for (size_t k = 0; k < group.size(); ++k) {
                    group[k].crowdReach = kTakenSpotReach * group[k].unit->GetCollisionRadius();
                    closedSpots += IsOpen(spots[k], group[k].unit->GetCollisionRadius()) ? 0 : 1;
                    GiveOrder(group[k], spots[k], now);
                }
            }
            std::vector<Walk*> open;
            for (auto& group : groups)
                for (Walk& walk : group)
                    open.push_back(&walk);
            const float batchStart = now;
            while (!open.empty() && now - batchStart < kBatchLimit) {
                mWorld.Frame();
                now += DemoWorld::kFrameSeconds;
                std::erase_if(open, [&](Walk* walk) {
                    if (Follow(*walk, now))
                        return false;
                    figures.Add(*walk);
                    return true;
                });
            }
            for (Walk* walk : open)
                figures.Add(*walk);
        }
    }

private:
    // The spots of the group's units round a random point of the area, as the interface places
    // them: the block faces from `from` to the point, its spots are shared out by where the units
    // stand, and a spot on closed ground moves to the nearest open ground beside it.
    std::vector<Vector3> Spots(const std::vector<Walk>& group, const Vector2& area,
                               const Vector3& from) {
        std::vector<float> radii;
        std::vector<Vector3> standing;
        for (const Walk& walk : group) {
            radii.push_back(walk.unit->GetCollisionRadius());
            standing.push_back(walk.unit->s.mPosition);
        }
        const Vector3 point = FreePointNear(area, kBaseSpread, 40.0f);
        const float yaw = std::atan2(point.y - from.y, point.x - from.x);
        return PlaceFormationOnGround(kFormationSquare, radii, yaw, point, IsOpen, standing);
    }
    // As the interface asks of the ground: on the map, open for the unit's width and clear of
    // every building and piece of scenery.
    static bool IsOpen(const Vector3& at, float radius) {
        return at.x >= radius && at.y >= radius && at.x <= kMapSize - radius &&
               at.y <= kMapSize - radius && GetWorldGround().IsRoomToStand(at, radius);
    }
};

// One seed's figures swing by several arrivals either way with any change to the walks, so the
// figures are summed over several seeds, each on a world of its own, and the bounds stand on the
// sum. The bounds keep the figures from getting worse; the goal is 99 % arrived, none standing
// over 3 s and none over twice its route's time.
TEST(WalksRoundBuildingsInGroupsTest, GroupsInFormationWalkRoundBuildingsAndArrive) {
    Figures total;
    int closedSpots = 0;
    const std::vector<uint32_t> seeds = SurveySeeds({std::begin(kSeeds), std::end(kSeeds)});
    for (const uint32_t seed : seeds) {
        GroupWalks world(seed);
        ASSERT_NO_FATAL_FAILURE(world.Build());
        Figures figures;
        int closed = 0;
        ASSERT_NO_FATAL_FAILURE(world.WalkAllBatches(figures, closed));
        figures.Print(("groups of ten, seed " + std::to_string(seed)).c_str());
        total.Add(figures);
        closedSpots += closed;
    }
    total.Print("groups of ten");
    std::printf("WalksRoundBuildings groups of ten: %d spots left on closed ground\n", closedSpots);
    const int orders = int(seeds.size()) * kGroups * kGroupSize;
    EXPECT_EQ(total.orders, orders);
    EXPECT_EQ(closedSpots, 0) << "every spot moved to open ground";
    EXPECT_GE(total.arrived * 1000, orders * kArrivedPerMille);
    EXPECT_LE(total.stoodTooLong * 1000, orders * kStoodTooLongPerMille);
    EXPECT_LE(total.tooSlow * 1000, orders * kTooSlowPerMille);
}

} // namespace
