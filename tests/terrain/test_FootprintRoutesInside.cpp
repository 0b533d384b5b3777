// Which points the route search treats as closed: those inside a footprint's polygon, or inside
// the hull that touching footprints merge into, though no single footprint covers them.

#include "terrain/FootprintRoutes.h"
#include "terrain/QuadrantFile.h"

#include <gtest/gtest.h>

namespace {

class FootprintRoutesInsideTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mFile.Open("game/Terrain/demo.ter")) << "run from the build folder";
        // Three buildings in an L on open ground between the bases: their hull spans the
        // hollow inside the L's bend, which none of their own footprints reaches.
        mRoutes.SetFootprints({{Vector2(2900, 1300), 90.0f},
                               {Vector2(3060, 1300), 90.0f},
                               {Vector2(2900, 1460), 90.0f}});
    }

    QuadrantFile mFile;
    FootprintRoutes mRoutes;
};

const Vector2 kHollow(3010, 1410);     // 121 off the nearest building's centre, in the hull
const Vector2 kBeyondHull(3060, 1460); // 23 beyond the hull's side
const Vector2 kFarAway(3400, 1800);

TEST_F(FootprintRoutesInsideTest, APointInTheHollowOfAHullIsClosedAndOneBeyondItIsOpen) {
    EXPECT_TRUE(mRoutes.Closes(mFile, kHollow));
    EXPECT_TRUE(mRoutes.Closes(mFile, Vector2(2900, 1300))) << "a building's own centre";
    EXPECT_FALSE(mRoutes.Closes(mFile, kBeyondHull));
    EXPECT_TRUE(mRoutes.Closes(mFile, kBeyondHull, 30.0f)) << "within the margin of the hull";
    EXPECT_FALSE(mRoutes.Closes(mFile, kFarAway, 30.0f));
    mRoutes.SetFootprints({});
    EXPECT_FALSE(mRoutes.Closes(mFile, kHollow)) << "the buildings are gone";
}

TEST_F(FootprintRoutesInsideTest, ARouteReachesAClosedPointOnlyByALastLegFromOutsideTheHull) {
    // What the query calls closed, the route search does too: it plans to the hull's rim and
    // only then goes straight in; a point it calls open is reached as any other.
    const struct {
        Vector2 goal;
        bool closed;
    } cases[] = {{kHollow, true}, {kBeyondHull, false}};
    for (const auto& c : cases) {
        ASSERT_EQ(mRoutes.Closes(mFile, c.goal), c.closed);
        Polyline2 path;
        ASSERT_TRUE(mRoutes.FindPath(mFile, kFarAway, c.goal, path, true));
        ASSERT_GE(path.GetPointCount(), 1);
        EXPECT_EQ(DistanceSquared(path.GetPoint(path.GetPointCount() - 1), c.goal), 0.0f);
        const bool steppedIn = path.GetPointCount() >= 2 &&
                               !mRoutes.Closes(mFile, path.GetPoint(path.GetPointCount() - 2));
        EXPECT_EQ(steppedIn, c.closed) << c.goal;
    }
}

} // namespace
