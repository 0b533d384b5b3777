// The front end walked through the options and into the campaign: the real program runs
// offscreen in a copy of the runtime folder, keys go through the platform's event queue, and
// each screen is checked, beyond its picture, for the history, briefing and pause it should
// have.

#include "app/frontend/LoadingScreen.h"
#include "tests/app/WalkFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using SM = ScreenManager;
using walk::Check;
using walk::Down;
using walk::kEnter;
using walk::kEscape;
using walk::Press;

// Copies the history into a vector so that a test can compare its length, order and content in one
// expectation. Index 0 is the oldest entry, which is why the main menu comes first in the check
// below.
std::vector<int32_t> HistoryOf(const ScreenManager& screens) {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < screens.GetHistoryCount(); ++i)
        ids.push_back(screens.GetHistoryAt(i));
    return ids;
}

class FrontEndWalk : public RuntimeWalkFixture {};

// The steps share one running program, so the key counts depend on the selection that earlier
// steps left behind: adding, removing or reordering a step can send a later Enter to another item.
TEST_F(FrontEndWalk, FromTheMainMenuThroughTheOptionsToTheCampaignAndItsInGameMenu) {
    const Check text = ExpectMenuPageText;
    const std::vector<walk::Step> steps = {
        {"main-menu", [] {}, SM::kMainMenu, false, text},
        {"options", [] { Down(2), Press(kEnter); }, SM::kOptions, false, text},
        {"graphics", [] { Down(1), Press(kEnter); }, SM::kOptionGraphics, false,
         [](const Screenshot& shot) {
             ExpectMenuPageText(shot);
             // The screen being shown is not part of its own history: on the graphics page the
             // list holds just the two screens passed on the way there.
             EXPECT_EQ(HistoryOf(*gApplication.mScreens),
                       (std::vector<int32_t>{SM::kMainMenu, SM::kOptions}));
         }},
        {"options-again", [] { Press(kEscape); }, SM::kOptions, false, text},
        {"camera-keys", [] { Down(2), Press(kEnter); }, SM::kCustomizeControls1, false, text},
        {"options-back", [] { Press(kEscape); }, SM::kOptions},
        {"main-menu-back", [] { Press(kEscape); }, SM::kMainMenu},
        {"campaign", [] { Press(kEnter); }, SM::kCampaign, false, text},
        {"briefing", [] { Press(kEnter); }, SM::kLoading, false,
         [](const Screenshot& shot) {
             const LoadingScreen* loading = GetLoadingScreen();
             // A failed ASSERT returns from this lambda alone, which is enough to keep the lines
             // below from using a null pointer.
             ASSERT_NE(loading, nullptr);
             EXPECT_EQ(loading->GetMode(), LoadingScreen::kSinglePlayer);
             EXPECT_FALSE(loading->GetBriefing().IsEmpty()) << "the first mission's briefing";
             // The screen to follow is already chosen while the briefing is up; the Enter of the
             // next step leads there.
             EXPECT_EQ(gApplication.mNextScreen, SM::kLoadedGame);
             EXPECT_TRUE(gApplication.mFlags & Application::kGameRunning);
             EXPECT_GT(shot.TextPixels(100, 60, 640, 90), 5) << "the briefing's first line";
         }},
        {"game", [] { Press(kEnter); }, SM::kLoadedGame, true,
         [](const Screenshot&) {
             EXPECT_EQ(GetLoadingScreen(), nullptr) << "the loading screen went with its screen";
             // The menus that led here are gone from the history once the game runs, so none of
             // them is left to return to.
             EXPECT_EQ(gApplication.mScreens->GetHistoryCount(), 0);
             EXPECT_EQ(gApplication.mPaused, 0);
         }},
        {"in-game-menu", [] { Press(kEscape); }, SM::kInGameMenu, false,
         [](const Screenshot& shot) {
             ExpectMenuPageText(shot);
             EXPECT_EQ(gApplication.mPaused, 1) << "the host pauses behind its menu";
         }},
    };
    const WalkResult result = Walk(steps, "walk-");
    // Stops at the walk's own message, since the comparisons below mean little for a walk that
    // broke off.
    ASSERT_TRUE(result.failure.empty()) << result.failure;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(mHitLimit);
    // No screen came between the steps' own.
    EXPECT_EQ(result.screensVisited, walk::ExpectedScreens(steps));
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
