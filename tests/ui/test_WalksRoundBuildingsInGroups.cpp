// Groups of ten sent across the demo's map with every building standing, as a player sends them:
// the interface's formation (the default block of rows, facing the way the group goes) gives
// each unit its own spot round the point clicked, and each unit gets its own order to its spot.
// Four groups go at a time, each gathered at a random point of one base and sent to a random
// point of the other where most of its spots are open ground; the next batch walks back. A unit
// arrives at its spot, or where its walk ends within three times its radius of it (another has
// taken it). A block with a wide unit in it spreads wide, and some spots fall on closed ground
// (a building, a cliff, off the map): those units are counted apart, for they cannot arrive.
// The figures are printed for the record; the bounds keep them from getting worse.

#include "tests/ai/WalksRoundBuildingsWorld.h"
#include "ui/Formation.h"

namespace {

using namespace walks_round_buildings;

constexpr int kGroups = 20, kGroupSize = 10, kGroupsAtOnce = 4;
constexpr float kTakenSpotReach = 3.0f; // of the unit's radius
constexpr float kBatchLimit = 200.0f;   // seconds

class WalksRoundBuildingsInGroupsTest : public WalksRoundBuildingsWorld {
protected:
    // The spots of the group's units round a point of the area, the block facing from `from`
    // to the point: of a hundred points tried, the one with the most spots on open ground for
    // their units (a block with a wide unit in it spreads wide).
    std::vector<Vector3> FreeSpots(const std::vector<Walk>& group, const Vector2& area,
                                   const Vector3& from) {
        std::vector<float> radii;
        for (const Walk& walk : group)
            radii.push_back(walk.unit->GetCollisionRadius());
        std::vector<Vector3> best;
        int bestOpen = -1;
        for (int attempt = 0; attempt < 100 && bestOpen < int(group.size()); ++attempt) {
            const Vector3 point = FreePointNear(area, kBaseSpread, 40.0f);
            const float yaw = std::atan2(point.y - from.y, point.x - from.x);
            std::vector<Vector3> spots = LayOutFormation(kFormationSquare, radii, yaw);
            int open = 0;
            for (size_t k = 0; k < spots.size(); ++k) {
                spots[k] = point + spots[k];
                open += IsFree(spots[k], radii[k]) ? 1 : 0;
            }
            if (spots.size() == group.size() && open > bestOpen)
                best = std::move(spots), bestOpen = open;
        }
        return best;
    }
};

TEST_F(WalksRoundBuildingsInGroupsTest, GroupsInFormationWalkRoundBuildingsAndArrive) {
    std::vector<std::vector<Walk>> groups(kGroupsAtOnce, std::vector<Walk>(kGroupSize));
    for (auto& group : groups) {
        const Vector3 start = FreePointNear(kBaseOne, kBaseSpread, 40.0f);
        for (Walk& walk : group)
            ASSERT_NO_FATAL_FAILURE(SpawnWalker(walk, Vector2(start.x, start.y), 120.0f));
    }
    float now = 0.0f;
    Figures figures, closed; // units sent to open ground, and to closed ground
    auto add = [&](const Walk& walk) {
        (walk.unit && !IsFree(walk.goal, walk.unit->GetCollisionRadius()) ? closed : figures)
            .Add(walk);
    };
    for (int batch = 0; batch < kGroups / kGroupsAtOnce; ++batch) {
        const Vector2 target = batch % 2 == 0 ? kBaseTwo : kBaseOne;
        for (auto& group : groups) {
            for (Walk& walk : group) {
                Respawn(walk);
                walk.unit = mWorld.Find(walk.id);
            }
            const std::vector<Vector3> spots = FreeSpots(group, target, group[0].unit->s.mPosition);
            ASSERT_EQ(spots.size(), group.size());
            for (size_t k = 0; k < group.size(); ++k) {
                group[k].crowdReach = kTakenSpotReach * group[k].unit->GetCollisionRadius();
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
                add(*walk);
                return true;
            });
        }
        for (Walk* walk : open)
            add(*walk);
    }
    figures.Print("groups of ten, spots on open ground");
    closed.Print("groups of ten, spots on closed ground");
    EXPECT_EQ(figures.orders + closed.orders, kGroups * kGroupSize);
    EXPECT_GE(figures.orders, kGroups * kGroupSize / 2);
    EXPECT_GE(figures.arrived * 100, figures.orders * 90);
    EXPECT_LE(figures.stoodTooLong, figures.orders * 13 / 100);
    EXPECT_LE(figures.tooSlow, figures.orders * 20 / 100);
}

} // namespace
