// A walker pushed into a pocket of the demo's base one, where the footprints of a crystal, the
// store and the hive overlap, stands on closed ground. Its route leaves the pocket by a way its
// body fits, never through the store or the gap beside it, and reaches open ground.

#include "tests/ai/EconomyWorld.h"
#include "tests/world/WorldTestSupport.h"
#include "world/ObjectDatabase.h"
#include "world/TerrainGround.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr float kSlack = 4.0f; // a walker pressed against a wall may graze it a little more

struct Pocket {
    const char* name;
    Vector3 from;
    float walkerRadius;
    Vector3 to;
};

// How far the walker's centre at the point comes inside the bodies of what stands in the way
// (their radius and its own), beyond how deep it stood in each at the start.
float DeepestIntoAWall(const ObjectDatabase& objects, const Vector3& from, const Vector3& point,
                       float walkerRadius) {
    float deepest = 0.0f;
    for (const GameThing* object : objects.GetAllObjects()) {
        if (!ObjectDatabase::StandsInTheWay(*object))
            continue;
        const float body = object->GetCollisionRadius() + walkerRadius;
        const float least = std::min(body, DemoWorld::FlatDistance(object->s.mPosition, from));
        deepest = std::max(deepest, least - DemoWorld::FlatDistance(object->s.mPosition, point));
    }
    return deepest;
}

class WayOutOfAPocketTest : public ::testing::TestWithParam<Pocket> {
protected:
    void SetUp() override { ASSERT_TRUE(mWorld.Load()) << mLog.GetText(); }

    WorldLogCapture mLog;
    EconomyWorld mWorld; // the demo with its buildings
};

TEST_P(WayOutOfAPocketTest, TheRouteLeavesByAWayTheWalkerFits) {
    const Pocket& pocket = GetParam();
    const TerrainGround& ground = mWorld.GetGround();
    ASSERT_FALSE(ground.IsOpenFor(pocket.from, pocket.walkerRadius)) << "the pocket is closed";
    std::vector<Vector3> route;
    ASSERT_TRUE(ground.FindPath(pocket.from, pocket.to, route, true, pocket.walkerRadius));
    // Along every leg until the route first stands on open ground.
    Vector3 at = pocket.from;
    bool reachedOpenGround = false;
    for (const Vector3& point : route) {
        const Vector3 leg = point - at;
        const int steps = std::max(1, int(std::sqrt(leg.x * leg.x + leg.y * leg.y) / 4.0f));
        for (int i = 1; i <= steps; ++i) {
            const Vector3 on = at + leg * (float(i) / float(steps));
            ASSERT_LE(DeepestIntoAWall(mWorld.GetObjects(), pocket.from, on, pocket.walkerRadius),
                      kSlack)
                << "at (" << on.x << ", " << on.y << ")";
        }
        at = point;
        if (ground.IsOpenFor(point, pocket.walkerRadius)) {
            reachedOpenGround = true;
            break;
        }
    }
    EXPECT_TRUE(reachedOpenGround);
}

// The store stands at (1700, 1300), a crystal at (1580, 1230) and the hive at (1600, 1450).
INSTANTIATE_TEST_SUITE_P(
    Pockets, WayOutOfAPocketTest,
    ::testing::Values(
        Pocket{"StoreCrystalAndHiveToTheOtherBase", {1626, 1286, 0}, 40.0f, {4315, 1116, 0}},
        Pocket{"StoreCrystalAndHiveToBeyondTheStore", {1626, 1286, 0}, 40.0f, {1881, 1216, 0}},
        Pocket{"StoreAndHiveToTheOtherBase", {1628, 1323, 0}, 40.0f, {4525, 1117, 0}},
        Pocket{"StoreFountainAndPlantToTheWest", {1830, 1286, 0}, 128.0f, {1208, 1174, 0}}),
    [](const ::testing::TestParamInfo<Pocket>& info) { return info.param.name; });

} // namespace
