// The end of a campaign mission walked in the real program: the victory scene, the statistics
// revealed icon by icon, the campaign state saved, and back to the main menu.

#include "app/frontend/GameStatistics.h"
#include "app/saves/CampaignState.h"
#include "tests/app/WalkFixture.h"

#include "server/RealServer.h"
#include "server/ServerFront.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

using SM = ScreenManager;
using walk::kEnter;
using walk::kEscape;
using walk::Press;

// An army's statistics as the host server keeps them: kills, razings and anima gathered.
void SetStatistics(int32_t army, int32_t kills, int32_t razings, std::array<float, 3> anima) {
    PlayerStats stats;
    stats.mCreatureKills = kills;
    stats.mStructureKills = razings;
    std::copy(anima.begin(), anima.end(), std::begin(stats.mAnimaGathered));
    SetPlayerStats(army, &stats);
}

void WinTheMission() {
    // 7 kills, 3 razings, and anima worth 3, 2 and 1 icons.
    SetStatistics(1, 7, 3, {2400.0f, 1200.0f, 400.0f});
    gApplication.mScreens->SetScreen(SM::kVictoryScene);
}

// The main menu's own game is not a campaign: its end shows the armies side by side.
void LoseTheSkirmish() {
    auto* host = dynamic_cast<RealServer*>(GetServer());
    ASSERT_NE(host, nullptr) << "the main menu's game is hosted here";
    for (int32_t army = 1; army < kPlayerCount; ++army)
        host->GetRecord(army)->mPresent = army <= 3 ? 1 : 0;
    SetStatistics(1, 2, 0, {500.0f, 0.0f, 0.0f});
    SetStatistics(2, 9, 4, {3000.0f, 0.0f, 0.0f});
    SetStatistics(3, 5, 1, {0.0f, 0.0f, 0.0f});
    gApplication.mScreens->SetScreen(SM::kDefeatScene);
}

// Rows at 640 x 480, and where the values end.
constexpr int kArmyRowsY[] = {73, 133, 193};
constexpr int kKillsRowY = 193, kTotalRowY = 391, kValuesRight = 614;

int ValuePixels(const Screenshot& shot, int rowY) {
    return shot.TextPixels(kValuesRight - 80, rowY, kValuesRight, rowY + 16);
}

class EndGameWalk : public RuntimeWalkFixture {};

TEST_F(EndGameWalk, AWonMissionRevealsItsStatisticsSavesTheCampaignAndLeadsToTheMainMenu) {
    const std::vector<walk::Step> steps = walk::ThenQuitThroughTheCredits({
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
    });
    const WalkResult result = Walk(steps, "endgame_");
    ASSERT_TRUE(result.failure.empty()) << result.failure;
    EXPECT_EQ(result.screensSeen, walk::ExpectedScreens(steps));
    EXPECT_FALSE(mHitLimit);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(FileExists(kCampaignStateFileName)) << "a won mission saves the campaign state";
}

TEST_F(EndGameWalk, ALostSkirmishShowsEveryArmyOnItsTabs) {
    constexpr uint8_t kRightArrow = 0x4D;
    const auto everyArmyHasItsValue = [](const Screenshot& shot) {
        for (int rowY : kArmyRowsY)
            EXPECT_GT(ValuePixels(shot, rowY), 5) << "the row at " << rowY;
    };
    const std::vector<walk::Step> steps = walk::ThenQuitThroughTheCredits({
        {"main_menu", [] {}, SM::kMainMenu},
        {"defeat_scene", LoseTheSkirmish, SM::kDefeatScene},
        {"statistics_totals", [] { Press(kEnter); }, SM::kDefeatStats, true, everyArmyHasItsValue,
         600},
        {"statistics_kills",
         [] {
             for (int tab = 0; tab < 3; ++tab)
                 Press(kRightArrow, true);
         },
         SM::kDefeatStats, false, everyArmyHasItsValue, 3800}, // 16 kills, one every 200 ms
        {"main_menu_again", [] { Press(kEscape); }, SM::kMainMenu},
    });
    const WalkResult result = Walk(steps, "skirmish_");
    ASSERT_TRUE(result.failure.empty()) << result.failure;
    EXPECT_EQ(result.screensSeen, walk::ExpectedScreens(steps));
    EXPECT_EQ(result.exitCode, 0);
}

} // namespace
