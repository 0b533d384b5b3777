// A building put down new stands in the way from the start, headless as with models: its
// collision radius is its kind's at its starting size, not that of a box not yet made, and as it
// rises to full size walkers touch it and the route search lays it at its new size.

#include "server/ServerFront.h"
#include "tests/ai/EconomyWorld.h"
#include "tests/world/WorldTestSupport.h"
#include "world/CollisionShapes.h"
#include "world/TerrainGround.h"

#include <gtest/gtest.h>

namespace {

constexpr float kNarrowest = 20.0f; // a walker of the narrowest width class
const Vector3 kOpenGround(3000.0f, 1300.0f, 0.0f);

class SitesStandInTheWayTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(mWorld.Load()) << mLog.GetText();
        mWorld.SetPeace(true);
        mKind = mWorld.GetObjects().FindTemplate(String(GetParam()));
        ASSERT_NE(mKind, nullptr);
        mSite = dynamic_cast<Building*>(SpawnObjectForArmy(1, mKind, &kOpenGround, false));
        ASSERT_NE(mSite, nullptr);
    }
    // A point inside the site at the share of its kind's radius, off its centre to the east.
    Vector3 Inside(float share) const {
        return kOpenGround + Vector3(share * mKind->GetCollisionRadius(), 0.0f, 0.0f);
    }
    bool Touches(const Creature& unit) const {
        Vector3 normal;
        float depth = 0.0f;
        return TestContact(&unit, mSite, normal, depth);
    }

    WorldLogCapture mLog;
    EconomyWorld mWorld;
    const GameThing* mKind = nullptr;
    Building* mSite = nullptr;
};

TEST_P(SitesStandInTheWayTest, ASiteIsAnObstacleOfItsStartingSize) {
    ASSERT_LT(mSite->GetBuildProgress(), 0.5f) << "a new building is a site";
    const float radius = mSite->GetCollisionRadius();
    EXPECT_GT(radius, 0.2f * mKind->GetCollisionRadius());
    EXPECT_LT(radius, mKind->GetCollisionRadius());
    EXPECT_FALSE(mWorld.GetGround().IsOpenFor(
        kOpenGround + Vector3(radius + 0.5f * kNarrowest, 0.0f, 0.0f), kNarrowest));
}

TEST_P(SitesStandInTheWayTest, ARaisedSiteIsTouchedAndWalkedRoundAtItsFullSize) {
    const float start = mSite->GetCollisionRadius();
    ASSERT_TRUE(mWorld.GetGround().IsOpenFor(Inside(0.9f), kNarrowest)) << "beyond the site";
    mSite->StandComplete(1.0f);
    mWorld.Run(0.1f);
    EXPECT_GT(mSite->GetCollisionRadius(), 0.9f * mKind->GetCollisionRadius());
    EXPECT_GT(mSite->GetCollisionRadius(), start);
    // Past the starting size, well inside the finished building.
    EXPECT_FALSE(mWorld.GetGround().IsOpenFor(Inside(0.9f), kNarrowest));
    const Creature* walker = mWorld.Spawn("AAA", 1, Inside(0.9f));
    ASSERT_NE(walker, nullptr);
    EXPECT_TRUE(Touches(*walker));
}

INSTANTIATE_TEST_SUITE_P(Kinds, SitesStandInTheWayTest,
                         ::testing::Values("GreenStorage", "GCritBld", "HiveBld1"));

} // namespace
