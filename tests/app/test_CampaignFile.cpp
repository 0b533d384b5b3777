/*
 * Checks how a zero-based mission number is looked up in a campaign file: the first line is passed
 * over, mission n stands on line n + 2, and ".KAV" is added to its text. The fixture writes a file
 * into a temporary directory and folds the lookup's result and scenario into one string, so a
 * single comparison covers both. One test joins the lookup to the saved campaign state, and the
 * last reads the campaign in the data folder.
 */
#include "app/saves/CampaignFile.h"
#include "app/saves/CampaignState.h"

#include "tests/foundation/ContainerTestLog.h"
#include "tests/platform/TempDirectory.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class CampaignFileTest : public ::testing::Test {
protected:
    // Binary mode keeps each CR and LF as given. The temporary stream closes at the end of the
    // statement, so the text is on disk before a lookup, and a second call replaces the first
    // text.
    void Write(const std::string& text) const { std::ofstream(mPath, std::ios::binary) << text; }
    // The mission's scenario, or what kept it from being found.
    std::string ScenarioOf(int32_t mission) const {
        // A failed lookup must leave the caller's string alone, which is why the expected failures
        // begin with "unset".
        std::string scenario = "unset";
        switch (FindCampaignScenario(mPath, mission, scenario)) {
        case CampaignLookup::Found:
            return scenario;
        case CampaignLookup::CannotOpen:
            return scenario + ", cannot open";
        case CampaignLookup::NoSuchMission:
            return scenario + ", no such mission";
        }
        return "?";
    }

    TempDirectory mDir;
    ContainerTestLog mLog;
    // Built from mDir, so it must be declared after it.
    std::string mPath = mDir.Path() + "/VoreVUverer.cam";
};

TEST_F(CampaignFileTest, FindsEachMissionWhateverTheLineEnds) {
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"LF", "2\nMission01\nMission02\n"},
        {"CR LF", "2\r\nMission01\r\nMission02\r\n"},
        {"last line without LF", "2\nMission01\nMission02"},
        {"last line CR LF without LF", "2\r\nMission01\r\nMission02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.text);
        EXPECT_EQ(ScenarioOf(0), "Mission01.KAV");
        EXPECT_EQ(ScenarioOf(1), "Mission02.KAV");
        EXPECT_EQ(ScenarioOf(2), "unset, no such mission");
    }
}

TEST_F(CampaignFileTest, MissionsThatDoNotExistStartNothing) {
    // Mission 1 falls on the empty line and mission 3 past the end. Mission 2 is still found
    // although the first line says 2, so that number sets no limit.
    Write("2\nMission01\n\nMission03\n");
    for (int32_t mission : {-1, INT_MIN, 1, 3, 4, INT_MAX}) {
        SCOPED_TRACE(mission);
        EXPECT_EQ(ScenarioOf(mission), "unset, no such mission");
    }
    EXPECT_EQ(ScenarioOf(2), "Mission03.KAV");
    EXPECT_NE(mLog.GetText().find("has no mission 3"), std::string::npos);
}

TEST_F(CampaignFileTest, MissingFileCannotOpen) {
    EXPECT_EQ(ScenarioOf(0), "unset, cannot open");
    EXPECT_NE(mLog.GetText().find("Cannot open the campaign file"), std::string::npos);
}

TEST_F(CampaignFileTest, ScenarioLinesAreAtMost255Characters) {
    const std::string longest(255, 'L');
    // The CR does not count towards the 255, and a line of 256 is refused rather than cut short.
    Write("2\n" + longest + "\r\n" + std::string(256, 'T') + "\n");
    EXPECT_EQ(ScenarioOf(0), longest + ".KAV");
    EXPECT_EQ(ScenarioOf(1), "unset, no such mission");
}

TEST_F(CampaignFileTest, LongLinesCountAsOneLine) {
    // Reading a long line in pieces must not count it more than once, or the missions after it
    // would shift.
    Write(std::string(1000, '9') + "\nMission01\n" + std::string(700, 'x') + "\nMission03\n");
    EXPECT_EQ(ScenarioOf(0), "Mission01.KAV");
    EXPECT_EQ(ScenarioOf(2), "Mission03.KAV");
}

TEST_F(CampaignFileTest, ContinuingFromState2StartsMission3OnLine5) {
    Write("4\nMission01\nMission02\nMission03\nMission04\n");
    const std::string state = mDir.Path() + "/QuorTel.csv";
    ASSERT_TRUE(WriteCampaignState(state, 2));
    // A value the file does not hold, so the lookup below succeeds only if the read stored the 2.
    int32_t mission = -7;
    ASSERT_TRUE(ReadCampaignState(state, mission));
    EXPECT_EQ(ScenarioOf(mission + 1), "Mission04.KAV");
}

TEST(CampaignData, OurCampaignNamesItsMissions) {
    const std::filesystem::path data =
        std::filesystem::path(QV_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "data";
    std::string scenario;
    ASSERT_EQ(FindCampaignScenario((data / kCampaignFileName).string(), 0, scenario),
              CampaignLookup::Found);
    EXPECT_EQ(scenario, "Mission01.KAV");
    ASSERT_EQ(FindCampaignScenario((data / kCampaignFileName).string(), 1, scenario),
              CampaignLookup::Found);
    EXPECT_EQ(scenario, "Mission02.KAV");
    EXPECT_TRUE(std::filesystem::is_directory(data / "Save"));
}

} // namespace
