// A narrow walker's routes pass by the runes lying free. On the demo's map a rune lies 35 clear
// of the green fountain in base one, a notch narrower than a walker of the narrowest class: a
// walker whose way leads through it is held wedged between the two. It backs out the way it
// came and plans round the runes from there, soon, and arrives; pressed on into the notch, or
// planned from it through the rune, it stood there for seconds and went round by the far side.
// Its routes round the runes keep its body off the rune where its usual ones run by it.

#include "tests/ai/RoutePasses.h"
#include "tests/ai/WedgedWalks.h"
#include "world/ObjectTypeBits.h"
#include "world/TerrainGround.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kProsperRune = 102;   // at (1680, 1770), radius 8
constexpr int32_t kGreenFountain = 108; // at (1600, 1800), radius 42
constexpr float kLongestStill = 1.5f;   // seconds
constexpr float kMostSeconds = 6.0f;    // a walk of 300 or less at 160 a second

using Way = NamedWay;
using WedgedBesideARuneTest = WedgedWalkTest;

TEST_P(WedgedBesideARuneTest, TheWalkerBacksOutOfTheNotchAndGoesRoundTheRune) {
    const Way& way = GetParam();
    const GameThing* rune = mWorld.GetObjects().Find(kProsperRune);
    const GameThing* fountain = mWorld.GetObjects().Find(kGreenFountain);
    ASSERT_TRUE(rune && fountain);
    ASSERT_TRUE(rune->ObjectTypeBits & type_bits::kRune);
    Creature* walker = mWorld.Spawn("BAA", 1, way.from);
    ASSERT_NE(walker, nullptr);
    mWorld.Run(0.2f);
    const float gap = DemoWorld::FlatDistance(rune->s.mPosition, fountain->s.mPosition) -
                      rune->GetCollisionRadius() - fountain->GetCollisionRadius();
    ASSERT_LT(gap, 2.0f * walker->GetCollisionRadius()) << "the walker does not pass the notch";
    const Walked walked = Walk(*walker, way.to, 30.0f);
    EXPECT_LT(walked.took, kMostSeconds) << walker->s.mPosition;
    EXPECT_LT(walked.longest, kLongestStill) << "stood at " << walked.stoodAt;
}

using RoundTheRunesTest = WedgedBesideARuneTest;

TEST_F(RoundTheRunesTest, ANarrowWalkersRouteRoundTheRunesKeepsItsBodyOffTheRune) {
    const GameThing* rune = mWorld.GetObjects().Find(kProsperRune);
    ASSERT_NE(rune, nullptr);
    const float walker = 22.0f; // a BAA, of the narrowest class
    ASSERT_EQ(TerrainGround::ClearanceFor(walker), 0u);
    const Vector3 from(1700, 1900, 0), to(1640, 1700, 0);
    const TerrainGround& ground = mWorld.GetGround();
    std::vector<Vector3> by, round;
    ASSERT_TRUE(ground.FindPath(from, to, by, true, walker));
    ASSERT_TRUE(ground.FindPathRoundRunes(from, to, round, walker));
    const float body = rune->GetCollisionRadius() + walker;
    EXPECT_LT(NearestPass(from, by, rune->s.mPosition), body) << "the usual route runs by it";
    EXPECT_GT(NearestPass(from, round, rune->s.mPosition), body);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WedgedBesideARuneTest,
    ::testing::Values(Way{"FromTheNorthSouthward", {1700, 1900, 0}, {1640, 1700, 0}},
                      Way{"FromNearTheNotchSouthward", {1664, 1830, 0}, {1680, 1650, 0}},
                      Way{"FromInTheNotchSouthWest", {1664, 1796, 0}, {1600, 1650, 0}},
                      Way{"FromInTheNotchSouthEast", {1660, 1798, 0}, {1700, 1650, 0}}),
    [](const ::testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

} // namespace
