// The demo's ground lays footprints round the scenery that collides as round its buildings,
// kept apart from each other: the ground by the boulder is closed to a walker, and a rock put
// down closes the ground round it until it goes. Runes lying free count too: the gap between
// two of them is closed to a walker wider than it while the narrowest class does not see them,
// and it opens while one of them is carried. A fountain that moves to a new place takes its
// footprint with it.

#include "tests/ai/EconomyWorld.h"
#include "tests/world/WorldTestSupport.h"
#include "world/Fountain.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/Rune.h"
#include "world/TerrainGround.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32_t kBoulder = 13;        // radius 70, on open ground north of the lake
constexpr int32_t kWillRune = 101;      // in the rune field south-east of base one
constexpr int32_t kBattleRune = 100;    // 86 from it
constexpr int32_t kRovingFountain = 41; // cycles, and moves to a spawn point when dormant
constexpr int32_t kCrackedRock = 105;   // radius 25, between base one's buildings
constexpr float kWalker = 20.0f;        // the narrowest width class

class SceneryFootprintTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mWorld.Load()) << mLog.GetText(); }

    const std::vector<Footprint>& Footprints() { return mWorld.GetGround().GetFootprints(kWalker); }
    const Footprint* FootprintAt(const Vector3& at) {
        for (const Footprint& footprint : Footprints())
            if (footprint.centre.x == at.x && footprint.centre.y == at.y)
                return &footprint;
        return nullptr;
    }

    WorldLogCapture mLog;
    EconomyWorld mWorld; // the demo with its buildings
};

TEST_F(SceneryFootprintTest, TheBoulderClosesTheGroundRoundItKeptApartFromTheBuildings) {
    const GameThing* boulder = mWorld.GetObjects().Find(kBoulder);
    ASSERT_NE(boulder, nullptr);
    const Vector3 at = boulder->s.mPosition;
    const float radius = boulder->GetCollisionRadius();
    const Footprint* footprint = FootprintAt(at);
    ASSERT_NE(footprint, nullptr) << "the boulder stands in the way";
    EXPECT_TRUE(footprint->apart);
    EXPECT_FALSE(mWorld.GetGround().IsOpenFor(at + Vector3(radius + kWalker, 0, 0), kWalker));
    EXPECT_TRUE(mWorld.GetGround().IsOpenFor(at + Vector3(radius + 100.0f, 0, 0), kWalker));
    int buildings = 0;
    for (const GameThing* object : mWorld.GetObjects().GetAllObjects()) {
        if (!(object->ObjectTypeBits & type_bits::kBuilding))
            continue;
        ++buildings;
        const Footprint* own = FootprintAt(object->s.mPosition);
        ASSERT_NE(own, nullptr) << object->mName.GetText();
        EXPECT_FALSE(own->apart) << "buildings that touch merge";
    }
    EXPECT_GT(buildings, 0);
}

TEST_F(SceneryFootprintTest, ARockPutDownClosesTheGroundUntilItGoes) {
    const GameThing* kind = mWorld.GetObjects().FindTemplate(String("Rock"));
    ASSERT_NE(kind, nullptr);
    const Vector3 at(3000.0f, 1300.0f, 0.0f); // open ground between the bases
    const Vector3 beside = at + Vector3(kind->GetCollisionRadius() + kWalker, 0, 0);
    ASSERT_TRUE(mWorld.GetGround().IsOpenFor(beside, kWalker));
    const size_t before = Footprints().size();
    GameThing* rock = SpawnObjectForArmy(0, kind, &at, false);
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(Footprints().size(), before + 1);
    EXPECT_FALSE(mWorld.GetGround().IsOpenFor(beside, kWalker));
    mWorld.GetObjects().MarkForRemoval(rock);
    mWorld.Run(0.2f);
    EXPECT_EQ(Footprints().size(), before);
    EXPECT_TRUE(mWorld.GetGround().IsOpenFor(beside, kWalker));
}

TEST_F(SceneryFootprintTest, TwoRunesCloseTheGapBetweenThemToAWideWalkerWhileTheyLieFree) {
    auto* will = dynamic_cast<Rune*>(mWorld.GetObjects().Find(kWillRune));
    const GameThing* battle = mWorld.GetObjects().Find(kBattleRune);
    GameThing* carrier = nullptr;
    for (GameThing* object : mWorld.GetObjects().GetAllObjects())
        if ((object->ObjectTypeBits & type_bits::kCreature) && object->s.mId > 0 && !carrier)
            carrier = object;
    ASSERT_TRUE(will && battle && carrier);
    constexpr float kWide = 40.0f; // its body is wider than the gap between the runes
    const Vector3 gap = (will->s.mPosition + battle->s.mPosition) * 0.5f;
    const float between = DemoWorld::FlatDistance(will->s.mPosition, battle->s.mPosition) -
                          will->GetCollisionRadius() - battle->GetCollisionRadius();
    ASSERT_LT(between, 2.0f * kWide);
    ASSERT_GT(between, 2.0f * kWalker);
    EXPECT_FALSE(mWorld.GetGround().IsOpenFor(gap, kWide));
    EXPECT_TRUE(mWorld.GetGround().IsOpenFor(gap, kWalker));
    EXPECT_EQ(FootprintAt(will->s.mPosition), nullptr) << "narrow walkers pass beside runes";
    // Touching the will rune on its far side from the other.
    Vector3 away = will->s.mPosition - battle->s.mPosition;
    away.z = 0.0f;
    const Vector3 beside =
        will->s.mPosition + away * ((will->GetCollisionRadius() + kWide) / away.Length());
    EXPECT_FALSE(mWorld.GetGround().IsOpenFor(beside, kWide));
    will->SetCarrier(carrier);
    EXPECT_TRUE(mWorld.GetGround().IsOpenFor(beside, kWide)) << "a carried rune is no footprint";
    will->SetCarrier(nullptr);
    EXPECT_FALSE(mWorld.GetGround().IsOpenFor(beside, kWide)) << "nor is one dropped";
}

TEST_F(SceneryFootprintTest, AFountainThatMovesTakesItsFootprintToItsNewPlace) {
    auto* fountain = dynamic_cast<Fountain*>(mWorld.GetObjects().Find(kRovingFountain));
    ASSERT_NE(fountain, nullptr);
    ASSERT_TRUE(fountain->mFountainFlags & Fountain::kMoves);
    const Vector3 was = fountain->s.mPosition;
    ASSERT_FALSE(mWorld.GetGround().IsOpenFor(was, kWalker));
    const Footprint* old = FootprintAt(was);
    ASSERT_NE(old, nullptr);
    const float reach = old->radius;
    // Its collapse ends at its next tick, and the dormant fountain moves. Only its tick runs:
    // in a running world anything else that comes or goes would bring the footprints up to
    // date as well.
    fountain->SetState(Fountain::Collapsing);
    fountain->mTimer = 0.0f;
    float tick = DemoWorld::kFrameSeconds;
    fountain->HandleMessage(MsgTick, reinterpret_cast<intptr_t>(&tick), 0);
    ASSERT_EQ(fountain->mState, Fountain::Dormant);
    const Vector3 is = fountain->s.mPosition;
    ASSERT_GT(DemoWorld::FlatDistance(was, is), 2.0f * reach) << "clear of where it stood";
    EXPECT_FALSE(mWorld.GetGround().IsOpenFor(is, kWalker)) << "a walk would end in it";
    EXPECT_NE(FootprintAt(is), nullptr);
    EXPECT_TRUE(mWorld.GetGround().IsOpenFor(was, kWalker));
    EXPECT_EQ(FootprintAt(was), nullptr);
}

TEST_F(SceneryFootprintTest, ABodyANarrowWalkersRoutesPassIsNoRoomToStand) {
    const struct {
        const char* what;
        int32_t object;
        float off; // east of its centre
        bool open, room;
    } cases[] = {
        {"the middle of a rock between buildings", kCrackedRock, 0.0f, true, false},
        {"that rock's rim", kCrackedRock, 40.0f, true, false},
        {"just clear of that rock", kCrackedRock, 47.0f, true, true},
        {"on a rune", kWillRune, 10.0f, true, false},
        {"just clear of the rune", kWillRune, 28.0f, true, true},
        {"on the boulder", kBoulder, 0.0f, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const GameThing* object = mWorld.GetObjects().Find(c.object);
        ASSERT_NE(object, nullptr);
        const Vector3 at = object->s.mPosition + Vector3(c.off, 0, 0);
        EXPECT_EQ(mWorld.GetGround().IsOpenFor(at, kWalker), c.open);
        EXPECT_EQ(mWorld.GetGround().IsRoomToStand(at, kWalker), c.room);
    }
}

} // namespace
