// Two rocks whose footprints overlap for the widest walkers close the gap between them to those
// walkers' routes, while a narrower walker's route runs straight through it. Sent into a gap
// too narrow for it, a wide walker is held there for minutes.

#include "tests/ai/EconomyWorld.h"
#include "tests/ai/RoutePasses.h"
#include "tests/world/WorldTestSupport.h"
#include "world/TerrainGround.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The widest walker's route keeps this much farther off a rock than its own body needs: the
// waypoint's gap off the footprint's corner, less the rounding of the footprint's octagon.
constexpr float kRouteSlack = 8.0f;

class SceneryGapsByWidthTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mWorld.Load()) << mLog.GetText(); }

    // A rock put down at the point; its radius.
    float PutRock(const Vector3& at) {
        const GameThing* kind = mWorld.GetObjects().FindTemplate(String("Rock"));
        EXPECT_NE(kind, nullptr);
        if (!kind)
            return 0.0f;
        GameThing* rock = SpawnObjectForArmy(0, kind, &at, false);
        EXPECT_NE(rock, nullptr);
        return rock ? rock->GetCollisionRadius() : 0.0f;
    }

    WorldLogCapture mLog;
    EconomyWorld mWorld;
};

TEST_F(SceneryGapsByWidthTest, AGapNarrowerThanAWalkerIsClosedToItsRouteAndOpenToANarrowOne) {
    const struct {
        const char* what;
        float gap;    // between the rocks' bodies
        float walker; // radius
        bool throughTheGap;
    } cases[] = {
        {"the widest walker, a gap it does not fit", 165.0f, 128.0f, false},
        {"the narrowest class, the same gap", 165.0f, 20.0f, true},
        {"a middle class, the same gap", 165.0f, 40.0f, true},
        {"the widest walker, a gap it fits", 300.0f, 128.0f, true},
    };
    const Vector3 first(3000.0f, 1150.0f, 0.0f); // open ground between the bases
    const float rock = PutRock(first);
    ASSERT_GT(rock, 0.0f);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const Vector3 second = first + Vector3(0.0f, 2.0f * rock + row.gap, 0.0f);
        ASSERT_GT(PutRock(second), 0.0f);
        const Vector3 middle = (first + second) * 0.5f;
        const Vector3 from = middle + Vector3(-400.0f, 20.0f, 0.0f);
        const Vector3 to = middle + Vector3(400.0f, -20.0f, 0.0f);
        ASSERT_TRUE(GetWorldGround().IsOpenFor(from, row.walker));
        ASSERT_TRUE(GetWorldGround().IsOpenFor(to, row.walker));
        std::vector<Vector3> route;
        ASSERT_TRUE(GetWorldGround().FindPath(from, to, route, true, row.walker));
        ASSERT_FALSE(route.empty());
        const float gapReach = NearestPass(from, route, middle);
        if (row.throughTheGap) {
            EXPECT_LT(gapReach, row.gap / 2.0f) << "a walker that fits takes the gap";
        } else {
            EXPECT_GT(gapReach, rock + row.gap / 2.0f) << "a walker that does not fit goes round";
            for (const Vector3& rockAt : {first, second})
                EXPECT_GT(NearestPass(from, route, rockAt), rock + row.walker + kRouteSlack);
        }
        int removed = 0;
        for (GameThing* object : mWorld.GetObjects().GetAllObjects())
            if (object->s.mPosition.x == second.x && object->s.mPosition.y == second.y)
                mWorld.GetObjects().MarkForRemoval(object), ++removed;
        ASSERT_EQ(removed, 1) << "the next row starts from the first rock alone";
        mWorld.Run(0.2f);
    }
}

} // namespace
