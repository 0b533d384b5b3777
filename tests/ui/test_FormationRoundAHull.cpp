// Three buildings in an L: the route search merges their footprints into one hull, whose hollow
// inside the L's bend no single footprint reaches. The ground there is closed to a walker, as
// the routes see it, and a group ordered into the hollow gets no place inside the hull.

#include "tests/ai/EconomyWorld.h"
#include "tests/world/WorldTestSupport.h"
#include "ui/Formation.h"
#include "units/Building.h"
#include "world/TerrainGround.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const Vector3 kCorner(2200.0f, 2400.0f, 0.0f); // open ground, clear of scenery, west of the lake

class FormationRoundAHullTest : public ::testing::TestWithParam<float> {
protected:
    void SetUp() override {
        ASSERT_TRUE(mWorld.Load()) << mLog.GetText();
        mWorld.SetPeace(true);
        const GameThing* kind = mWorld.GetObjects().FindTemplate(String("GreenStorage"));
        ASSERT_NE(kind, nullptr);
        // Footprints 1.8 of their radius apart overlap: the three merge.
        mFootprint = kind->GetCollisionRadius() +
                     TerrainGround::kWalkerClearances[TerrainGround::ClearanceFor(GetParam())];
        const float step = 1.8f * mFootprint;
        for (const Vector3& at :
             {kCorner, kCorner + Vector3(step, 0, 0), kCorner + Vector3(0, step, 0)}) {
            auto* building = dynamic_cast<Building*>(SpawnObjectForArmy(1, kind, &at, false));
            ASSERT_NE(building, nullptr);
            building->StandComplete(1.0f);
        }
        mWorld.Run(0.1f);
    }

    // Inside the L's bend, 1.34 footprint radii from the nearest building.
    Vector3 Hollow() const { return kCorner + 1.2f * mFootprint * Vector3(1, 1, 0); }
    bool IsOpen(const Vector3& at, float radius) {
        return mWorld.GetGround().IsOpenFor(at, radius);
    }
    // Inside the hull the footprints of the buildings merge into, as the routes lay them.
    bool InsideTheHull(const Vector3& at) {
        for (const Polyline2& hull : MergeFootprints(mWorld.GetGround().GetFootprints(GetParam())))
            if (hull.Contains(Vector2(at.x, at.y)))
                return true;
        return false;
    }

    WorldLogCapture mLog;
    EconomyWorld mWorld;
    float mFootprint = 0.0f;
};

TEST_P(FormationRoundAHullTest, TheHollowOfTheHullIsClosedAndTheGroundBeyondItOpen) {
    const float radius = GetParam();
    ASSERT_TRUE(InsideTheHull(Hollow()));
    EXPECT_FALSE(IsOpen(Hollow(), radius));
    const Vector3 beyond = kCorner + 2.0f * mFootprint * Vector3(1, 1, 0);
    ASSERT_FALSE(InsideTheHull(beyond));
    EXPECT_TRUE(IsOpen(beyond, radius));
}

TEST_P(FormationRoundAHullTest, AGroupOrderedIntoTheHollowGetsNoPlaceInsideTheHull) {
    const std::vector<float> radii(10, GetParam());
    const std::vector<Vector3> places = PlaceFormationOnGround(
        kFormationSquare, radii, 0.0f, Hollow(),
        [this](const Vector3& at, float radius) { return IsOpen(at, radius); });
    ASSERT_EQ(places.size(), radii.size());
    for (const Vector3& place : places)
        EXPECT_FALSE(InsideTheHull(place)) << place.x << ", " << place.y;
}

// The narrowest walkers and the widest, each class with footprints of its own.
INSTANTIATE_TEST_SUITE_P(WalkerRadii, FormationRoundAHullTest, ::testing::Values(20.0f, 128.0f));

} // namespace
