// The end of a campaign mission walked in the real program: the victory scene, the statistics
// revealed icon by icon, the campaign state saved, and back to the main menu.

#include "app/CampaignState.h"
#include "app/GameStatistics.h"
#include "tests/app/WalkFixture.h"

#include "standins/GameServerStandin.h"

#include <cstring>
#include <vector>

namespace {

using SM = ScreenManager;
using walk::Down;
using walk::kEnter;
using walk::kEscape;
using walk::Press;

// Army 1's record as the server keeps it: 7 kills, 3 razings and anima of the three kinds.
std::vector<uint8_t> VictoriousRecord() {
    std::vector<uint8_t> bytes(kPlayerSetupSize, 0);
    const int32_t kills = 7, razings = 3;
    const float anima[kStatisticsAnimaKinds] = {2400.0f, 1200.0f, 400.0f}; // 3, 2 and 1 icons
    std::memcpy(&bytes[0], &kills, 4);
    std::memcpy(&bytes[4], &razings, 4);
    std::memcpy(&bytes[8], anima, sizeof anima);
    return bytes;
}

void WinTheMission() {
    const std::vector<uint8_t> record = VictoriousRecord();
    SetPlayerSetup(1, record.data());
    gApplication.mScreens->SetScreen(SM::kVictoryScene);
}

// Rows of the campaign layout at 640 x 480, and where the values end.
constexpr int kKillsRowY = 193, kTotalRowY = 391, kValuesRight = 614;

int ValuePixels(const Screenshot& shot, int rowY) {
    return shot.TextPixels(kValuesRight - 80, rowY, kValuesRight, rowY + 16);
}

class EndGameWalk : public RuntimeWalkFixture {
protected:
    void TearDown() override {
        ResetServerStandin(); // the records set here are not the next test's
        RuntimeWalkFixture::TearDown();
    }
};

TEST_F(EndGameWalk, AWonMissionRevealsItsStatisticsSavesTheCampaignAndLeadsToTheMainMenu) {
    const std::vector<walk::Step> steps = {
        {"main_menu", [] {}, SM::kMainMenu},
        {"campaign", [] { Press(kEnter); }, SM::kCampaign},
        {"loading", [] { Press(kEnter); }, SM::kLoading},
        {"game", [] { Press(kEnter); }, SM::kLoadedGame, true},
        {"victory_scene", WinTheMission, SM::kVictoryScene, false,
         [](const Screenshot& shot) {
             EXPECT_GT(shot.TextPixels(0, 0, 640, 60), 20) << "the game-over text";
             EXPECT_EQ(gApplication.mFlags & Application::kMenuPointer, 0u);
         }},
        // The scene takes a key only after a moment.
        {"statistics_revealing", [] { Press(kEnter); }, SM::kVictoryStats, true,
         [](const Screenshot& shot) {
             EXPECT_GT(shot.TextPixels(20, 70, 200, 90), 5) << "the first label";
         },
         600},
        {"statistics", [] {}, SM::kVictoryStats, false,
         [](const Screenshot& shot) {
             EXPECT_GT(ValuePixels(shot, kKillsRowY), 5) << "7000 for the kills";
             EXPECT_GT(ValuePixels(shot, kTotalRowY), 5) << "the total";
         },
         3500}, // 16 icons, one every 200 ms
        {"main_menu_again", [] { Press(kEscape); }, SM::kMainMenu},
        {"credits", [] { Down(3), Press(kEnter); }, SM::kCredits},
        {"quit", [] { Press(kEscape); }, SM::kQuit},
    };
    const WalkResult result = Walk(steps, "endgame_");
    ASSERT_TRUE(result.failure.empty()) << result.failure;
    EXPECT_EQ(result.screensSeen, walk::ExpectedScreens(steps));
    EXPECT_FALSE(mHitLimit);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(FileExists(kCampaignStateFileName)) << "a won mission saves the campaign state";
}

} // namespace
