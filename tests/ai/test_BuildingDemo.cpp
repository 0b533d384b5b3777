// The demo's buildings on the scenario the build makes ("game/Scenarios/Vorlanx.kav"): read by
// the game's reader, hosted, and run frame by frame.

#include "ai/BuildingAI.h"
#include "ai/SlaveCreatureAI.h"
#include "server/ScenarioScript.h"
#include "server/ServerFront.h"
#include "terrain/TerrainEngine.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/world/VisibleTestSupport.h"
#include "units/AnimaPlant.h"
#include "units/Creature.h"
#include "units/GunTower.h"
#include "units/HiveBld.h"
#include "world/ObjectFactory.h"
#include "world/ScenarioFile.h"
#include "world/WorldSound.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Reads a real scenario from disk into the fixture's object database, puts a RealServer on top of
// it and checks the buildings by the ids the script gives them. Host comes first in each test,
// because mHost is null until it has run; after that, Run pushes the server forward in fixed
// steps. The hooks for controllers, class makers, world game and script reader are global, so the
// constructor installs them before anything is read and the destructor takes them back out.
class BuildingDemoTest : public WorldFixture {
protected:
    BuildingDemoTest() : mEnvironment(mLog) {
        RegisterControllers();
        RegisterBuildings();
        ScenarioScript::InstallAsReader();
        // Both folders are relative, so the tests find their data only when the working directory
        // is the one that holds "game".
        mContext.scenarioFolder = "game/Scenarios/";
        mContext.terrainFolder = "game/Terrain/";
        mGame.mObjects = &mObjects;
        SetWorldGame(&mGame);
    }
    // The server goes first: it was built on pointers to mObjects and mEnvironment, which are
    // destroyed only after this body. The hooks are then cleared so that no later test reaches a
    // fixture that is gone.
    ~BuildingDemoTest() override {
        ShutdownServer();
        InstallScenarioScriptFactory(nullptr);
        SetServerFront(&mServer);
        SetWorldGame(nullptr);
        SetControllerMaker(nullptr);
        // This list is kept by hand. A maker that is registered but not named here stays
        // registered for the tests that follow.
        for (const char* name : {"Building", "HiveBld", "AnimaPlant", "StorageBldg", "Fence",
                                 "RadarBuilding", "GunTower", "Mine"})
            SetClassMaker(name, nullptr);
    }

    // Reads the demo and hosts it for army 1 against army 2.
    void Host() {
        // A failed ASSERT returns from Host alone, not from the test that called it, which is why
        // callers wrap Host in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(
            ReadScenarioFile("Vorlanx.kav", &mObjects, mTerrain, &mScript, true, true, mContext), 1)
            << mLog.size();
        mEnvironment.mArmies = 2;
        auto server = std::make_unique<RealServer>(&mObjects, &mEnvironment);
        mHost = server.get();
        InstallServer(std::move(server));
        ASSERT_TRUE(mHost->Start());
        ASSERT_TRUE(mHost->AddPlayer(1, -1, "me"));
    }
    // Each update gets a whole step, so the simulated time can run past the request by up to one
    // step: 10 s at 1/30 is about 300 updates.
    void Run(float seconds, float step = 1.0f / 30.0f) {
        for (float t = 0.0f; t < seconds; t += step)
            mHost->Update(step);
    }
    float Anima(int32_t player) {
        float a = 0, b = 0, c = 0;
        GetPlayerAnima(player, &a, &b, &c);
        return a + b + c;
    }

    // Declared ahead of mEnvironment, whose constructor takes it; members are built in the order
    // of their declaration.
    StepLog mLog;
    SpyEnvironment mEnvironment;
    DatabaseWorldGame mGame;
    std::unique_ptr<TerrainEngine> mTerrain;
    std::unique_ptr<ScenarioScriptSection> mScript;
    ScenarioReadContext mContext;
    // Borrowed: InstallServer takes the ownership, so the pointer is good only from Host until
    // ShutdownServer.
    RealServer* mHost = nullptr;
};

TEST_F(BuildingDemoTest, TheDemoBuildingsStandCompleteWithTheirControllers) {
    ASSERT_NO_FATAL_FAILURE(Host());
    auto* hive = dynamic_cast<HiveBld*>(mObjects.Find(35));
    ASSERT_NE(hive, nullptr) << "the script's hive is a hive building";
    EXPECT_EQ(hive->s.mPlayerId, 1);
    EXPECT_GE(hive->GetBuildProgress(), 1.0f);
    EXPECT_EQ(mHost->GetRecord(1)->mHiveId, 35);
    EXPECT_EQ(mHost->GetRecord(2)->mHiveId, 36);
    for (int32_t id = 120; id <= 128; ++id) {
        auto* building = dynamic_cast<Building*>(mObjects.Find(id));
        ASSERT_NE(building, nullptr) << id;
        EXPECT_NE(building->GetController(), nullptr) << id;
    }
    float a = 0, b = 0, c = 0;
    GetPlayerAnimaCapacity(1, &a, &b, &c);
    // The sum is 550. It is a lower bound, so another building that holds anima does not break the
    // check.
    EXPECT_GE(a, 300.0f + 50.0f + 200.0f) << "the hive, the plant and the store hold anima";
}

TEST_F(BuildingDemoTest, ArmyOnesPlantEarnsAnimaAtItsRate) {
    ASSERT_NO_FATAL_FAILURE(Host());
    Run(10.0f);
    auto* plant = dynamic_cast<AnimaPlant*>(mObjects.Find(120));
    ASSERT_NE(plant, nullptr);
    EXPECT_EQ(plant->mFountainId, 39);
    // Fountain 39 gives blue; army 1's other plant draws green.
    float green = 0, blue = 0, red = 0;
    GetPlayerAnima(1, &green, &blue, &red);
    // The tolerance of 6 is a little over one second of output, so 44 to 56 passes.
    EXPECT_NEAR(blue, 50.0f, 6.0f) << "5 a second for 10 s";
}

TEST_F(BuildingDemoTest, EveryBuildingWalksOnItsOwnModelAndNamesSoundsThatExist) {
    FakeSound names; // remembers the name of every sound registered
    // The fake goes in before Host, so that the sounds registered while the scenario is read reach
    // it.
    SetWorldSound(&names);
    ASSERT_NO_FATAL_FAILURE(Host());
    std::ifstream list("game/Models/motions.dat");
    // The newline in front lets the search for "\n" plus a set name match the first row too, and
    // ties the name to the start of a row, so that a longer name ending in the same letters does
    // not count. If the list cannot be opened, the text is only that newline and each building
    // fails.
    const std::string motions =
        "\n" + std::string{std::istreambuf_iterator<char>(list), std::istreambuf_iterator<char>()};
    WorldSound& sound = names;
    int buildings = 0;
    // Walks the templates rather than the placed objects, so that each kind of building is looked
    // at once.
    for (int32_t i = 0; i < mObjects.GetTemplateCount(); ++i) {
        auto* building = dynamic_cast<Building*>(mObjects.GetTemplateAt(i));
        if (!building)
            continue;
        ++buildings;
        SCOPED_TRACE(building->mName.GetText());
        EXPECT_EQ(building->s.mRsrcType, 4) << "a skinned model";
        const std::string set = building->mMotionSetName.GetText();
        EXPECT_NE(motions.find("\n" + set + ",Models\\Buildings\\,10,"), std::string::npos)
            << "a construction motion for " << set;
        std::vector<uint16_t> ids(building->mSounds.begin(), building->mSounds.end());
        // A plant keeps its collect sound outside mSounds, so it is added by hand.
        if (auto* plant = dynamic_cast<AnimaPlant*>(building))
            ids.push_back(plant->mCollectSound);
        for (uint16_t id : ids) {
            // Zero means that the slot has no sound. That is allowed here, but the build and death
            // sounds are required below.
            if (!id)
                continue;
            std::string name = sound.GetSoundName(id);
            // Whatever follows a '$' is cut off before the file is looked up, and a name without a
            // dot gets ".wav": "Boom$2" becomes "Boom.wav". Without a '$', find gives npos and
            // substr keeps the whole name.
            name = name.substr(0, name.find('$'));
            if (name.find('.') == std::string::npos)
                name += ".wav";
            EXPECT_TRUE(std::filesystem::exists("game/Sounds/" + name)) << name;
        }
        EXPECT_NE(building->mSounds[Building::kBuildSound], 0);
        EXPECT_NE(building->mSounds[Building::kDeathSound], 0);
    }
    // Also keeps the loop honest: with no templates loaded, none of the checks above would run.
    EXPECT_EQ(buildings, 9) << "three hives, the plant, the store, two halls, the tower, the mine";
    // The objects let their sounds go before the fake does; the templates give theirs back to
    // the game's own service, which without a device ignores them.
    ShutdownServer();
    mObjects.DeleteAllObjects();
    // The fake is a local of this test and dies before the fixture does, so the global pointer has
    // to be cleared here.
    SetWorldSound(nullptr);
}

TEST_F(BuildingDemoTest, TowersTurnAndFireAtUnitsOnTheWesternApproach) {
    ASSERT_NO_FATAL_FAILURE(Host());
    auto* intruder = new Creature;
    intruder->s.mId = 900;
    intruder->s.mPlayerId = 1;
    intruder->s.mCollisionType = collision_bits::kCollidable;
    intruder->s.mCollisionRadius = 10.0f;
    intruder->s.mbTargetable = 1;
    intruder->vs.mTotalHitPoints = intruder->vs.mCurHitPoints = 10000;
    intruder->vs.mResistance.fill(255); // every blow counts in full
    intruder->SetPosition(Vector3(3850.0f, 1480.0f, 0.0f));
    ASSERT_TRUE(mObjects.AddObject(intruder));
    auto* tower = dynamic_cast<GunTower*>(mObjects.Find(125));
    ASSERT_NE(tower, nullptr);
    // Taken before the run, as the last checks compare only against the state at the start: the
    // angle must differ and the hit points must have dropped, by whatever amount.
    const float startAngle = tower->mTurretAngle;
    Run(8.0f);
    EXPECT_NE(tower->mTurretAngle, startAngle) << "the turret turned";
    EXPECT_LT(intruder->vs.mCurHitPoints, 10000) << "and its shots hit";
}

} // namespace
