// What walks go round: buildings, and scenery that collides (a rune lying free); not held runes,
// spectres, the mothership (it flies), scenery that does not collide, nor anything that walks.

#include "world/GameThing.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"

#include <gtest/gtest.h>

namespace {

TEST(StandsInTheWayTest, BuildingsAndCollidingSceneryAlone) {
    namespace tb = type_bits;
    const struct {
        const char* what;
        uint32_t bits;
        uint32_t bits2;
        bool collides;
        bool inTheWay;
    } cases[] = {
        {"building", tb::kScenery | tb::kBuilding, 0, true, true},
        {"building that does not collide", tb::kScenery | tb::kBuilding, 0, false, true},
        {"rock", tb::kScenery, 0, true, true},
        {"crystal", tb::kScenery | tb::kAnimaCrystal, 0, true, true},
        {"fountain", tb::kScenery | tb::kFountain, 0, true, true},
        {"scenery that does not collide", tb::kScenery, 0, false, false},
        {"rune lying free", tb::kScenery | tb::kRune, 0, true, true},
        {"rune held", tb::kScenery | tb::kRune, 0, false, false},
        {"spectre", tb::kScenery | tb::kSpectre, 0, true, false},
        {"mothership", tb::kScenery, tb::kMotherShip, true, false},
        {"creature", tb::kActor | tb::kMover | tb::kCreature, 0, true, false},
    };
    for (const auto& c : cases) {
        GameThing object;
        object.ObjectTypeBits = tb::kGameThing | c.bits;
        object.mTypeBits2 = c.bits2;
        object.s.mCollisionType = c.collides ? collision_bits::kCollidable : 0;
        EXPECT_EQ(ObjectDatabase::StandsInTheWay(object), c.inTheWay) << c.what;
    }
}

} // namespace
