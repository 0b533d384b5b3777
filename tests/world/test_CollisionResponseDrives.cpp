// Units under their own drive in a crowd: a unit much narrower than the one it runs into does
// not carry it off against the way it drives when the two are of one side, and two of one side
// driving into each other stop against each other rather than bounce apart.

#include "world/Actor.h"
#include "world/CollisionResponse.h"
#include "world/ObjectTypeBits.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

constexpr int32_t kYielding = collision_bits::kSphere | collision_bits::kCollidable |
                              collision_bits::kActiveCollider | collision_bits::kYields;

// A yielding unit of the player at y along the normal, moving across it and along it; it
// drives to driveY along the normal, or does not drive when that is 0.
void PlaceUnit(Actor& unit, float radius, int32_t player, float y, float across, float along,
               float mass, float driveY) {
    unit.s.mCollisionType = kYielding;
    unit.s.mCollisionRadius = radius;
    unit.s.mPlayerId = player;
    unit.s.mPosition = Vector3(0, y, 0);
    unit.ms.mMass = mass;
    unit.ms.mVelocity = Vector3(across, along, 0);
    unit.mDriveToActive = driveY != 0 ? 1 : 0;
    unit.mDriveToPosition = Vector3(0, driveY, 0);
}

// The answer to a contact of A (at 0) and B (at 50 along the normal), told as A's and B's
// whichever of them the pass takes first; the normal then points from the first to the second.
ResponseResult AnswerToContact(const Actor& a, const Actor& b, bool bFirst) {
    const Vector3 n(0, 1, 0);
    ResponseResult r;
    if (!bFirst) {
        EXPECT_TRUE(ComputeCollisionResponse(a, b, n, 2, r));
        return r;
    }
    EXPECT_TRUE(ComputeCollisionResponse(b, a, -1.0f * n, 2, r));
    return {r.positionB, r.velocityB, r.positionA, r.velocityA};
}

struct SweptCase {
    const char* name;
    float radiusA, radiusB;
    bool foes;
    bool bDrives;
    float bDriveY; // where B drives to along the normal (A stands at 0, B at 50)
    float uA, uB;  // speeds along the normal, A toward B when positive
    bool carried;  // B takes A's speed, as in an elastic contact
};

const SweptCase kCases[] = {
    {"a narrow walker runs into a wide one driving back past it", 16, 40, false, true, -200, 120,
     10, false},
    {"the same with the wide one as the first of the pair", 16, 40, false, true, -200, 120, 10,
     false},
    {"the two are foes", 16, 40, true, true, -200, 120, 10, true},
    {"the wide one drives the way it is pushed", 16, 40, false, true, 300, 120, 10, true},
    {"the wide one has no drive", 16, 40, false, false, -200, 120, 10, true},
    {"the two are near one width", 22, 30, false, true, -200, 120, 10, true},
    {"the wide one is just one and a half times as wide", 16, 24, false, true, -200, 120, 10,
     false},
    {"the wide one is just short of that", 16, 23.99f, false, true, -200, 120, 10, true},
    {"the two already part", 16, 40, false, true, -200, 10, 120, true},
};

TEST(CollisionResponseDrives, AMuchNarrowerUnitDoesNotCarryAWideOneAgainstItsDrive) {
    for (size_t k = 0; k < std::size(kCases); ++k) {
        const SweptCase& c = kCases[k];
        SCOPED_TRACE(c.name);
        Actor narrow, wide;
        PlaceUnit(narrow, c.radiusA, 1, 0, 5, c.uA, 1, 0);
        PlaceUnit(wide, c.radiusB, c.foes ? 2 : 1, 50, -5, c.uB, 1, c.bDrives ? c.bDriveY : 0);
        // The second row puts the wide unit first: the normal then points from it to the narrow.
        const ResponseResult r = AnswerToContact(narrow, wide, k == 1);
        // Equal masses: an elastic contact swaps the speeds along the normal.
        EXPECT_NEAR(r.velocityB.y, c.carried ? c.uA : c.uB, 1e-3f);
        EXPECT_NEAR(r.velocityA.y, c.carried ? c.uB : c.uA, 1e-3f);
        EXPECT_FLOAT_EQ(r.velocityB.x, -5);
        // Pushed apart either way.
        EXPECT_NEAR(r.positionB.y, 51.1f, 1e-4f);
    }
}

struct MeetingCase {
    const char* name;
    float radiusA, radiusB;
    bool foes;
    float aDriveY, bDriveY; // where each drives to along the normal; 0 for no drive
    float massA, massB;
    float uA, uB;           // speeds along the normal, A toward B when positive
    float uAAfter, uBAfter; // speeds along the normal
};

// A stands at 0 and B at 50 along the normal; equal masses trade their speeds unless the two
// are friends driving into each other.
const MeetingCase kMeetings[] = {
    {"friends head on", 30, 30, false, 400, -400, 1, 1, 100, -100, 0, 0},
    {"the second of the pair first", 30, 30, false, 400, -400, 1, 1, 100, -100, 0, 0},
    {"friends, one faster", 30, 30, false, 400, -400, 1, 1, 100, -40, 30, 30},
    {"friends, one still but driving", 30, 30, false, 400, -400, 1, 1, 100, 0, 50, 50},
    {"friends, the heavier slower", 30, 30, false, 400, -400, 1, 3, 90, -30, 0, 0},
    {"foes head on", 30, 30, true, 400, -400, 1, 1, 100, -100, -100, 100},
    {"the second drives on away from the first", 30, 30, false, 400, 400, 1, 1, 100, -100, -100,
     100},
    {"the second has no drive", 30, 30, false, 400, 0, 1, 1, 100, -100, -100, 100},
    {"the first has no drive", 30, 30, false, 0, -400, 1, 1, 100, -100, -100, 100},
    {"friends already parting", 30, 30, false, 400, -400, 1, 1, -100, 100, 100, -100},
    // A much wider unit is not carried off its way: that answer comes first.
    {"friends of much unlike widths", 16, 40, false, 400, -400, 1, 1, 100, -100, 100, -100},
};

TEST(CollisionResponseDrives, FriendsDrivingIntoEachOtherStopRatherThanBounce) {
    for (size_t k = 0; k < std::size(kMeetings); ++k) {
        const MeetingCase& c = kMeetings[k];
        SCOPED_TRACE(c.name);
        Actor a, b;
        PlaceUnit(a, c.radiusA, 1, 0, 5, c.uA, c.massA, c.aDriveY);
        PlaceUnit(b, c.radiusB, c.foes ? 2 : 1, 50, -5, c.uB, c.massB, c.bDriveY);
        // The second row puts B first.
        const ResponseResult r = AnswerToContact(a, b, k == 1);
        EXPECT_NEAR(r.velocityA.y, c.uAAfter, 1e-3f);
        EXPECT_NEAR(r.velocityB.y, c.uBAfter, 1e-3f);
        // Motion across the normal is kept, and the two are pushed apart either way.
        EXPECT_FLOAT_EQ(r.velocityA.x, 5);
        EXPECT_FLOAT_EQ(r.velocityB.x, -5);
        EXPECT_NEAR(r.positionA.y, -1.1f, 1e-4f);
        EXPECT_NEAR(r.positionB.y, 51.1f, 1e-4f);
    }
}

} // namespace
