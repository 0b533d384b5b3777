// The console's command table and dispatch: names, arguments and refusals.
#include "app/console/ConsoleObjectState.h"
#include "tests/app/ConsoleFixture.h"

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// kConsoleCommandCount leaves out the terminator, which sits at that index with a null handler.
// Names are lower-cased before they go into the set because dispatch ignores case: two entries
// differing only in case would shrink the set below the count.
TEST(ConsoleTableTest, HoldsEachCommandOnceAndEndsWithTheTerminator) {
    std::set<std::string> lowered;
    for (int i = 0; i < kConsoleCommandCount; ++i) {
        ASSERT_NE(kConsoleCommandTable[i].handler, nullptr) << i;
        std::string name = kConsoleCommandTable[i].name;
        // The loop variable is a reference, so the name is changed in place. The cast matters
        // because std::tolower is undefined for negative char values.
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        lowered.insert(name);
    }
    EXPECT_EQ(lowered.size(), size_t(kConsoleCommandCount));
    // Pins both ends of the table, so an entry put before the first or after the last one fails
    // here.
    EXPECT_STREQ(kConsoleCommandTable[0].name, "Wire");
    EXPECT_STREQ(kConsoleCommandTable[kConsoleCommandCount - 1].name, "DRLevel");
    EXPECT_EQ(kConsoleCommandTable[kConsoleCommandCount].handler, nullptr);
    EXPECT_STREQ(kConsoleCommandTable[kConsoleCommandCount].name, "DontUseMeAsACommand");
}

// Angles are typed in degrees and stored in radians, so 90 becomes pi/2 and 45 becomes pi/4. Words
// after the needed arguments are ignored, as "extra words" shows.
TEST_F(ConsoleTest, NamesMatchIgnoringCaseAfterBlanksAndTabs) {
    EXPECT_TRUE(ExecuteConsoleCommand("  camerayaw 90"));
    EXPECT_NEAR(mViewpoint.mTurnRate, 3.14159265f / 2, 1e-6f);
    EXPECT_TRUE(ExecuteConsoleCommand("CAMERAPITCH\t45"));
    EXPECT_NEAR(mViewpoint.mPitchSpeed, 3.14159265f / 4, 1e-6f);
    EXPECT_TRUE(ExecuteConsoleCommand("\tcameraHeightMin \t 20 extra words"));
    EXPECT_EQ(mViewpoint.mBounds[2], 20.0f);
}

// The first word has to match a name as a whole, so neither "CameraYaw90" nor "Camera" finds
// CameraYaw. The terminator's own name must not run either, in whatever case it is typed.
TEST_F(ConsoleTest, UnknownOrEmptyLinesRunNothing) {
    for (const char* line : {"", "   ", "\t", "Bogus 1 2", "DontUseMeAsACommand",
                             "dontusemeasacommand 1", "CameraYaw90", "Camera Yaw 90"}) {
        EXPECT_FALSE(ExecuteConsoleCommand(line)) << '"' << line << '"';
    }
    EXPECT_EQ(mViewpoint.mTurnRate, 1.0f);
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(ConsoleTest, TheLineIsCutInPlaceAndTheWrittenBufferVersionWorks) {
    // A writable array, because dispatch puts a terminating zero after the name inside the
    // caller's buffer. Callers that need the full line afterwards have to keep a copy.
    char line[] = "Teleport 40 50";
    EXPECT_TRUE(ExecuteConsoleCommand(line));
    EXPECT_EQ(mViewpoint.s.mPosition.x, 40.0f);
    EXPECT_EQ(mViewpoint.s.mPosition.y, 50.0f);
    EXPECT_STREQ(line, "Teleport"); // cut after the name
}

// Each of these lacks a required argument: false, nothing changed, nothing logged.
TEST_F(ConsoleTest, MissingArgumentsRefuseTheCommand) {
    // A selected object and a point on the ground are supplied so that commands needing them
    // cannot fail for that reason; what is left to refuse is the missing argument.
    AddSelected(7, 0x40000000 | 0x1000 | 0x2);
    PointAtGround(Vector3(5, 5, 0));
    for (const char* line :
         {"CameraYaw",       "CameraPitch", "CameraMove",     "CameraStrafe", "CameraHeightMax",
          "Teleport 5",      "Scale",       "FarClip",        "FOV",          "Aspect",
          "NearClip",        "DumpScreen",  "CameraPitchMin", "DLev 3",       "Waves 1 2 3 4 5",
          "Gamma",           "FogMin",      "Time",           "LineSet",      "DumpCull",
          "Detail",          "TerrainLOD",  "Spawn Pemmick",  "Spawn",        "PlayAnimation",
          "ArmorOfGod",      "DoSpecial",   "Name",           "BioPower",     "ChangeOwnership",
          "SetAlliance 1 2", "SuckerCount", "DRDist",         "DRTurn",       "DRLevel",
          "FindObjects",     "Sound"}) {
        EXPECT_FALSE(ExecuteConsoleCommand(line)) << line;
    }
    EXPECT_EQ(mViewpoint.mTurnRate, 1.0f);
    EXPECT_EQ(mViewpoint.s.mPosition, Vector3(0, 0, 700));
    // "DLev 3" names a level but gives no value for it, so entry 3 must keep its 8.
    EXPECT_EQ(gTerrainDetail[3], 8.0f);
    EXPECT_EQ(mTerrain.mRebuild, 0);
    EXPECT_EQ(mObjects.GetAllObjects().GetCount(), 1) << "nothing spawned";
    EXPECT_STREQ(dynamic_cast<VObject&>(*mObjects.Find(7)).GetDisplayName().GetText(), "");
    EXPECT_TRUE(LogLines().empty());
}

// What a machine in a networked game may not change alone. The state after each line is
// compared with the state before it.
std::string Snapshot(const Spectre& viewpoint, const FakeTerrainEngine& terrain,
                     const Settings& settings, const ObjectDatabase& objects,
                     const FakeServerEnvironment& environment) {
    // Everything is written into one string so that a single comparison covers it all. A command
    // whose effect is not among these values would pass the networked test unnoticed, so state
    // touched by a new shared command has to be added here.
    std::ostringstream text;
    text << gApplication.mFlags << viewpoint.s.mPosition << viewpoint.mViewDistance
         << viewpoint.mAutoInterval << terrain.mWireframe << int(terrain.mTopDown)
         << terrain.mTransitions << terrain.LineSets().size() << terrain.mObstacleSetAShown
         << terrain.mObstacleSetBShown << terrain.mObstaclesOff << terrain.GetDayNight()->GetTime()
         << int(terrain.GetDayNight()->GetSwitch()) << terrain.mWaves[0][0] << terrain.mForcedTo
         << terrain.mCullingDumpPrefix << int(settings.WaterOn) << settings.ExtraGore
         << environment.mChat.size() << GetGameState() << gPlayerFactor << gApplication.mPaused
         << objects.GetAllObjects().GetCount();
    // The database hands out base pointers; the casts add the timers and the special value just
    // for objects of a type that has them.
    for (const GameThing* object : objects.GetAllObjects()) {
        text << object->s.mId << object->s.mbActive << object->s.mPlayerId;
        if (const auto* visible = dynamic_cast<const VObject*>(object))
            text << visible->mInvulnerableTime << visible->mSpookyTime;
        if (const auto* creature = dynamic_cast<const Creature*>(object))
            text << creature->mSpecial;
    }
    return text.str();
}

// The selection, the ground point, the passable radius and the time are set up before the game
// becomes networked, so the commands have something to act on and a refusal does not come from an
// empty world.
TEST_F(ConsoleTest, NetworkedGamesRefuseTheSharedCommandsSilently) {
    AddSelected(7, 0x40000000 | 0x1000 | 0x2 | 0x8000);
    AddSelected(8, 0x40000000);
    PointAtGround(Vector3(5, 5, 0));
    mTerrain.mMaxPassableRadius = 10.0f;
    mTerrain.GetDayNight()->SetTime(0.25f);
    const char* refused[] = {"Teleport 1 2",
                             "Scale 0.5",
                             "CameraRadius 9",
                             "FollowRate 2",
                             "FOV 60",
                             "Postal",
                             "GI",
                             "ThereYaGo",
                             "Pause",
                             "LoadCam",
                             "Wire",
                             "TopDown",
                             "Transition",
                             "Water",
                             "Fow",
                             "Noon",
                             "Time 0.5",
                             "ClapOn",
                             "ClapOff",
                             "Waves 1 2 3 4 5 6",
                             "ForceHi",
                             "DumpCull x",
                             "ZBuffer",
                             "Impasse",
                             "Omberlin",
                             "Path",
                             "LOS",
                             "LineSet x",
                             "PathTest",
                             "Normal",
                             "PlaceTest",
                             "DumpObjects",
                             "Spawn Grunt 1",
                             "Boom",
                             "Pemmick",
                             "Kill",
                             "DriveTo",
                             "DriveThru",
                             "LookAt",
                             "PlayAnimation 2",
                             "FindObjects 5",
                             "WhatIsThat",
                             "ChangeOwnership 2",
                             "SuckerCount 1",
                             "ArmorOfGod 5",
                             "Spooky 5",
                             "DoSpecial 3",
                             "BioPower 4",
                             "DumpStats",
                             "ScrewYouGuys",
                             "SaveCampaign",
                             "MoreSplurt",
                             "BadPlant",
                             "Fatboy",
                             "Sound boom"};
    SetNetworked(true);
    for (const char* line : refused) {
        // Taken anew for each line, so a failure names the command that changed something rather
        // than all those after it.
        const std::string before =
            Snapshot(mViewpoint, mTerrain, *mSettings, mObjects, mEnvironment);
        EXPECT_FALSE(ExecuteConsoleCommand(line)) << line;
        EXPECT_EQ(Snapshot(mViewpoint, mTerrain, *mSettings, mObjects, mEnvironment), before)
            << line;
    }
    EXPECT_TRUE(LogLines().empty());
    // The rest still work in a networked game.
    const uint8_t fog = mSettings->FogOn;
    // Fog is a setting of this machine and stays available. Toggling it also leaves DetailLevel at
    // -1, which the check two lines down relies on.
    EXPECT_TRUE(ExecuteConsoleCommand("Fog"));
    EXPECT_NE(mSettings->FogOn, fog);
    EXPECT_EQ(mSettings->DetailLevel, -1);
    EXPECT_TRUE(ExecuteConsoleCommand("CameraYaw 30"));
    EXPECT_TRUE(ExecuteConsoleCommand("NoObj"));
}

// The same commands act in a game on this machine alone, so the refusal above is the network's.
TEST_F(ConsoleTest, SinglePlayerGamesRunTheSharedCommands) {
    AddSelected(7, 0x40000000 | 0x1000 | 0x2);
    AddSelected(8, 0x40000000);
    PointAtGround(Vector3(5, 5, 0));
    // The time starts at 0.25 so that Noon has something to change; the comparison below would
    // fail if the time already matched.
    mTerrain.GetDayNight()->SetTime(0.25f);
    // Kill stands last because commands before it, such as ArmorOfGod and BioPower, work on the
    // selected objects.
    for (const char* line :
         {"Teleport 1 2", "CameraRadius 9", "Wire",          "Water",        "Fow",
          "Noon",         "ClapOff",        "ForceHi",       "Impasse",      "LOS",
          "Normal",       "PlaceTest",      "Spawn Grunt 1", "ArmorOfGod 5", "BioPower 4",
          "DumpStats",    "ScrewYouGuys",   "MoreSplurt",    "BadPlant",     "Fatboy",
          "Kill"}) {
        const std::string before =
            Snapshot(mViewpoint, mTerrain, *mSettings, mObjects, mEnvironment);
        EXPECT_TRUE(ExecuteConsoleCommand(line)) << line;
        // These three only write to the log.
        if (std::string(line) != "Fatboy" && std::string(line) != "BadPlant" &&
            std::string(line) != "DumpStats") {
            // A return value of true alone would not prove that the command did anything, so the
            // state must differ as well.
            EXPECT_NE(Snapshot(mViewpoint, mTerrain, *mSettings, mObjects, mEnvironment), before)
                << line;
        }
    }
    // These globals outlive the fixture, so they are put back by hand to keep the changes from
    // reaching later tests.
    gPlayerFactor = 1.1f;
    gExtraGore = 0;
}

// A library that owns what a command acts on hands its handler in; the table keeps the name
// and its place, and dispatch runs the library's handler with the line's words.
std::vector<std::string> gHandedInWords;

// Takes the remaining words of the line being dispatched until NextConsoleWord returns null. The
// list is cleared first, so it holds the words of the latest call alone, and even a call without
// arguments leaves a trace by emptying it.
bool RecordWords() {
    gHandedInWords.clear();
    while (const char* word = NextConsoleWord())
        gHandedInWords.emplace_back(word);
    return true;
}

// The handler sees the arguments without the command name, split at blanks and tabs alike: " fOG
// 10\t200" gives "10" and "200".
TEST(ConsoleDispatchTest, AHandedInHandlerRunsInPlaceOfTheTablesOwn) {
    ASSERT_TRUE(SetConsoleHandler("Fog", RecordWords));
    EXPECT_TRUE(ExecuteConsoleCommand(" fOG 10\t200"));
    EXPECT_EQ(gHandedInWords, (std::vector<std::string>{"10", "200"}));
    // A handler stays registered after the test ends. Without this reset, the networked test's
    // "Fog" could run RecordWords and leave FogOn unchanged.
    SetConsoleHandler("Fog", nullptr);
}

// Registration accepts the name and returns true, but dispatch goes by the table and finds
// nothing. The "untouched" entry proves that the handler never ran, since RecordWords would have
// cleared it.
TEST(ConsoleDispatchTest, AHandedInNameOutsideTheTableIsNoCommand) {
    ASSERT_TRUE(SetConsoleHandler("NotInTheTable", RecordWords));
    gHandedInWords = {"untouched"};
    EXPECT_FALSE(ExecuteConsoleCommand("NotInTheTable 1"));
    EXPECT_EQ(gHandedInWords, (std::vector<std::string>{"untouched"}));
    SetConsoleHandler("NotInTheTable", nullptr);
}

} // namespace
