// An idle unit pushed off its home walks back only when that walk would take it somewhere: a
// walk from within its own arrival radius ends at once, after a route search, at every think.

#include "tests/ai/ControllerTestSupport.h"

#include <ostream>

namespace {

struct PushOffHome {
    float radius;
    float off; // how far it is pushed off its home
    bool walks;
};

std::ostream& operator<<(std::ostream& out, const PushOffHome& c) {
    return out << "radius " << c.radius << ", " << c.off << " off";
}

class HomeWithinReachTest : public ControllerTest, public testing::WithParamInterface<PushOffHome> {
protected:
    HomeWithinReachTest() { SetWorldGround(&mGround); }

    CountingPlane mGround;
};

TEST_P(HomeWithinReachTest, AUnitWalksHomeOnlyFromBeyondWhereThatWalkWouldEnd) {
    const PushOffHome& c = GetParam();
    const Vector3 home(500.0f, 500.0f, 0.0f);
    Creature* unit = AddCreature(1, 1, home);
    unit->s.mCollisionRadius = c.radius;
    Run(2.5f); // an idle think takes the home where the unit stands
    ASSERT_LT(FlatDistance(ControllerOf(*unit).GetHome(), home), 0.01f);

    const Vector3 pushedTo = home + Vector3(c.off, 0.0f, 0.0f);
    unit->SetPosition(pushedTo);
    mGround.mSearches = 0;
    Run(12.0f); // six thinks
    if (c.walks) {
        EXPECT_GE(mGround.mSearches, 1) << "it walks back";
    } else {
        EXPECT_EQ(mGround.mSearches, 0) << "no walk that would end where it began";
        EXPECT_LT(FlatDistance(unit->s.mPosition, pushedTo), 0.5f) << "it stays";
    }
    EXPECT_LT(FlatDistance(ControllerOf(*unit).GetHome(), home), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Pushes, HomeWithinReachTest,
                         testing::Values(PushOffHome{5.0f, 8.0f, false}, // within the slack
                                         PushOffHome{5.0f, 30.0f, true},
                                         // beyond the slack, within its arrival radius of 23
                                         PushOffHome{20.0f, 18.0f, false},
                                         PushOffHome{20.0f, 40.0f, true},
                                         PushOffHome{40.0f, 44.0f, false},  // arrival radius 46
                                         PushOffHome{128.0f, 44.0f, false}, // as wide a unit's
                                         PushOffHome{128.0f, 80.0f, true}));

} // namespace
