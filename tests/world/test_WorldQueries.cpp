// The database's picking, ray, placement and spawn-point queries.
#include "foundation/Random.h"
#include "tests/world/CollisionTestSupport.h"
#include "world/KeyPoint.h"

#include <cmath>

namespace {

using namespace shape;

class WorldQueriesTest : public CollisionFixture {
protected:
    // The box reaches 1 above its centre, which the sight line test below relies on.
    Body* AddVisibleBox(int32_t id, const Vector3& at) {
        Body* body = AddBody(id, B, at, 2);
        body->Cube(1);
        return body;
    }
    // The name is set before the template is added. Templates are addressed by index, so the first
    // one added in a test is number 0.
    template <typename T>
    T* AddTemplateNamed(T* object, const char* name) {
        object->mName = name;
        mObjects.AddTemplate(object);
        return object;
    }
    // Owner 0 stands for a point that belongs to no player, and a taken point is passed over by
    // the search.
    SpawnPoint* AddSpawnPoint(int32_t id, int32_t owner, bool taken = false) {
        auto* point = new SpawnPoint;
        point->mName = "SpawnPoint";
        point->s.mId = id;
        point->s.mPlayerId = owner;
        point->mTaken = taken ? 1 : 0;
        EXPECT_TRUE(mObjects.AddObject(point));
        return point;
    }
    // Templates for the spawn-point search: the fountain that must fit, and the spawn point.
    void AddSpawnTemplates(float fountainRadius) {
        auto* fountain = AddTemplateNamed(new Body, "GreenFountain");
        fountain->Shape(C, Vector3::Zero(), fountainRadius, 10);
        AddTemplateNamed(new SpawnPoint, "SpawnPoint");
    }
};

TEST_F(WorldQueriesTest, PickTakesTheNearestSeenObjectAheadOfTheRay) {
    AddVisibleBox(1, {30, 0, 0});
    AddVisibleBox(2, {20, 0, 0});
    AddVisibleBox(3, {-10, 0, 0}); // behind
    Body* cloaked = AddVisibleBox(4, {10, 0, 0});
    // The cloaked box is the nearest of all at 10, but hides only because another player owns it.
    cloaked->s.mPlayerId = 2;
    cloaked->SetCloakTime(1.0f);
    const Vector3 origin(0, 0, 0), along(1, 0, 0);
    VObject* picked = mObjects.PickObject(origin, along, nullptr);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->s.mId, 2);
    // Passing the last pick leaves it out, so the next one along the ray comes up: 1 at 30 after 2
    // at 20.
    EXPECT_EQ(mObjects.PickObject(origin, along, picked)->s.mId, 1);
    EXPECT_EQ(mObjects.PickObject(origin, Vector3(0, 1, 0), nullptr), nullptr);
}

TEST_F(WorldQueriesTest, PickFindsNothingTheGroundHidesFromTheViewpoint) {
    Body* box = AddVisibleBox(1, {20, 0, 0});
    Body viewpoint;
    viewpoint.SetPosition({0, 0, 50});
    // With a viewpoint set, a hit by the ray must also be in sight from there. The object is
    // local, so it has to outlive the picks below.
    mGame.mViewpoint = &viewpoint;
    EXPECT_EQ(mObjects.PickObject({0, 0, 0}, {1, 0, 0}, nullptr), box);
    // Stops the test here if no sight line was asked for, as reading the last entry of an empty
    // list is undefined.
    ASSERT_FALSE(mGround.mSightLines.empty());
    EXPECT_EQ(mGround.mSightLines.back().second, Vector3(20, 0, 1)); // the top of its box
    mGround.mBlocked = true;
    EXPECT_EQ(mObjects.PickObject({0, 0, 0}, {1, 0, 0}, nullptr), nullptr);
}

// The result is the id of the object hit, or 0 for the ground or nothing. The shot at 10 and the
// Spectre at 15 are nearer than object 2 but are passed through.
TEST_F(WorldQueriesTest, RayCastStopsAtTheNearestObjectOrTheGround) {
    AddBody(1, S, {50, 0, 0}, 5);
    AddBody(2, S, {30, 0, 0}, 5);
    AddBody(3, S | collision_bits::kShot, {10, 0, 0}, 5);
    Body* viewpoint = AddBody(4, S, {15, 0, 0}, 5);
    viewpoint->ObjectTypeBits |= type_bits::kSpectre;
    AddBody(5, S, {200, 0, 0}, 5); // beyond the length
    const Vector3 start(0, 0, 0), along(1, 0, 0);
    Vector3 hit;
    EXPECT_EQ(mObjects.RayCast(start, along, 0, hit, 100), 2);
    // The point reported is the centre of the object, not the place where the ray enters it.
    EXPECT_EQ(hit, Vector3(30, 0, 0));
    // The third argument is the id to leave out, so the ray goes on to object 1 at 50.
    EXPECT_EQ(mObjects.RayCast(start, along, 2, hit, 100), 1);
    mGround.mBlocked = true;
    // The ground stops the ray at 25, before the object at 30, so the id is 0 and the hit is the
    // ground's point.
    mGround.mBlockPoint = Vector3(25, 0, 0);
    EXPECT_EQ(mObjects.RayCast(start, along, 0, hit, 100), 0);
    EXPECT_EQ(hit, Vector3(25, 0, 0));
    // Nothing in range: the full length, whatever the ground.
    EXPECT_EQ(mObjects.RayCast(start, Vector3(0, 1, 0), 0, hit, 100), 0);
    EXPECT_EQ(hit, Vector3(0, 100, 0));
}

TEST_F(WorldQueriesTest, PlacementNeedsDryGroundAndNoSceneryInTheWay) {
    auto* hut = AddTemplateNamed(new Body, "Hut");
    hut->Shape(C, Vector3::Zero(), 20, 10);
    Body* rock = AddBody(1, C, {100, 100, 0}, 10, 10);
    rock->ObjectTypeBits |= type_bits::kScenery;
    AddBody(2, S, {300, 100, 0}, 50); // not scenery: no obstacle
    // The hut's radius of 20 and the rock's 10 need 30 between the centres: at x = 125 they are 25
    // apart and collide, at 131 they are 31 apart and fit. The water level of -1e30 keeps the
    // ground dry.
    struct Case {
        int32_t templateIndex;
        Vector3 at;
        float water;
        bool fits;
    } cases[] = {
        {0, {500, 500, 0}, -1e30f, true},
        {1, {500, 500, 0}, -1e30f, false}, // no such template
        {-1, {500, 500, 0}, -1e30f, false},
        {0, {500, 500, 0}, 1.0f, false},   // the ground lies under water
        {0, {125, 100, 0}, -1e30f, false}, // the rock's cylinder
        {0, {131, 100, 0}, -1e30f, true},
        {0, {300, 100, 0}, -1e30f, true},
    };
    for (const Case& c : cases) {
        mGround.mWater = c.water;
        EXPECT_EQ(mObjects.CanPlaceTemplateAt(c.templateIndex, c.at), c.fits)
            << c.templateIndex << " " << c.at;
    }
}

TEST_F(WorldQueriesTest, FindSpawnPointTakesAFreeOneOfThePlayerFirst) {
    AddSpawnPoint(1, 2, true);
    AddSpawnPoint(2, 2);
    AddSpawnPoint(3, 0);
    AddSpawnPoint(4, 3);
    // Player 2 gets its own free point 2, as 1 is taken. Player 1 has none and falls back on the
    // unowned 3. Player -1 accepts any free point, so three ids are right.
    struct Case {
        int32_t player;
        std::set<int32_t> ids;
    } cases[] = {{2, {2}}, {1, {3}}, {-1, {2, 3, 4}}};
    for (const Case& c : cases) {
        int32_t id = 0;
        ASSERT_TRUE(mObjects.FindSpawnPoint(id, c.player)) << c.player;
        EXPECT_TRUE(c.ids.count(id)) << c.player << " got " << id;
    }
}

TEST_F(WorldQueriesTest, WithoutFreeSpawnPointsANewOneIsPlacedNearTheViewpoint) {
    AddSpawnTemplates(10);
    Body* viewpoint = AddBody(1, 0, {1000, 1000, 0}, 1);
    // The Spectre bit and the owner together make this body the viewpoint of player 2.
    viewpoint->ObjectTypeBits |= type_bits::kSpectre;
    viewpoint->s.mPlayerId = 2;
    // The place is drawn at random, and a fixed seed makes each run the same.
    Random::Seed(7);
    int32_t id = 0;
    ASSERT_TRUE(mObjects.FindSpawnPoint(id, 2));
    const GameThing* spawned = mObjects.Find(id);
    ASSERT_NE(spawned, nullptr);
    EXPECT_NE(dynamic_cast<const SpawnPoint*>(spawned), nullptr);
    EXPECT_EQ(spawned->s.mPlayerId, 2);
    const float distance = std::hypot(spawned->s.mPosition.x - 1000, spawned->s.mPosition.y - 1000);
    // The new point lies in a ring from 20 to 520 around the viewpoint, with a little room for
    // rounding.
    EXPECT_GE(distance, 20.0f - 1e-3f);
    EXPECT_LE(distance, 520.0f + 1e-3f);
    // No player without a viewpoint gets one.
    EXPECT_FALSE(mObjects.FindSpawnPoint(id, 3));
}

TEST_F(WorldQueriesTest, WhenNothingFitsTheNewSpawnPointStandsOnTheViewpoint) {
    AddTemplateNamed(new SpawnPoint, "SpawnPoint"); // no fountain template: nothing fits
    Body* viewpoint = AddBody(1, 0, {700, 800, 0}, 1);
    viewpoint->ObjectTypeBits |= type_bits::kSpectre;
    viewpoint->s.mPlayerId = 4;
    int32_t id = 0;
    ASSERT_TRUE(mObjects.FindSpawnPoint(id, 4));
    EXPECT_EQ(mObjects.Find(id)->s.mPosition, Vector3(700, 800, 0));
}

TEST_F(WorldQueriesTest, SpawnPointsAreTriedAroundHivesAndClearOfScenery) {
    AddSpawnTemplates(10);
    Body* hive = AddBody(1, C, {3000, 3000, 0}, 40, 10);
    // The scenery bit makes the hive an obstacle to the fountain template as well as the centre of
    // the search.
    hive->ObjectTypeBits |= type_bits::kHiveBld | type_bits::kScenery;
    hive->s.mPlayerId = 3;
    Random::Seed(11);
    // Repeated because each place is random. The hive's radius of 40 and the fountain's 10 keep
    // the centres at least 50 apart, and the start of 40 plus the range of 500 gives the limit of
    // 540.
    for (int i = 0; i < 20; ++i) {
        int32_t id = 0;
        ASSERT_TRUE(mObjects.TrySpawnPointNear(id, 0, 3, hive->s.mPosition, 40, 500, 20));
        const Vector3 at = mObjects.Find(id)->s.mPosition;
        const float distance = std::hypot(at.x - 3000, at.y - 3000);
        EXPECT_GE(distance, 50.0f) << at; // the fountain's circle stays off the hive's
        EXPECT_LE(distance, 540.0f + 1e-3f) << at;
    }
    int32_t id = 0;
    // Between 0 and 10 from the centre each place is closer than the 50 needed, so no point is
    // made.
    EXPECT_FALSE(mObjects.TrySpawnPointNear(id, 0, 3, hive->s.mPosition, 0, 10, 20));
}

} // namespace
