// Console commands for game objects, players and the diagnostic dumps, and a whole script.
#include "app/console/ConsoleObjectState.h"
#include "tests/app/ConsoleFixture.h"
#include "world/GameThing.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr uint32_t kActor = 0x2, kBuilding = 0x8, kCreature = 0x1000, kFountain = 0x8000,
                   kFoliage = 0x2000000, kVObject = 0x40000000;

TEST_F(ConsoleTest, SpawnMakesTheClassForTheArmyAtThePointer) {
    EXPECT_FALSE(ExecuteConsoleCommand("Spawn Grunt 2")); // nothing under the pointer
    PointAtGround(Vector3(4, 5, 6));
    EXPECT_TRUE(ExecuteConsoleCommand("Spawn Grunt 2"));
    EXPECT_TRUE(ExecuteConsoleCommand("Boom"));
    const auto& spawned = GetServerOrdersRecord().spawned;
    ASSERT_EQ(spawned.size(), 2u);
    EXPECT_EQ(spawned[0].className, "Grunt");
    EXPECT_EQ(spawned[0].army, 2);
    EXPECT_EQ(spawned[0].point, Vector3(4, 5, 6));
    EXPECT_EQ(spawned[1].className, "Explosion1");
    EXPECT_EQ(spawned[1].army, 0);
    GetServerOrdersRecord().refuseSpawns = true;
    EXPECT_FALSE(ExecuteConsoleCommand("Pemmick"));
}

TEST_F(ConsoleTest, KillRemovesEverySelectedObjectAndNothingWithoutASelection) {
    EXPECT_TRUE(ExecuteConsoleCommand("Kill"));
    EXPECT_TRUE(GetServerOrdersRecord().removed.empty());
    AddSelected(5, kActor);
    AddSelected(6, kActor);
    mInterface.mSelection.push_back(99); // gone already
    EXPECT_TRUE(ExecuteConsoleCommand("Kill"));
    EXPECT_EQ(GetServerOrdersRecord().removed, (std::vector<int32_t>{5, 6}));
}

TEST_F(ConsoleTest, DriveOrdersNeedASelectedActor) {
    AddSelected(5, kFountain | kVObject);
    PointAtGround(Vector3(10, 0, 0));
    EXPECT_FALSE(ExecuteConsoleCommand("DriveTo"));
    mInterface.mSelection.clear();
    StandinObject& actor = AddSelected(6, kActor | kVObject, Vector3(4, 3, 0));
    EXPECT_TRUE(ExecuteConsoleCommand("DriveThru"));
    EXPECT_EQ(actor.lastOrder, 2);
    EXPECT_EQ(actor.driveFacing, Vector3(6, -3, 0));
    EXPECT_TRUE(ExecuteConsoleCommand("LookAt"));
    EXPECT_EQ(actor.lastOrder, 3);
    EXPECT_TRUE(ExecuteConsoleCommand("DriveTo"));
    EXPECT_EQ(actor.lastOrder, 1);
    EXPECT_EQ(actor.driveTarget, Vector3(10, 0, 0));
}

TEST_F(ConsoleTest, NameCutsToFifteenCharactersOnEverySelectedVObject) {
    AddSelected(1, kVObject);
    AddSelected(2, kActor); // not a VObject
    AddSelected(3, kVObject | kCreature);
    EXPECT_TRUE(ExecuteConsoleCommand("Name ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(mObjects.mObjects[0].displayName, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(mObjects.mObjects[1].displayName, "");
    EXPECT_EQ(mObjects.mObjects[2].displayName, "ABCDEFGHIJKLMNO");
}

TEST_F(ConsoleTest, TuningNeedsTheRightClassOfObject) {
    StandinObject& vobject = AddSelected(1, kVObject);
    EXPECT_TRUE(ExecuteConsoleCommand("ArmorOfGod 12.5"));
    EXPECT_TRUE(ExecuteConsoleCommand("Spooky 3"));
    EXPECT_FALSE(ExecuteConsoleCommand("DoSpecial 4")); // not a creature
    EXPECT_EQ(vobject.invulnerableTime, 12.5f);
    EXPECT_EQ(vobject.spookyTime, 3.0f);
    EXPECT_EQ(vobject.special, -1.0f);
    EXPECT_FALSE(ExecuteConsoleCommand("SuckerCount 2")); // not a fountain
}

TEST_F(ConsoleTest, SuckerCountTellsTheDrawersOfATeam) {
    AddSelected(1, kFountain).drawerPlayers = {2, 3, 2};
    EXPECT_TRUE(ExecuteConsoleCommand("SuckerCount 2"));
    EXPECT_EQ(GetServerOrdersRecord().chatTexts,
              (std::vector<std::string>{"this fountain has 2 for team 2"}));
}

TEST_F(ConsoleTest, SetAllianceOnlyOnTheHostOfANetworkGame) {
    EXPECT_FALSE(ExecuteConsoleCommand("SetAlliance 1 2 0"));
    gApplication.mSetup.gameKind = 1;
    gApplication.mSetup.host = 1;
    SetNetworked(true);
    for (const char* line :
         {"SetAlliance 1 5 0", "SetAlliance 0 2 0", "SetAlliance 1 2 4", "SetAlliance 1 2 -1"})
        EXPECT_FALSE(ExecuteConsoleCommand(line)) << line;
    EXPECT_TRUE(GetServerOrdersRecord().alliances.empty());
    EXPECT_TRUE(ExecuteConsoleCommand("SetAlliance 1 2 2"));
    EXPECT_TRUE(ExecuteConsoleCommand("SetAlliance 3 4 3"));
    EXPECT_EQ(GetServerOrdersRecord().alliances, (std::vector<uint32_t>{1, 2, 6, 3, 4, 14}));
    EXPECT_EQ(GetServerOrdersRecord().chatTexts.size(), 2u);
}

TEST_F(ConsoleTest, PlayersAndStatsCommands) {
    EXPECT_TRUE(ExecuteConsoleCommand("DumpStats"));
    EXPECT_TRUE(ExecuteConsoleCommand("DumpStats 3"));
    EXPECT_EQ(GetServerOrdersRecord().statsDumped, (std::vector<int32_t>{1, 3}));
    EXPECT_TRUE(ExecuteConsoleCommand("BioPower 2.9"));
    EXPECT_EQ(gPlayerFactor, 2.0f);
    gPlayerFactor = 1.1f;
    AddSelected(8, kVObject);
    EXPECT_TRUE(ExecuteConsoleCommand("ChangeOwnership 3"));
    EXPECT_EQ(GetServerOrdersRecord().lastOwnerChangeId, 8);
    EXPECT_EQ(GetServerOrdersRecord().lastOwner, 3);
    EXPECT_TRUE(ExecuteConsoleCommand("PlayAnimation 4"));
    EXPECT_EQ(GetServerOrdersRecord().lastMessage, 100);
    EXPECT_EQ(GetServerOrdersRecord().lastMessageArg, 4);
    const uint8_t gore = gExtraGore;
    EXPECT_TRUE(ExecuteConsoleCommand("MoreSplurt"));
    EXPECT_EQ(mSettings->ExtraGore, gore ? 0 : 1);
    gExtraGore = gore;
}

// A session at the console, line by line, with the log it leaves.
TEST_F(ConsoleTest, AScriptOfCommandsLeavesTheseLogLines) {
    float distances[kDeadReckonLevels], turns[kDeadReckonLevels];
    std::copy(std::begin(gDeadReckonDistance), std::end(gDeadReckonDistance), distances);
    std::copy(std::begin(gDeadReckonTurn), std::end(gDeadReckonTurn), turns);
    mSettings->HorizonCullOn = 1;
    mCamera->mAspect = 1.0f;
    mCamera->mFieldOfView = 3.14159265f / 2;
    AddSelected(1, kActor | kVObject, Vector3(0, 0, 0));
    mObjects.mObjects.push_back({});
    mObjects.mObjects.back().id = 2;
    mObjects.mObjects.back().classBits = kCreature;
    mObjects.mObjects.back().position = Vector3(3, 4, 0);
    StandinObject plant;
    plant.id = 3;
    plant.classBits = kFoliage;
    plant.position = Vector3(300, 0, 0);
    plant.radius = 50.0f;
    mObjects.mObjects.push_back(plant);
    mTerrain.mMaxPassableRadius = 30.0f;
    // The world's own objects, which the radius searches count: a creature exactly at the edge
    // of the search and a building beyond it.
    const auto addWorldObject = [&](int32_t id, uint32_t classBits, const Vector3& position) {
        auto* object = new GameThing;
        object->s.mId = id;
        object->s.mCollisionType = 0x8; // collidable
        object->ObjectTypeBits |= classBits;
        object->SetPosition(position);
        mObjects.AddObject(object);
    };
    addWorldObject(40, kCreature, Vector3(6, 8, 0));
    addWorldObject(41, kBuilding, Vector3(30, 0, 0));

    const std::vector<bool> results = RunConsoleScript("GetCam\n"
                                                       "CameraPitchMin 5\n"
                                                       "horcul\n"
                                                       "HorCul\n"
                                                       "DRLevel 12\n"
                                                       "DRLevel -3\n"
                                                       "DRDist 30\r\n"
                                                       "DRTurn 45\n"
                                                       "Aspect 1.5\n"
                                                       "\n"
                                                       "Bogus 1 2\n"
                                                       "LineSet nowhere\n"
                                                       "FindObjects 10\n"
                                                       "BadPlant\n"
                                                       "TextureMemory");
    EXPECT_EQ(results, (std::vector<bool>{true, true, true, true, true, true, true, true, true,
                                          false, false, false, true, true, true}));
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"camera is 0 degrees from the horizon.",
                                                    "quat = <0, 0, 0, 1>",
                                                    "position is <0, 0, 700>",
                                                    "not allowing change of pitchmin anymore",
                                                    "horizon culling set to off",
                                                    "horizon culling set to on",
                                                    "dr level was 0",
                                                    "dr level is 9",
                                                    "dr level was 9",
                                                    "dr level is 0",
                                                    "dist tolerance was 24",
                                                    "dist tolerance is now 30",
                                                    "turn tolerance was 44.9772 degrees ",
                                                    "aspect ratio was 1",
                                                    "problem with input from nowhere.pts",
                                                    ">>>> FindObjects( 10 )",
                                                    "Found 1 creatures ",
                                                    "Found 0 buildings",
                                                    "VObject( 41 ): 30 meters",
                                                    "VObject( 40 ): 10 meters",
                                                    "VObject( 1 ): 0 meters",
                                                    "VObject( 2 ): 5 meters",
                                                    "VObject( 3 ): 300 meters",
                                                    "BAD PLANT: 3",
                                                    "1 plants out of 1 were naughty.",
                                                    "*** error getting texture memory info"}));
    EXPECT_EQ(mSettings->DeadReckon, 0);
    EXPECT_EQ(gDeadReckonDistance[0], 30.0f);
    EXPECT_NEAR(gDeadReckonTurn[0], 0.785398f, 1e-5f);
    EXPECT_EQ(mCamera->mAspect, 1.5f);
    EXPECT_EQ(GetServerOrdersRecord().removed, (std::vector<int32_t>{3}));
    std::copy(std::begin(distances), std::end(distances), gDeadReckonDistance);
    std::copy(std::begin(turns), std::end(turns), gDeadReckonTurn);
}

// A level read from a damaged settings file still picks an entry of the tables.
TEST_F(ConsoleTest, DeadReckoningToleranceUsesALevelInsideTheTables) {
    const float last = gDeadReckonDistance[9];
    mSettings->DeadReckon = 4000;
    EXPECT_TRUE(ExecuteConsoleCommand("DRDist 7"));
    EXPECT_EQ(gDeadReckonDistance[9], 7.0f);
    gDeadReckonDistance[9] = last;
}

} // namespace
