// The walks' search for a free point to put a unit on or send it to ends: where the spread holds
// no free ground it looks further out, and where no ground is free at all it fails the test
// instead of drawing for ever.

#include "tests/ai/WalksRoundBuildingsWorld.h"

#include <gtest/gtest-spi.h>

#include <vector>

namespace {

using namespace walks_round_buildings;

class WalksRoundBuildingsFreePointsTest : public WalksRoundBuildingsFixture {};

TEST_F(WalksRoundBuildingsFreePointsTest, ASpreadInsideABuildingWidensToFreeGround) {
    constexpr float kUnitRadius = 40.0f;
    ASSERT_FALSE(mStanding.empty());
    const auto [at, radius] =
        *std::max_element(mStanding.begin(), mStanding.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; });
    // Every point of the square lies within the building's reach: no draw in it is free.
    const float spread = (radius + kUnitRadius + 25.0f) / 2.0f;
    const Vector3 found = FreePointNear(Vector2(at.x, at.y), spread, kUnitRadius);
    EXPECT_TRUE(IsFree(found, kUnitRadius));
    EXPECT_GT(DemoWorld::FlatDistance(found, at), spread * std::sqrt(2.0f));
    EXPECT_LE(std::max(std::abs(found.x - at.x), std::abs(found.y - at.y)),
              spread * float(1 << kFreePointWidenings));
}

TEST_F(WalksRoundBuildingsFreePointsTest, NoFreeGroundFailsTheTestAndAnswersTheCentre) {
    Vector3 found;
    EXPECT_NONFATAL_FAILURE(found = FreePointNear(kBaseOne, kBaseSpread, 5000.0f),
                            "no ground free for a unit of radius 5000");
    EXPECT_EQ(found.x, kBaseOne.x);
    EXPECT_EQ(found.y, kBaseOne.y);
}

// A unit is made wider than its kind's template says; each must start where it can stand and
// walk out from for its own width.
TEST_F(WalksRoundBuildingsFreePointsTest, WalkersStartOnGroundFreeForTheirOwnWidth) {
    for (int k = 0; k < 40; ++k) {
        Walk walk;
        ASSERT_NO_FATAL_FAILURE(SpawnWalker(walk, kBaseOne, 120.0f));
        const float radius = walk.unit->GetCollisionRadius();
        EXPECT_TRUE(IsFree(walk.unit->s.mPosition, radius, walk.unit)) << k << " radius " << radius;
        EXPECT_TRUE(GetWorldGround().IsOpenFor(walk.unit->s.mPosition, radius))
            << k << " radius " << radius;
    }
}

// Units made on top of each other are shoved apart at once, a wide one into the gaps between
// the base's buildings: a crowd made at one point of a base starts with every unit clear of the
// others.
TEST_F(WalksRoundBuildingsFreePointsTest, WalkersStartClearOfEachOther) {
    std::vector<Walk> walks(30);
    for (Walk& walk : walks)
        ASSERT_NO_FATAL_FAILURE(SpawnWalker(walk, kBaseOne, 120.0f));
    for (size_t a = 0; a < walks.size(); ++a)
        for (size_t b = a + 1; b < walks.size(); ++b) {
            const GameThing& one = *walks[a].unit;
            const GameThing& two = *walks[b].unit;
            EXPECT_GE(DemoWorld::FlatDistance(one.s.mPosition, two.s.mPosition),
                      one.GetCollisionRadius() + two.GetCollisionRadius())
                << a << " and " << b;
        }
}

// A site reports no collision radius while it rises, yet its ground is taken.
TEST_F(WalksRoundBuildingsFreePointsTest, NoFreeGroundOnASiteInTheRoad) {
    for (const auto& site : kSites) {
        const float radius =
            mWorld.GetObjects().FindTemplate(String(site.name))->GetCollisionRadius();
        const Vector3 onSite(site.at.x + radius / 2.0f, site.at.y, 0.0f);
        EXPECT_FALSE(IsFree(onSite, 16.0f)) << site.name;
    }
}

} // namespace
