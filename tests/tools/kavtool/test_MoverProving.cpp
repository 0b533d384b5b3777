// The movers' proving ground as the build makes it ("game/Tests/MoverProving.kav"), run
// headless over mkdemo's terrain: crates dropped from a height fall, land hurt and come to
// rest; rovers ordered across the map arrive.

#include "terrain/TerrainEngine.h"
#include "tests/world/WorldTestSupport.h"
#include "world/Actor.h"
#include "world/ObjectTypeBits.h"
#include "world/ScenarioFile.h"
#include "world/TerrainGround.h"

#include <cmath>

namespace {

// Run uses this both to count its loop and as the time each frame hands to the objects, so
// Run(1.0f) makes about 30 frames.
constexpr float kFrameSeconds = 1.0f / 30.0f;

class MoverProvingTest : public WorldFixture {
protected:
    MoverProvingTest() {
        mContext.scenarioFolder = "game/Tests/";
        mContext.terrainFolder = "game/Terrain/";
    }
    // Read registers the address of mGround as the world's ground. The destructor body runs before
    // the members are destroyed, so the registration is withdrawn while mGround still exists.
    ~MoverProvingTest() override { SetWorldGround(nullptr); }

    // The ground is set only after a successful read, so a test has to assert the result before it
    // uses Ground or Run.
    bool Read() {
        if (!ReadScenarioFile("MoverProving.kav", &mObjects, mTerrain, &mScript, true, true,
                              mContext))
            return false;
        mGround.SetEngine(mTerrain.get());
        SetWorldGround(&mGround);
        return true;
    }

    // An object of another type makes the reference cast throw std::bad_cast, so a test cannot go
    // on with the wrong kind.
    template <typename T>
    T& Get(int32_t id) {
        GameThing* object = mObjects.Find(id);
        EXPECT_NE(object, nullptr) << id;
        return dynamic_cast<T&>(*object);
    }

    // Game seconds of world frames: every object ticks, then the database's own step.
    void Run(float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrameSeconds) {
            // The message argument is an integer, so the frame time travels as the address of this
            // local. It is set afresh each frame, and a value changed by a receiver would not
            // carry over.
            float dt = kFrameSeconds;
            mObjects.SendToAll(MsgTick, reinterpret_cast<intptr_t>(&dt), 0);
            mObjects.Update(dt);
        }
    }

    // Only x and y pick the spot, so the result is the same for an object high in the air as for
    // one at rest.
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
        crate.SetPosition(crate.s.mPosition + Vector3(0.0f, 0.0f, Ground(crate) + 100.0f));
        crate.BeginFreeFall();
    }
    Run(1.0f);
    for (int32_t id : crates) {
        const Mover& crate = Get<Mover>(id);
        EXPECT_TRUE(crate.IsFalling()) << id; // 100 units take about 3.2 s
        // Covering 100 units in about 3.2 s means gaining some 19.5 units per second each second,
        // so after one second the fall is well past the limit of 15.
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
        // A full loss of 250 leaves 750, and armour moves that up. Damage counted twice would
        // leave about 500 and fail here.
        EXPECT_GT(crate.vs.mCurHitPoints, 700) << id;
        // Both placement bits must be set after the landing; the mask leaves the other bits out of
        // the comparison.
        EXPECT_EQ(crate.vs.mPlacement & (VObject::kFollowTerrain | VObject::kOrientToTerrain),
                  VObject::kFollowTerrain | VObject::kOrientToTerrain)
            << id;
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
        // The limit is a squared distance, so a rover may stop up to 2 units from its target.
        // Height is left out because the targets carry z = 0, and is checked against the terrain
        // instead.
        EXPECT_LT(dx * dx + dy * dy, 4.0f) << order.id;
        EXPECT_NEAR(rover.s.mPosition.z, Ground(rover), 0.01f) << order.id;
        EXPECT_EQ(rover.GetCurSpeed(), 0.0f) << order.id;
    }
}

} // namespace
