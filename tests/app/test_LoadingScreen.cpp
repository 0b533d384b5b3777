// The loading screen's progress, its briefing and its start button; without a display, so
// its pictures are absent and it draws nothing.

#include "app/frontend/LoadingScreen.h"
#include "tests/app/test_MenuPageFixtures.h"

#include <gtest/gtest.h>

namespace {

// The tests overwrite the scenario file and campaign flag in the global gApplication, so the
// fixture keeps copies and puts them back for whatever test runs next in the process.
class LoadingScreenTest : public MenuScreensTest {
protected:
    void SetUp() override {
        MenuScreensTest::SetUp();
        mSavedScenario = gApplication.mSetup.scenarioFile;
        mSavedCampaign = gApplication.mSetup.campaign;
        // An earlier run may leave the low resolution on; the briefings here are full size.
        gApplication.mFlags &= ~(Application::kMenuPointer | Application::kLowResolution);
    }
    void TearDown() override {
        // The loading screen is one global object, so it is destroyed before the base fixture
        // takes down what the test built around it.
        DestroyLoadingScreen();
        std::snprintf(gApplication.mSetup.scenarioFile, sizeof gApplication.mSetup.scenarioFile,
                      "%s", mSavedScenario.c_str());
        gApplication.mSetup.campaign = mSavedCampaign;
        MenuScreensTest::TearDown();
    }

    std::string mSavedScenario;
    uint8_t mSavedCampaign = 0;
};

// Each stage is worth a quarter: stage 2 half done is (2 + 0.5) / 4 = 0.625, and stage 1 just
// begun is 0.25. Pictures run from 0 to 20, and a stage past the last quarter, such as 5, is held
// at 20.
TEST_F(LoadingScreenTest, ProgressPicturesFillInTwentyOneSteps) {
    CreateLoadingScreen(LoadingScreen::kHosting);
    LoadingScreen& screen = *GetLoadingScreen();
    SetLoadingProgress(2, 0.5f);
    EXPECT_FLOAT_EQ(screen.GetProgress(), 0.625f);
    EXPECT_EQ(screen.GetProgressPictureIndex(), 13);
    SetLoadingProgress(0, 0.0f);
    EXPECT_EQ(screen.GetProgressPictureIndex(), 0);
    SetLoadingProgress(5, 1.0f);
    EXPECT_EQ(screen.GetProgressPictureIndex(), 20) << "waiting stages stay on the last";
    SetLoadingProgress(1, 0.0f);
    // The flag alone turns the picture to the last one. The stage and fraction stay as they were
    // set, so 0.25 is still read back below.
    gApplication.mFlags |= Application::kMenuPointer;
    EXPECT_EQ(screen.GetProgressPictureIndex(), 20) << "loading done";
    int32_t stage = -1;
    float progress = -1.0f;
    GetLoadingProgress(&stage, &progress);
    EXPECT_EQ(stage, 1);
    EXPECT_FLOAT_EQ(progress, 0.25f);
    GetLoadingProgress(nullptr, nullptr);
}

// A progress report made while the main menu is the current screen is dropped, so stage 3 leaves
// the loading screen at stage 0.
TEST_F(LoadingScreenTest, TheMainMenusOwnLoadDoesNotMoveTheProgress) {
    mScreens->SetCallbacks(ScreenManager::kMainMenu, nullptr, nullptr);
    Enter(ScreenManager::kMainMenu);
    CreateLoadingScreen(LoadingScreen::kSinglePlayer);
    SetLoadingProgress(3, 1.0f);
    EXPECT_EQ(GetLoadingScreen()->GetStage(), 0);
    EXPECT_FLOAT_EQ(GetLoadingScreen()->GetProgress(), 0.0f);
}

TEST_F(LoadingScreenTest, ASinglePlayerGameReadsItsBriefingFromTheRightFolder) {
    // Both folders hold a file of the same name with different words, so a wrong folder shows as
    // wrong text. With Language 0, Mission01.KAV leads to Mission010.txt.
    mDir.MakeFile("Campaign/Mission010.txt", "Campaign words\n");
    mDir.MakeFile("Scenarios/Mission010.txt", "Scenario words\n");
    std::snprintf(mSettings->CampaignPath, sizeof mSettings->CampaignPath, ".\\Campaign\\");
    std::snprintf(mSettings->ScenarioPath, sizeof mSettings->ScenarioPath, ".\\Scenarios\\");
    mSettings->Language = 0;
    std::snprintf(gApplication.mSetup.scenarioFile, sizeof gApplication.mSetup.scenarioFile,
                  "Mission01.KAV");
    struct Case {
        int32_t mode;
        uint8_t campaign;
        const char* firstLine;
    };
    // The joining case keeps campaign 1, whose file exists, so its empty briefing can only come
    // from the mode.
    for (const Case& c : {Case{LoadingScreen::kSinglePlayer, 1, "Campaign words"},
                          Case{LoadingScreen::kSinglePlayer, 0, "Scenario words"},
                          Case{LoadingScreen::kJoining, 1, nullptr}}) {
        gApplication.mSetup.campaign = c.campaign;
        CreateLoadingScreen(c.mode);
        const Briefing& briefing = GetLoadingScreen()->GetBriefing();
        if (!c.firstLine) {
            EXPECT_TRUE(briefing.IsEmpty()) << "only a game on this machine has a briefing";
            EXPECT_EQ(GetLoadingScreen()->GetPageCount(), 0);
            continue;
        }
        ASSERT_EQ(briefing.GetLines().size(), 1u);
        EXPECT_EQ(briefing.GetLines()[0].text, c.firstLine);
        EXPECT_EQ(GetLoadingScreen()->GetPageCount(), 1);
        EXPECT_EQ(GetLoadingScreen()->GetMode(), c.mode);
    }
}

TEST_F(LoadingScreenTest, OnlyOneLoadingScreenLivesAtATime) {
    SetLoadingProgress(2, 1.0f); // nothing to report to
    CreateLoadingScreen(LoadingScreen::kJoining);
    CreateLoadingScreen(LoadingScreen::kHosting);
    EXPECT_EQ(GetLoadingScreen()->GetMode(), LoadingScreen::kHosting);
    DestroyLoadingScreen();
    EXPECT_EQ(GetLoadingScreen(), nullptr);
    // The 7 is a marker: with no screen the getter must still write 0, not leave the variable
    // alone.
    int32_t stage = 7;
    GetLoadingProgress(&stage, nullptr);
    EXPECT_EQ(stage, 0);
    DrawLoadingScreen();
}

struct ButtonCase {
    int32_t x, y, width, height;
    bool hit;
};

class StartButton : public testing::TestWithParam<ButtonCase> {};

// At 640 x 480 the button takes x from 588 and y from 255 to 342. At half that size y 171
// corresponds to 342 and hits, while 172 corresponds to 344 and misses.
TEST_P(StartButton, IsTheRightEdgeBetweenTwoHeights) {
    const ButtonCase& c = GetParam();
    EXPECT_EQ(IsOnStartButton(c.x, c.y, c.width, c.height), c.hit);
}

INSTANTIATE_TEST_SUITE_P(
    Points, StartButton,
    testing::Values(ButtonCase{588, 255, 640, 480, true}, ButtonCase{587, 300, 640, 480, false},
                    ButtonCase{639, 342, 640, 480, true}, ButtonCase{639, 343, 640, 480, false},
                    ButtonCase{600, 254, 640, 480, false}, ButtonCase{294, 128, 320, 240, true},
                    ButtonCase{293, 150, 320, 240, false}, ButtonCase{300, 127, 320, 240, false},
                    ButtonCase{300, 171, 320, 240, true}, ButtonCase{300, 172, 320, 240, false}));

} // namespace
