// The front end walked end to end: the real program runs offscreen in a copy of the runtime
// folder, and the walk injects keys through the platform's event queue, frame by frame, waits
// for each screen, checks it and takes its screenshot.
//
// The walk is a list of steps; later parts of the game append theirs (in-game menu, save and
// load, quitting through the credits) to kFrontEndWalk.

#include "app/LoadingScreen.h"
#include "app/MainLoop.h"
#include "tests/app/WalkFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using SM = ScreenManager;
using walk::Check;
using walk::Down;
using walk::Press;

constexpr uint8_t kScanEscape = walk::kEscape, kScanEnter = walk::kEnter;

struct WalkStep {
    int32_t screen;            // wait until this screen is current
    const char* screenshot;    // then keep its picture under this name
    Check check;               // look at it
    std::function<void()> act; // and send the input that leads on
};

std::vector<int32_t> HistoryOf(const ScreenManager& screens) {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < screens.GetHistoryCount(); ++i)
        ids.push_back(screens.GetHistoryAt(i));
    return ids;
}

const std::vector<WalkStep> kFrontEndWalk = {
    {SM::kMainMenu, "walk-01-main-menu", ExpectMenuPageText, [] { Down(2), Press(kScanEnter); }},
    {SM::kOptions, "walk-02-options", ExpectMenuPageText, [] { Down(1), Press(kScanEnter); }},
    {SM::kOptionGraphics, "walk-03-graphics",
     [](const Screenshot& shot) {
         ExpectMenuPageText(shot);
         EXPECT_EQ(HistoryOf(*gApplication.mScreens),
                   (std::vector<int32_t>{SM::kMainMenu, SM::kOptions}));
     },
     [] { Press(kScanEscape); }},
    {SM::kOptions, "walk-04-options-again", ExpectMenuPageText, [] { Down(2), Press(kScanEnter); }},
    {SM::kCustomizeControls1, "walk-05-camera-keys", ExpectMenuPageText,
     [] { Press(kScanEscape); }},
    {SM::kOptions, nullptr, nullptr, [] { Press(kScanEscape); }},
    {SM::kMainMenu, nullptr, nullptr, [] { Press(kScanEnter); }},
    {SM::kCampaign, "walk-06-campaign", ExpectMenuPageText, [] { Press(kScanEnter); }},
    {SM::kLoading, "walk-07-briefing",
     [](const Screenshot& shot) {
         const LoadingScreen* loading = GetLoadingScreen();
         ASSERT_NE(loading, nullptr);
         EXPECT_EQ(loading->GetMode(), LoadingScreen::kSinglePlayer);
         EXPECT_FALSE(loading->GetBriefing().IsEmpty()) << "the first mission's briefing";
         EXPECT_EQ(gApplication.mNextScreen, SM::kLoadedGame);
         EXPECT_TRUE(gApplication.mFlags & Application::kGameRunning);
         EXPECT_GT(shot.TextPixels(100, 60, 640, 90), 5) << "the briefing's first line";
     },
     [] { Press(kScanEnter); }},
    {SM::kLoadedGame, "walk-08-game",
     [](const Screenshot&) {
         EXPECT_EQ(GetLoadingScreen(), nullptr) << "the loading screen went with its screen";
         EXPECT_EQ(gApplication.mScreens->GetHistoryCount(), 0);
         EXPECT_EQ(gApplication.mPaused, 0);
     },
     [] { Press(kScanEscape); }},
    {SM::kInGameMenu, "walk-09-in-game-menu",
     [](const Screenshot& shot) {
         ExpectMenuPageText(shot);
         EXPECT_EQ(gApplication.mPaused, 1) << "the host pauses behind its menu";
     },
     nullptr},
};

class FrontEndWalk : public RuntimeWalkFixture {
protected:
    // Called after every frame: waits for the step's screen, checks and shoots it, acts.
    void OnFrame() {
        const int32_t screen = gApplication.mScreens->GetCurrentScreen();
        if (mScreensSeen.empty() || mScreensSeen.back() != screen)
            mScreensSeen.push_back(screen);
        if (screen == SM::kLogoMovie || screen == SM::kIntroMovie) {
            Press(kScanEscape); // no movie to watch here
            return;
        }
        if (mStep >= mSteps.size()) {
            RequestQuit();
            return;
        }
        const WalkStep& step = mSteps[mStep];
        if (screen != step.screen)
            return;
        if (step.screenshot) {
            gRenderer.Render(); // the screen has just been entered: draw it first
            Shoot(step.screenshot, step.check);
        }
        ++mStep;
        if (step.act)
            step.act();
    }

    std::vector<WalkStep> mSteps = kFrontEndWalk;
    size_t mStep = 0;
    std::vector<int32_t> mScreensSeen;
};

TEST_F(FrontEndWalk, FromTheMainMenuThroughTheOptionsToTheCampaignAndItsInGameMenu) {
    const int exitCode = Run(
        "window", [this](uint32_t) { OnFrame(); }, 600);
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(mHitLimit) << "the walk stopped at step " << mStep;
    EXPECT_EQ(mStep, mSteps.size());
    // The screens in the order they came, the movies aside.
    std::vector<int32_t> seen;
    for (int32_t screen : mScreensSeen)
        if (screen != SM::kLogoMovie && screen != SM::kIntroMovie)
            seen.push_back(screen);
    EXPECT_EQ(seen, (std::vector<int32_t>{SM::kMainMenu, SM::kOptions, SM::kOptionGraphics,
                                          SM::kOptions, SM::kCustomizeControls1, SM::kOptions,
                                          SM::kMainMenu, SM::kCampaign, SM::kLoading,
                                          SM::kLoadedGame, SM::kInGameMenu}));
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
