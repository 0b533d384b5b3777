// A unit pushed off a home on closed ground, where no route ends, keeps the home but does not
// start the same failing walk there at every think: each walk pushed its neighbours again.

#include "tests/ai/ControllerTestSupport.h"

#include <vector>

namespace {

// Flat ground that, once closed, has no route ending near kCentre (as round a building that
// rose there).
class GroundClosedRoundAPoint : public CountingPlane {
public:
    static constexpr Vector3 kCentre{400.0f, 300.0f, 0.0f};
    static constexpr float kClosedReach = 40.0f;

    bool IsOpenFor(const Vector3& point, float walkerRadius) const override {
        (void)walkerRadius;
        return !mClosed || FlatDistance(point, kCentre) > kClosedReach;
    }
    bool FindPath(const Vector3& from, const Vector3& to, std::vector<Vector3>& path, bool useSetA,
                  float walkerRadius = 0.0f) const override {
        if (IsOpenFor(to, walkerRadius))
            return CountingPlane::FindPath(from, to, path, useSetA, walkerRadius);
        ++mSearches;
        return false;
    }

    bool mClosed = false;
};

class HomeOutOfReachTest : public ControllerTest {
protected:
    HomeOutOfReachTest() { SetWorldGround(&mGround); }

    GroundClosedRoundAPoint mGround;
};

TEST_F(HomeOutOfReachTest, AUnitOffAHomeNoRouteReachesTriesForItSeldomAndKeepsIt) {
    const Vector3 home = GroundClosedRoundAPoint::kCentre;
    Creature* unit = AddCreature(1, 1, home);
    Run(2.5f); // an idle think takes the home where the unit stands
    ASSERT_LT(FlatDistance(ControllerOf(*unit).GetHome(), home), 0.01f);

    mGround.mClosed = true;
    unit->SetPosition(home + Vector3(60.0f, 0.0f, 0.0f));
    mGround.mSearches = 0;
    Run(30.0f);
    // A think every two seconds: a walk at each would have searched fifteen times.
    EXPECT_GE(mGround.mSearches, 1) << "it tries for its home";
    EXPECT_LE(mGround.mSearches, 2) << "a walk that got nowhere waits before the next";
    EXPECT_LT(FlatDistance(ControllerOf(*unit).GetHome(), home), 0.01f) << "a post stays a post";

    const int64_t searched = mGround.mSearches;
    Run(SlaveCreatureAI::kHomeRetryMs / 1000.0f);
    EXPECT_GT(mGround.mSearches, searched) << "it tries again after a while";
}

} // namespace
