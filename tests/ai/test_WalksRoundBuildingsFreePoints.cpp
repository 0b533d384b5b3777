// The walks' search for a free point to put a unit on or send it to ends: where the spread holds
// no free ground it looks further out, and where no ground is free at all it fails the test
// instead of drawing for ever.

#include "tests/ai/WalksRoundBuildingsWorld.h"

#include <gtest/gtest-spi.h>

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

} // namespace
