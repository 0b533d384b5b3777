// Console commands for game objects, players and the diagnostic dumps, and a whole script.
#include "app/console/ConsoleObjectState.h"
#include "tests/app/ConsoleFixture.h"
#include "world/Actor.h"
#include "world/GameThing.h"

#include <algorithm>
#include <iterator>

namespace {

// Feeds command lines to ExecuteConsoleCommand or RunConsoleScript and checks the returned
// success, then the object, setting or camera state they changed and the chat or log lines they
// left. AddObject puts an object in the world, AddSelected and AddSelectedAs also put it in the
// selection, and PointAtGround gives the pointer a position; the commands take their targets from
// there. The class bits below decide which commands accept an object. Some commands write globals
// that outlive a test, so the tests that change the dead reckoning tables, the player factor or
// the gore flag set them again before they end.
constexpr uint32_t kActor = 0x2, kBuilding = 0x8, kCreature = 0x1000, kFountain = 0x8000,
                   kFoliage = 0x2000000, kVObject = 0x40000000;

// The objects of the world, by id, that are live.
std::vector<GameThing*> LiveObjects(const ObjectDatabase& objects) {
    // A removed object can stay in the database with mbActive cleared, so counting the database
    // alone would still include killed ones.
    std::vector<GameThing*> live;
    for (GameThing* object : objects.GetAllObjects())
        if (object->s.mbActive)
            live.push_back(object);
    return live;
}

TEST_F(ConsoleTest, SpawnMakesTheClassForTheArmyAtThePointer) {
    EXPECT_FALSE(ExecuteConsoleCommand("Spawn Grunt 2")); // nothing under the pointer
    PointAtGround(Vector3(4, 5, 6));
    EXPECT_TRUE(ExecuteConsoleCommand("Spawn Grunt 2"));
    const std::vector<GameThing*> spawned = LiveObjects(mObjects);
    // An assertion that stops the test, since the next lines index the first element and would
    // read past an empty vector.
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0]->mName, "Grunt");
    EXPECT_EQ(spawned[0]->s.mPlayerId, 2);
    EXPECT_EQ(spawned[0]->s.mPosition, Vector3(4, 5, 6));
    EXPECT_FALSE(ExecuteConsoleCommand("Boom")) << "the world has no Explosion1";
    EXPECT_FALSE(ExecuteConsoleCommand("Spawn Nobody 1"));
    // The two refused commands must leave nothing behind: the one live object is still the Grunt.
    EXPECT_EQ(LiveObjects(mObjects).size(), 1u);
}

TEST_F(ConsoleTest, KillRemovesEverySelectedObjectAndNothingWithoutASelection) {
    AddObject(4, kActor);
    // An empty selection counts as success, not failure, and the unselected object 4 stays alive.
    EXPECT_TRUE(ExecuteConsoleCommand("Kill"));
    EXPECT_EQ(LiveObjects(mObjects).size(), 1u);
    AddSelected(5, kActor);
    AddSelected(6, kActor);
    // An id without an object must be passed over without stopping the command or failing it; 5
    // and 6 still have to go.
    mInterface.mSelection.push_back(99); // gone already
    EXPECT_TRUE(ExecuteConsoleCommand("Kill"));
    const std::vector<GameThing*> left = LiveObjects(mObjects);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->s.mId, 4);
}

// The world hands these three in: they order the world's own actor under the selection.
TEST_F(ConsoleTest, DriveOrdersMoveTheSelectedActor) {
    // A fountain is a VObject but not an actor, so DriveTo is refused although the pointer is on
    // the ground.
    AddSelected(5, kFountain | kVObject);
    PointAtGround(Vector3(10, 0, 0));
    EXPECT_FALSE(ExecuteConsoleCommand("DriveTo"));
    // Leaves the actor added next as the only selected object, so the fountain can't be the one
    // the orders go to.
    mInterface.mSelection.clear();
    auto* actor = &AddSelectedAs<Actor>(6, kActor | kVObject, Vector3(4, 3, 0));
    actor->ms.mMaxSpeed = 100.0f;
    EXPECT_TRUE(ExecuteConsoleCommand("DriveThru"));
    EXPECT_TRUE(actor->mDriveToActive);
    EXPECT_FALSE(actor->mDriveToExact);
    // The direction is the pointer minus the actor's position, (10, 0, 0) - (4, 3, 0) = (6, -3,
    // 0), scaled to length one. DriveThru is not exact, unlike DriveTo below.
    EXPECT_EQ(actor->mDriveToDirection, Normalized(Vector3(6, -3, 0)));
    EXPECT_TRUE(ExecuteConsoleCommand("LookAt"));
    EXPECT_TRUE(actor->mTurnToActive);
    EXPECT_EQ(actor->mTurnToPosition, Vector3(10, 0, 0));
    EXPECT_EQ(actor->mTurnToTolerance, 0.0f);
    // Sent while the turn from LookAt is still active, to show that a drive order replaces it:
    // mTurnToActive must be false afterwards.
    EXPECT_TRUE(ExecuteConsoleCommand("DriveTo"));
    EXPECT_TRUE(actor->mDriveToExact);
    EXPECT_TRUE(actor->mStopToTurn);
    EXPECT_FALSE(actor->mTurnToActive);
    EXPECT_EQ(actor->mDriveToPosition, Vector3(10, 0, 0));
    mTerrain.mPickHits = false; // the pointer is off the ground
    EXPECT_FALSE(ExecuteConsoleCommand("LookAt"));
}

// The argument has 20 letters, A to T, and the first 15 end at O. The object in the middle of the
// selection is no VObject; it is skipped without ending the loop, so the third one is still named.
TEST_F(ConsoleTest, NameCutsToFifteenCharactersOnEverySelectedVObject) {
    auto& first = AddSelectedAs<VObject>(1, kVObject);
    AddSelected(2, kActor); // not a VObject
    auto& third = AddSelectedAs<Creature>(3, kVObject | kCreature);
    EXPECT_TRUE(ExecuteConsoleCommand("Name ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(first.GetDisplayName(), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(third.GetDisplayName(), "ABCDEFGHIJKLMNO");
}

TEST_F(ConsoleTest, TuningNeedsTheRightClassOfObject) {
    auto& vobject = AddSelectedAs<VObject>(1, kVObject);
    EXPECT_TRUE(ExecuteConsoleCommand("ArmorOfGod 12.5"));
    EXPECT_TRUE(ExecuteConsoleCommand("Spooky 3"));
    // The same selected object accepted the two commands before, so the refusal comes from its
    // class bits and not from an empty selection.
    EXPECT_FALSE(ExecuteConsoleCommand("DoSpecial 4")); // not a creature
    EXPECT_EQ(vobject.mInvulnerableTime, 12.5f);
    EXPECT_EQ(vobject.mSpookyTime, 3.0f);
    EXPECT_FALSE(ExecuteConsoleCommand("SuckerCount 2")); // not a fountain
    mInterface.mSelection.clear();
    auto& creature = AddSelectedAs<Creature>(2, kVObject | kCreature);
    // The value before the command is -1, so the 4 below can only come from DoSpecial.
    EXPECT_EQ(creature.mSpecial, -1.0f);
    EXPECT_TRUE(ExecuteConsoleCommand("DoSpecial 4"));
    EXPECT_EQ(creature.mSpecial, 4.0f);
}

// The creature under "ArmorOfGod" keeps its health however hard it is hit.
TEST_F(ConsoleTest, ArmorOfGodKeepsTheSelectedCreaturesHealthUnderAttack) {
    auto& creature = AddSelectedAs<Creature>(1, kVObject | kCreature);
    creature.vs.mTotalHitPoints = creature.vs.mCurHitPoints = 100;
    creature.vs.mResistance.fill(255); // lets the most of a blow through
    EXPECT_TRUE(ExecuteConsoleCommand("ArmorOfGod 30"));
    // The amount sits above the low eight bits, so 40 is passed as 10240.
    const int32_t blow = 40 << 8; // 40 of plain damage
    creature.TakeDamage(blow, 0);
    EXPECT_EQ(creature.vs.mCurHitPoints, 100);
    // A negative time ends the protection. The second, identical blow is the control: it shows
    // that the health held because of the command and not because the blow was harmless.
    creature.SetInvulnerableTime(-1.0f);
    creature.TakeDamage(blow, 0);
    EXPECT_LT(creature.vs.mCurHitPoints, 100) << "without it the same blow hurts";
}

TEST_F(ConsoleTest, SuckerCountTellsTheDrawersOfATeam) {
    auto& fountain = AddSelectedAs<Fountain>(1, kFountain | kVObject);
    // Objects 20 and 22 belong to player 2 and object 21 to player 3, so the count for team 2 has
    // to be 2 and not 3.
    for (int32_t drawer : {20, 21, 22})
        AddObject(drawer, kActor).s.mPlayerId = drawer == 21 ? 3 : 2;
    // The slots hold object ids. This needs exactly three slots: with more the copy would read
    // past the list, with fewer object 22 would be left out and the count would be 1.
    std::copy_n(std::begin({20u, 21u, 22u}), Fountain::kDrawerSlots, fountain.mDrawers);
    EXPECT_TRUE(ExecuteConsoleCommand("SuckerCount 2"));
    EXPECT_EQ(mEnvironment.mChat, (std::vector<std::string>{"this fountain has 2 for team 2"}));
}

TEST_F(ConsoleTest, SetAllianceOnlyOnTheHostOfANetworkGame) {
    EXPECT_FALSE(ExecuteConsoleCommand("SetAlliance 1 2 0"));
    // Both fields are needed before the command is accepted; the same kind of line was refused
    // above without them.
    gApplication.mSetup.gameKind = 1;
    gApplication.mSetup.host = 1;
    // Players 0 and 5 lie outside the range, as do the values 4 and -1 for the third argument.
    // Both ends are tried because that argument becomes a bit position.
    for (const char* line :
         {"SetAlliance 1 5 0", "SetAlliance 0 2 0", "SetAlliance 1 2 4", "SetAlliance 1 2 -1"})
        EXPECT_FALSE(ExecuteConsoleCommand(line)) << line;
    EXPECT_FALSE(HasAllianceFlag(1, 2, 0x4));
    EXPECT_TRUE(ExecuteConsoleCommand("SetAlliance 1 2 2"));
    EXPECT_TRUE(ExecuteConsoleCommand("SetAlliance 3 4 3"));
    // The third argument n sets the flag 1 << n in both directions: 2 gives 0x4 for the pair 1 and
    // 2, 3 gives 0x8 for the pair 3 and 4.
    EXPECT_TRUE(HasAllianceFlag(1, 2, 0x4));
    EXPECT_TRUE(HasAllianceFlag(2, 1, 0x4));
    EXPECT_TRUE(HasAllianceFlag(4, 3, 0x8));
    EXPECT_FALSE(HasAllianceFlag(1, 2, 0x8));
    // One chat line for each accepted command; the refused ones say nothing.
    EXPECT_EQ(mEnvironment.mChat.size(), 2u);
}

TEST_F(ConsoleTest, PlayersAndStatsCommands) {
    EXPECT_TRUE(ExecuteConsoleCommand("DumpStats"));
    // An unknown player is reported in the log, yet the command still returns true. The plain
    // DumpStats before it logs nothing.
    EXPECT_TRUE(ExecuteConsoleCommand("DumpStats 9"));
    EXPECT_EQ(LogLines(), std::vector<std::string>{"couldn't find player 9"});
    // The fraction is dropped, not rounded: 2.9 becomes 2.
    EXPECT_TRUE(ExecuteConsoleCommand("BioPower 2.9"));
    EXPECT_EQ(gPlayerFactor, 2.0f);
    gPlayerFactor = 1.1f;
    GameThing& unit = AddSelected(8, kVObject);
    EXPECT_TRUE(ExecuteConsoleCommand("ChangeOwnership 3"));
    EXPECT_EQ(unit.s.mPlayerId, 3);
    EXPECT_TRUE(ExecuteConsoleCommand("WhatIsThat"));
    EXPECT_EQ(mEnvironment.mChat.size(), 1u);
    EXPECT_EQ(GetGameState(), 0);
    EXPECT_TRUE(ExecuteConsoleCommand("ScrewYouGuys"));
    EXPECT_EQ(GetGameState(), 2) << "the local player left the game: lost";
    EXPECT_TRUE(ExecuteConsoleCommand("PlayAnimation 4"));
    // Read before the command, because the expected setting is the opposite of this value: nonzero
    // gives 0 and zero gives 1.
    const uint8_t gore = gExtraGore;
    EXPECT_TRUE(ExecuteConsoleCommand("MoreSplurt"));
    EXPECT_EQ(mSettings->ExtraGore, gore ? 0 : 1);
    gExtraGore = gore;
}

// A session at the console, line by line, with the log it leaves.
TEST_F(ConsoleTest, AScriptOfCommandsLeavesTheseLogLines) {
    // DRDist and DRTurn write into these global tables, so both are copied here and put back at
    // the end for the tests that follow.
    float distances[kDeadReckonLevels], turns[kDeadReckonLevels];
    std::copy(std::begin(gDeadReckonDistance), std::end(gDeadReckonDistance), distances);
    std::copy(std::begin(gDeadReckonTurn), std::end(gDeadReckonTurn), turns);
    // A known start, so that the two toggles log off and then on. They are spelled in different
    // case to show that case doesn't matter.
    mSettings->HorizonCullOn = 1;
    mCamera->mAspect = 1.0f;
    mCamera->mFieldOfView = 3.14159265f / 2;
    AddSelected(1, kActor | kVObject, Vector3(0, 0, 0));
    AddObject(2, kCreature, Vector3(3, 4, 0)); // not collidable: no search finds it
    AddObject(3, kFoliage, Vector3(300, 0, 0)).s.mCollisionRadius = 50.0f;
    // The plant, object 3, has a collision radius of 50, which is more than this 30, so BadPlant
    // reports it.
    mTerrain.mMaxPassableRadius = 30.0f;
    // Collidable objects, which the radius searches count: a creature exactly at the edge of the
    // search and a building beyond it.
    const auto addWorldObject = [&](int32_t id, uint32_t classBits, const Vector3& position) {
        auto* object = new GameThing;
        object->s.mId = id;
        object->s.mCollisionType = 0x8; // collidable
        object->ObjectTypeBits |= classBits;
        object->SetPosition(position);
        mObjects.AddObject(object);
    };
    // The distance is the root of 36 + 64, exactly the 10 that FindObjects is given, so the edge
    // itself counts as inside.
    addWorldObject(40, kCreature, Vector3(6, 8, 0));
    addWorldObject(41, kBuilding, Vector3(30, 0, 0));

    // Each line gives one result, the empty one included, which is false. The carriage return
    // after DRDist 30 must not spoil the number, and the last line runs without a line end.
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
    // DRLevel clamps to 0..9, so 12 becomes 9 and -3 becomes 0. FindObjects counts only collidable
    // objects within the radius, but its list of distances covers the whole world, so object 2 at
    // 5 metres and object 3 at 300 appear there too.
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
                                                    "VObject( 3 ): 300 meters",
                                                    "VObject( 2 ): 5 meters",
                                                    "VObject( 1 ): 0 meters",
                                                    "BAD PLANT: 3",
                                                    "1 plants out of 1 were naughty.",
                                                    "*** error getting texture memory info"}));
    EXPECT_EQ(mSettings->DeadReckon, 0);
    EXPECT_EQ(gDeadReckonDistance[0], 30.0f);
    // The command takes degrees and the table holds radians: 45 degrees is a quarter of pi, about
    // 0.785398. The entry is 0 because the level was clamped to 0 before.
    EXPECT_NEAR(gDeadReckonTurn[0], 0.785398f, 1e-5f);
    EXPECT_EQ(mCamera->mAspect, 1.5f);
    EXPECT_FALSE(mObjects.Find(3)->s.mbActive) << "the bad plant is removed";
    EXPECT_TRUE(mObjects.Find(2)->s.mbActive);
    // Still reached when a check above fails, because EXPECT doesn't leave the test as ASSERT
    // would.
    std::copy(std::begin(distances), std::end(distances), gDeadReckonDistance);
    std::copy(std::begin(turns), std::end(turns), gDeadReckonTurn);
}

// A level read from a damaged settings file still picks an entry of the tables.
TEST_F(ConsoleTest, DeadReckoningToleranceUsesALevelInsideTheTables) {
    const float last = gDeadReckonDistance[9];
    mSettings->DeadReckon = 4000;
    // Level 4000 must be brought down to 9, the last entry, before it is used as an index;
    // otherwise the write would land outside the table.
    EXPECT_TRUE(ExecuteConsoleCommand("DRDist 7"));
    EXPECT_EQ(gDeadReckonDistance[9], 7.0f);
    gDeadReckonDistance[9] = last;
}

} // namespace
