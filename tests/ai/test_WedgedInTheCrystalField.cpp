// Base one's crystal field on the demo's map: the green storage stands 70 clear of a crystal,
// and the hive 48 clear of the storage, gaps a medium walker (radius 40) does not pass; its
// way out of the pocket they leave runs west, between the crystals and the hive. The route
// search laid the corner it goes round past a crystal inside the field, and the pocket's open
// ground hugs the crystals' footprints: a route planned there ran through the crystal to the
// far side, or straight through the storage, and the walker stood wedged between the two for
// good. Its routes now keep its body off both and lead it out of the pocket.

#include "tests/ai/RoutePasses.h"
#include "tests/ai/WedgedWalks.h"
#include "world/TerrainGround.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int32_t kGreenStorage = 122; // at (1700, 1300), radius 37
constexpr int32_t kGreenCrystal = 203; // at (1580, 1230), radius 32
constexpr float kWalker = 40.0f;       // an AAA, of the second class by width
constexpr float kLongestStill = 3.0f;  // seconds
constexpr float kTimeFactor = 2.0f;    // of the route's length at the walker's top speed
// The way out of the pocket may take a body a little into what it stands by already.
constexpr float kPressedIn = 4.0f;

using Way = NamedWay;

class WedgedInTheCrystalFieldTest : public WedgedWalkTest {
protected:
    void SetUp() override {
        WedgedWalkTest::SetUp();
        if (HasFatalFailure())
            return;
        mStorage = mWorld.GetObjects().Find(kGreenStorage);
        mCrystal = mWorld.GetObjects().Find(kGreenCrystal);
        ASSERT_TRUE(mStorage && mCrystal);
    }

    // Nearer a body than the walker's own, or than the start stood already.
    void ExpectKeepsOff(const Vector3& from, const std::vector<Vector3>& route,
                        const GameThing& what) {
        const float body = what.GetCollisionRadius() + kWalker;
        const float least =
            std::min(body, DemoWorld::FlatDistance(from, what.s.mPosition)) - kPressedIn;
        EXPECT_GT(NearestPass(from, route, what.s.mPosition), least)
            << "the route runs through " << what.s.mId;
    }

    const GameThing* mStorage = nullptr;
    const GameThing* mCrystal = nullptr;
};

TEST_P(WedgedInTheCrystalFieldTest, TheRouteKeepsOffTheCrystalAndTheStorage) {
    const Way& way = GetParam();
    ASSERT_EQ(TerrainGround::ClearanceFor(kWalker), 1u);
    std::vector<Vector3> route;
    ASSERT_TRUE(mWorld.GetGround().FindPath(way.from, way.to, route, true, kWalker));
    ExpectKeepsOff(way.from, route, *mCrystal);
    ExpectKeepsOff(way.from, route, *mStorage);
}

TEST_P(WedgedInTheCrystalFieldTest, TheWalkerLeavesThePocketAndArrives) {
    const Way& way = GetParam();
    Creature* walker = mWorld.Spawn("AAA", 1, way.from);
    ASSERT_NE(walker, nullptr);
    mWorld.Run(0.2f);
    ASSERT_EQ(TerrainGround::ClearanceFor(walker->GetCollisionRadius()), 1u);
    const float gap = DemoWorld::FlatDistance(mStorage->s.mPosition, mCrystal->s.mPosition) -
                      mStorage->GetCollisionRadius() - mCrystal->GetCollisionRadius();
    ASSERT_LT(gap, 2.0f * walker->GetCollisionRadius()) << "the walker passes between them";
    const Vector3 start = walker->s.mPosition;
    std::vector<Vector3> route;
    ASSERT_TRUE(
        mWorld.GetGround().FindPath(start, way.to, route, true, walker->GetCollisionRadius()));
    float length = 0.0f;
    Vector3 at = start;
    for (const Vector3& point : route)
        length += DemoWorld::FlatDistance(at, point), at = point;
    const float most = kTimeFactor * length / walker->GetMaxSpeed();
    const Walked walked = Walk(*walker, way.to, most + 5.0f);
    EXPECT_LT(walked.took, most) << "at " << walker->s.mPosition;
    EXPECT_LT(walked.longest, kLongestStill) << "stood at " << walked.stoodAt;
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WedgedInTheCrystalFieldTest,
    ::testing::Values(Way{"FromAmongTheCrystalsEastward", {1524, 1274, 0}, {1803, 1295, 0}},
                      Way{"FromAmongTheCrystalsFarEast", {1524, 1274, 0}, {3928, 1177, 0}},
                      Way{"FromBesideTheCrystalNorthEast", {1597, 1301, 0}, {1680, 1188, 0}},
                      Way{"FromByTheStorageEastward", {1615, 1294, 0}, {1803, 1295, 0}},
                      Way{"FromByTheFountainFarEast", {1511, 1292, 0}, {3928, 1177, 0}}),
    [](const ::testing::TestParamInfo<Way>& info) { return std::string(info.param.name); });

} // namespace
