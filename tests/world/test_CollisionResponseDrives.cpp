// Units under their own drive in a crowd: a unit much narrower than the one it runs into does
// not carry it off against the way it drives when the two are of one side.

#include "world/Actor.h"
#include "world/CollisionResponse.h"
#include "world/ObjectTypeBits.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

constexpr int32_t kYielding = collision_bits::kSphere | collision_bits::kCollidable |
                              collision_bits::kActiveCollider | collision_bits::kYields;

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
    const Vector3 n(0, 1, 0);
    for (size_t k = 0; k < std::size(kCases); ++k) {
        const SweptCase& c = kCases[k];
        SCOPED_TRACE(c.name);
        Actor narrow, wide;
        narrow.s.mCollisionType = wide.s.mCollisionType = kYielding;
        narrow.s.mCollisionRadius = c.radiusA;
        wide.s.mCollisionRadius = c.radiusB;
        narrow.s.mPlayerId = 1;
        wide.s.mPlayerId = c.foes ? 2 : 1;
        narrow.s.mPosition = Vector3(0, 0, 0);
        wide.s.mPosition = Vector3(0, 50, 0);
        narrow.ms.mMass = wide.ms.mMass = 1.0f;
        narrow.ms.mVelocity = Vector3(5, c.uA, 0);
        wide.ms.mVelocity = Vector3(-5, c.uB, 0);
        wide.mDriveToActive = c.bDrives ? 1 : 0;
        wide.mDriveToPosition = Vector3(0, c.bDriveY, 0);
        ResponseResult r;
        // The second row puts the wide unit first: the normal then points from it to the narrow.
        const bool wideFirst = k == 1;
        ASSERT_TRUE(wideFirst ? ComputeCollisionResponse(wide, narrow, -1.0f * n, 2, r)
                              : ComputeCollisionResponse(narrow, wide, n, 2, r));
        const Vector3& narrowAfter = wideFirst ? r.velocityB : r.velocityA;
        const Vector3& wideAfter = wideFirst ? r.velocityA : r.velocityB;
        const Vector3& wideAt = wideFirst ? r.positionA : r.positionB;
        // Equal masses: an elastic contact swaps the speeds along the normal.
        EXPECT_NEAR(wideAfter.y, c.carried ? c.uA : c.uB, 1e-3f);
        EXPECT_NEAR(narrowAfter.y, c.carried ? c.uB : c.uA, 1e-3f);
        EXPECT_FLOAT_EQ(wideAfter.x, -5);
        // Pushed apart either way.
        EXPECT_NEAR(wideAt.y, 51.1f, 1e-4f);
    }
}

} // namespace
