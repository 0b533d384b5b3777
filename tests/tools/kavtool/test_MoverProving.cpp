// The movers' proving ground as the build makes it ("game/Tests/MoverProving.kav"), run
// headless over mkdemo's terrain with the collision pass: crates dropped from a height fall,
// land hurt, slide against a rock and each other and come to rest; rovers ordered across the
// map arrive.

#include "terrain/TerrainEngine.h"
#include "tests/world/WorldTestSupport.h"
#include "world/Actor.h"
#include "world/ObjectTypeBits.h"
#include "world/ScenarioFile.h"
#include "world/TerrainGround.h"

#include <cmath>

namespace {

constexpr float kFrameSeconds = 1.0f / 30.0f;

class MoverProvingTest : public WorldFixture {
protected:
    MoverProvingTest() {
        mContext.scenarioFolder = "game/Tests/";
        mContext.terrainFolder = "game/Terrain/";
    }
    ~MoverProvingTest() override { SetWorldGround(nullptr); }

    bool Read() {
        if (!ReadScenarioFile("MoverProving.kav", &mObjects, mTerrain, &mScript, true, true,
                              mContext))
            return false;
        mGround.SetEngine(mTerrain.get());
        SetWorldGround(&mGround);
        // As a game is made: every object sets itself on the ground.
        mObjects.SendToAll(MsgInitVisualsAfterLoad, 0, 0);
        mObjects.GetCollisionDetector().Rebuild();
        return true;
    }

    template <typename T>
    T& Get(int32_t id) {
        GameThing* object = mObjects.Find(id);
        EXPECT_NE(object, nullptr) << id;
        return dynamic_cast<T&>(*object);
    }

    // Game seconds of world frames as the host runs them: every object ticks, the collision
    // pass, the database's own step and the detector's rebuild.
    void Run(float seconds) {
        CollisionDetector& collisions = mObjects.GetCollisionDetector();
        for (float t = 0.0f; t < seconds; t += kFrameSeconds) {
            float dt = kFrameSeconds;
            mObjects.SendToAll(MsgTick, reinterpret_cast<intptr_t>(&dt), 0);
            collisions.Update();
            mObjects.Update(dt);
            collisions.Rebuild();
        }
    }

    static float FlatDistance(const GameThing& a, const GameThing& b) {
        return std::hypot(a.s.mPosition.x - b.s.mPosition.x, a.s.mPosition.y - b.s.mPosition.y);
    }

    float Ground(const GameThing& object) const {
        return mTerrain->GetHeight(object.s.mPosition.x, object.s.mPosition.y);
    }

    std::unique_ptr<TerrainEngine> mTerrain;
    std::unique_ptr<ScenarioScriptSection> mScript;
    ScenarioReadContext mContext;
    TerrainGround mGround;
    WorldLogCapture mLog;
};

TEST_F(MoverProvingTest, DroppedCratesFallLandHurtAndComeToRest) {
    ASSERT_TRUE(Read()) << mLog.GetText();
    const int32_t crates[] = {1, 2, 3, 4};
    for (int32_t id : crates) {
        Mover& crate = Get<Mover>(id);
        EXPECT_EQ(crate.GetMass(), 4.0f);
        EXPECT_EQ(crate.vs.mCurHitPoints, 1000);
        crate.SetPosition(
            Vector3(crate.s.mPosition.x, crate.s.mPosition.y, Ground(crate) + 100.0f));
        crate.BeginFreeFall();
    }
    Run(1.0f);
    for (int32_t id : crates) {
        const Mover& crate = Get<Mover>(id);
        EXPECT_TRUE(crate.IsFalling()) << id; // 100 units take about 3.2 s
        EXPECT_LT(crate.GetVelocity()->z, -15.0f) << id;
    }
    Run(9.0f);
    for (int32_t id : crates) {
        const Mover& crate = Get<Mover>(id);
        EXPECT_FALSE(crate.IsFalling()) << id;
        EXPECT_LT(crate.GetVelocity()->Length(), 0.01f) << id;
        EXPECT_NEAR(crate.s.mPosition.z, Ground(crate), 0.01f) << id;
        // About 250 points of a 100-unit drop, less what the armour stops.
        EXPECT_LT(crate.vs.mCurHitPoints, 800) << id;
        EXPECT_GT(crate.vs.mCurHitPoints, 700) << id;
        EXPECT_EQ(crate.vs.mPlacement & (VObject::kFollowTerrain | VObject::kOrientToTerrain),
                  VObject::kFollowTerrain | VObject::kOrientToTerrain)
            << id;
    }
}

TEST_F(MoverProvingTest, CratesSlideAgainstARockAndEachOtherAndComeToRest) {
    ASSERT_TRUE(Read()) << mLog.GetText();
    Mover& slider = Get<Mover>(5);
    const GameThing& rock = *mObjects.Find(20);
    const float startGap = FlatDistance(slider, rock);
    slider.SetVelocity(Vector3(150.0f, 0.0f, 0.0f)); // would slide about 110 units unhindered
    for (int32_t id : {6, 7}) {
        Mover& crate = Get<Mover>(id);
        crate.SetPosition(Vector3(crate.s.mPosition.x, crate.s.mPosition.y, Ground(crate) + 50.0f));
        crate.BeginFreeFall();
    }
    Run(1.0f);
    EXPECT_GT(slider.s.mPosition.x, 1740.0f); // it reached the rock
    Run(7.0f);
    ASSERT_EQ(mObjects.Find(20), &rock);
    // Held off where its sphere (12) meets the rock's (40) between their centres, outside the
    // rock's circle, and at rest.
    EXPECT_LT(FlatDistance(slider, rock), startGap);
    EXPECT_GT(FlatDistance(slider, rock), 40.0f);
    EXPECT_GT(Distance(slider.mWorldCollisionCenter, rock.mWorldCollisionCenter), 52.0f - 1.0f);
    EXPECT_LT(slider.GetVelocity()->Length(), 0.01f);
    const Mover &a = Get<Mover>(6), &b = Get<Mover>(7);
    EXPECT_GT(FlatDistance(a, b), 24.0f - 0.5f); // pushed apart after landing 9 units apart
    for (const Mover* crate : {&a, &b}) {
        EXPECT_FALSE(crate->IsFalling()) << crate->s.mId;
        EXPECT_LT(crate->GetVelocity()->Length(), 0.01f) << crate->s.mId;
        EXPECT_NEAR(crate->s.mPosition.z, Ground(*crate), 0.01f) << crate->s.mId;
    }
}

TEST_F(MoverProvingTest, RoversOrderedAcrossTheMapArrive) {
    ASSERT_TRUE(Read()) << mLog.GetText();
    const struct {
        int32_t id;
        Vector3 target;
    } orders[] = {{10, {4800.0f, 1300.0f, 0.0f}}, {11, {1300.0f, 4800.0f, 0.0f}}};
    for (const auto& order : orders)
        Get<Actor>(order.id).DriveTo(order.target, true);
    Run(60.0f);
    for (const auto& order : orders) {
        const Actor& rover = Get<Actor>(order.id);
        EXPECT_FALSE(rover.mDriveToActive) << order.id;
        const float dx = rover.s.mPosition.x - order.target.x;
        const float dy = rover.s.mPosition.y - order.target.y;
        EXPECT_LT(dx * dx + dy * dy, 4.0f) << order.id;
        EXPECT_NEAR(rover.s.mPosition.z, Ground(rover), 0.01f) << order.id;
        EXPECT_EQ(rover.GetCurSpeed(), 0.0f) << order.id;
    }
}

} // namespace
