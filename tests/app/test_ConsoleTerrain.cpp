// Console commands for terrain switches, detail settings and the diagnostic line sets.
#include "tests/app/ConsoleFixture.h"

#include <fstream>

namespace {

// Runs the terrain, detail and line set commands and reads the result back from the settings, the
// log or the fixture's terrain, which records the rebuild mark, the forced area, the waves and the
// line sets. Toggles and detail levels go through mSettings, while the clock, path and DLev
// commands exist only as long as the engine that brought them. Line sets add up until they are
// cleared, so tests that count them begin from a known list. A test that writes the global detail
// table puts the old entry back.
TEST_F(ConsoleTest, DetailTogglesMarkCustomDetail) {
    struct Case {
        const char* line;
        // A pointer to member lets one loop read a different flag for each command.
        uint8_t Settings::*flag;
    };
    for (const Case& c :
         {Case{"Fog", &Settings::FogOn}, Case{"Water", &Settings::WaterOn},
          Case{"Clouds", &Settings::CloudsOn}, Case{"TerrainShadows", &Settings::TerrainShadowsOn},
          Case{"ModelShadows", &Settings::ModelShadowsOn}, Case{"MipMap", &Settings::MipMapOn},
          Case{"HorCul", &Settings::HorizonCullOn}}) {
        // Set again in each round, since the previous toggle left -1 here and the check below
        // would then pass even if this command never wrote it.
        mSettings->DetailLevel = 5;
        const uint8_t before = (*mSettings).*c.flag;
        EXPECT_TRUE(ExecuteConsoleCommand(c.line)) << c.line;
        EXPECT_EQ((*mSettings).*c.flag, before ? 0 : 1) << c.line;
        EXPECT_EQ(mSettings->DetailLevel, -1) << c.line;
    }
}

TEST_F(ConsoleTest, DLevNeedsBothArgumentsAndMarksTheRebuild) {
    // With the second argument missing the command is refused before it touches the terrain, so no
    // rebuild is marked.
    EXPECT_FALSE(ExecuteConsoleCommand("DLev 3"));
    EXPECT_EQ(mTerrain.mRebuild, 0);
    const float before = gTerrainDetail[3];
    EXPECT_TRUE(ExecuteConsoleCommand("DLev 3 0.5"));
    EXPECT_EQ(gTerrainDetail[3], 0.5f);
    EXPECT_EQ(mTerrain.mRebuild, 1);
    gTerrainDetail[3] = before;
}

TEST_F(ConsoleTest, DetailLevelsGoThroughTheSettings) {
    EXPECT_TRUE(ExecuteConsoleCommand("Detail 2"));
    EXPECT_EQ(mSettings->DetailLevel, 2);
    EXPECT_TRUE(ExecuteConsoleCommand("ResetDetail"));
    // ResetDetail goes to 7, not back to the level held before Detail 2.
    EXPECT_EQ(mSettings->DetailLevel, 7);
    // Neither of the two commands above marks a rebuild, so the 1 below comes from TerrainLOD
    // alone. Its argument 0 is a valid value, not a missing one.
    EXPECT_EQ(mTerrain.mRebuild, 0);
    EXPECT_TRUE(ExecuteConsoleCommand("TerrainLOD 0"));
    EXPECT_EQ(mTerrain.mRebuild, 1);
}

TEST_F(ConsoleTest, ForceHiUsesSixtyFourWithoutAnArgument) {
    EXPECT_FALSE(ExecuteConsoleCommand("ForceHi")); // nothing under the pointer
    PointAtGround(Vector3(100, 200, 7));
    EXPECT_TRUE(ExecuteConsoleCommand("ForceHi"));
    // The default reaches 64 to each side of the pointer: 100 - 64 = 36 and 200 - 64 = 136 here,
    // 164 and 264 at the far corner. The height stays at 7.
    EXPECT_EQ(mTerrain.mForcedFrom, Vector3(36, 136, 7));
    EXPECT_EQ(mTerrain.mForcedTo, Vector3(164, 264, 7));
    EXPECT_TRUE(ExecuteConsoleCommand("ForceHi 10"));
    EXPECT_EQ(mTerrain.mForcedFrom, Vector3(90, 190, 7));
}

TEST_F(ConsoleTest, WavesPairTheFirstThreeWithTheLastThree) {
    // Argument n of the first three goes to the first column of row n - 1, and argument n + 3 to
    // the second column of the same row, so the last row holds 3 and 6.
    EXPECT_TRUE(ExecuteConsoleCommand("Waves 1 2 3 4 5 6"));
    EXPECT_EQ(mTerrain.mWaves[0][0], 1.0f);
    EXPECT_EQ(mTerrain.mWaves[0][1], 4.0f);
    EXPECT_EQ(mTerrain.mWaves[2][0], 3.0f);
    EXPECT_EQ(mTerrain.mWaves[2][1], 6.0f);
}

TEST_F(ConsoleTest, TimeIsClampedAndTheClapSwitchesSet) {
    const DayNightCycle& cycle = *mTerrain.GetDayNight();
    EXPECT_TRUE(ExecuteConsoleCommand("Time 5"));
    // The time stays below 1: the 5 is cut to 0.99, not wrapped round.
    EXPECT_EQ(cycle.GetTime(), 0.99f);
    EXPECT_TRUE(ExecuteConsoleCommand("Noon"));
    EXPECT_EQ(cycle.GetTime(), 0.0f);
    EXPECT_TRUE(ExecuteConsoleCommand("ClapOff"));
    // The switch runs against the names: ClapOff stores 1 and ClapOn stores 0.
    EXPECT_EQ(cycle.GetSwitch(), 1);
    EXPECT_TRUE(ExecuteConsoleCommand("ClapOn"));
    EXPECT_EQ(cycle.GetSwitch(), 0);
    // Without a number the command fails and leaves the clock where Noon put it.
    EXPECT_FALSE(ExecuteConsoleCommand("Time"));
    EXPECT_EQ(cycle.GetTime(), 0.0f);
}

TEST_F(ConsoleTest, PathSwitchesTheObstaclesOffAndOn) {
    EXPECT_TRUE(ExecuteConsoleCommand("Path"));
    EXPECT_TRUE(mTerrain.mObstaclesOff);
    // The same command toggles back, here in lower case.
    EXPECT_TRUE(ExecuteConsoleCommand("path"));
    EXPECT_FALSE(mTerrain.mObstaclesOff);
}

// The clock, switch, path and detail commands come from the terrain while an engine lives.
TEST_F(ConsoleTest, TheTerrainCommandsLeaveWithTheirEngine) {
    gApplication.mTerrain = nullptr;
    {
        // While this second engine lives the commands act on it, not on the fixture's terrain. The
        // inner scope ends its life before the loop below.
        FakeTerrainEngine other;
        EXPECT_TRUE(ExecuteConsoleCommand("Time 0.5"));
        EXPECT_EQ(other.GetDayNight()->GetTime(), 0.5f);
    }
    // The fixture's terrain still exists at this point, but the commands went with the engine that
    // was destroyed.
    for (const char* line : {"Time 0.5", "Noon", "ClapOn", "ClapOff", "Path", "DLev 3 0.5"})
        EXPECT_FALSE(ExecuteConsoleCommand(line)) << line;
    EXPECT_EQ(mTerrain.GetDayNight()->GetTime(), 0.0f);
}

TEST_F(ConsoleTest, LosNeedsTwoUnitsAndDrawsFromTheFirst) {
    AddSelected(1, 0x2, Vector3(0, 0, 0)).mName = "Grunt";
    // One unit is not enough; the command fails without a log line.
    EXPECT_FALSE(ExecuteConsoleCommand("LOS"));
    EXPECT_TRUE(LogLines().empty());
    AddSelected(2, 0x2, Vector3(30, 40, 0)).mName = "Archer";
    EXPECT_TRUE(ExecuteConsoleCommand("LOS"));
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Grunt can see Archer"}));
    ASSERT_EQ(mTerrain.LineSets().size(), 1u);
    // Both ends are raised 10 above the units' positions, so the line doesn't start at ground
    // level.
    EXPECT_EQ(mTerrain.LineSets()[0].points,
              (std::vector<Vector3>{Vector3(0, 0, 10), Vector3(30, 40, 10)}));
}

TEST_F(ConsoleTest, LineSetDrawsEachPolygonOfThePointFile) {
    // The first number is the count of polygons; each polygon then gives its count of points and
    // an x and y for each. The points get height 0, and the command adds the extension to the
    // name.
    mDirectory.MakeFile("walls.pts", "2\n3 0 0 10 0 10 10\n2 -1 -2 -3 -4\n");
    mTerrain.AllocLineSet(); // cleared first
    EXPECT_TRUE(ExecuteConsoleCommand("LineSet walls"));
    ASSERT_EQ(mTerrain.LineSets().size(), 2u);
    EXPECT_TRUE(mTerrain.LineSets()[0].followsGround);
    EXPECT_EQ(mTerrain.LineSets()[0].points,
              (std::vector<Vector3>{Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 10, 0)}));
    EXPECT_EQ(mTerrain.LineSets()[1].points[1], Vector3(-3, -4, 0));
}

// Counts come from the file: absurd ones are damage, reported like a missing file.
TEST_F(ConsoleTest, LineSetRejectsMissingShortAndOversizedPointFiles) {
    // "short" promises three points but holds only two pairs, so it fails in the middle of a
    // polygon. The counts of 5000 and 2000000000 are refused as well as the negative ones.
    const std::pair<const char*, const char*> files[] = {
        {"short", "2\n3 0 0 10 0\n"},   {"negative", "-1\n"},        {"many", "5000\n"},
        {"huge", "1 2000000000 1 2\n"}, {"negpoints", "1 -3 1 2\n"}, {"words", "one polygon\n"}};
    for (const auto& [name, content] : files)
        mDirectory.MakeFile(std::string(name) + ".pts", content);
    // Stands for an earlier drawing that a failed load must keep, so the old sets may be cleared
    // only once the file has been read successfully.
    mTerrain.AllocLineSet();
    std::vector<std::string> expected;
    for (const char* name : {"absent", "short", "negative", "many", "huge", "negpoints", "words"}) {
        EXPECT_FALSE(ExecuteConsoleCommand(("LineSet " + std::string(name)).c_str())) << name;
        expected.push_back("problem with input from " + std::string(name) + ".pts");
    }
    EXPECT_EQ(LogLines(), expected);
    EXPECT_EQ(mTerrain.LineSets().size(), 1u); // untouched
}

TEST_F(ConsoleTest, PathTestLogsThePickAndTheLength) {
    AddSelected(3, 0x2, Vector3(0, 0, 0));
    PointAtGround(Vector3(30, 40, 2));
    EXPECT_TRUE(ExecuteConsoleCommand("PathTest"));
    // The flat distance from (0, 0) to (30, 40) is 50, a 3-4-5 triangle times ten.
    EXPECT_EQ(LogLines(),
              (std::vector<std::string>{"picked [30,40,2]", "this path is 50 metres long."}));
    EXPECT_EQ(mTerrain.mObstacleSetBShown, 1);
    ASSERT_EQ(mTerrain.LineSets().size(), 2u);
    EXPECT_EQ(mTerrain.LineSets()[1].points.size(), 2u);
}

TEST_F(ConsoleTest, PlaceTestAndNormalActAtThePointer) {
    PointAtGround(Vector3(1, 2, 3));
    EXPECT_TRUE(ExecuteConsoleCommand("PlaceTest"));
    // Just under the 20 metres that PlaceTest asks for, so the same spot that was accepted before
    // is now refused.
    mTerrain.mMaxPassableRadius = 19.0f;
    EXPECT_TRUE(ExecuteConsoleCommand("PlaceTest"));
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"ok, you can put it there",
                                                    "sorry, that's too close (20 metre radius)"}));
    // Removes earlier line sets, so the count below holds only what Normal draws.
    mTerrain.ClearLineSets();
    EXPECT_TRUE(ExecuteConsoleCommand("Normal"));
    ASSERT_EQ(mTerrain.LineSets().size(), 2u);
    // The line rises straight up from the picked point by 48: 3 + 48 = 51.
    EXPECT_EQ(mTerrain.LineSets()[0].points[1], Vector3(1, 2, 51));
}

TEST_F(ConsoleTest, ListTexturesWritesItsHeader) {
    EXPECT_TRUE(ExecuteConsoleCommand("ListTextures tex"));
    // The argument becomes the file name with .txt added. If the file couldn't be opened, both
    // strings would stay empty and the comparisons below would fail.
    std::ifstream in(mDirectory.Path() + "/tex.txt");
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "Current list of textures");
    EXPECT_EQ(second, "========================");
}

} // namespace
