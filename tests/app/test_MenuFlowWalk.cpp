// The front end walked end to end: the real program runs offscreen in a copy of the runtime
// folder, and the walk injects keys through the platform's event queue, frame by frame, waits
// for each screen, checks it and takes its screenshot (kept in QV_KEEP_SCREENSHOTS=<dir>).
//
// The walk is a list of steps; later parts of the game append theirs (in-game menu, save and
// load, quitting through the credits) to kFrontEndWalk.

#include "app/LoadingScreen.h"
#include "app/MainLoop.h"
#include "common/renderer/FontManager.h"
#include "common/renderer/Renderer.h"
#include "platform/window/EventInjection.h"
#include "tests/app/GameRunFixture.h"
#include "tests/app/test_MenuPageFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

namespace fs = std::filesystem;
using SM = ScreenManager;

constexpr uint8_t kScanEscape = 0x01, kScanEnter = 0x1C, kScanDown = 0x50;

void Press(uint8_t scanCode, bool extended = false) {
    platform::InjectKey(scanCode, extended, true);
    platform::InjectKey(scanCode, extended, false);
}

void Down(int times) {
    for (int i = 0; i < times; ++i)
        Press(kScanDown, true);
}

// What the walk checks on a screen before it moves on; failures are reported by gtest.
using Check = std::function<void(const Screenshot&)>;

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

// The page shows its text: some pixels of the menu colour where the first item is.
void ExpectPageText(const Screenshot& shot) {
    const MenuPage* page = gApplication.mMenuPage;
    ASSERT_NE(page, nullptr);
    ASSERT_GT(page->GetItemCount(), 0);
    const MenuItem& first = *page->GetItem(0);
    const int32_t x = page->GetDrawnX(first);
    EXPECT_GT(shot.TextPixels(x, first.y, x + 60, first.y + first.fontHeight), 5)
        << "the page's first item is drawn";
}

const std::vector<WalkStep> kFrontEndWalk = {
    {SM::kMainMenu, "walk-01-main-menu", ExpectPageText, [] { Down(2), Press(kScanEnter); }},
    {SM::kOptions, "walk-02-options", ExpectPageText, [] { Down(1), Press(kScanEnter); }},
    {SM::kOptionGraphics, "walk-03-graphics",
     [](const Screenshot& shot) {
         ExpectPageText(shot);
         EXPECT_EQ(HistoryOf(*gApplication.mScreens),
                   (std::vector<int32_t>{SM::kMainMenu, SM::kOptions}));
     },
     [] { Press(kScanEscape); }},
    {SM::kOptions, "walk-04-options-again", ExpectPageText, [] { Down(2), Press(kScanEnter); }},
    {SM::kCustomizeControls1, "walk-05-camera-keys", ExpectPageText, [] { Press(kScanEscape); }},
    {SM::kOptions, nullptr, nullptr, [] { Press(kScanEscape); }},
    {SM::kMainMenu, nullptr, nullptr, [] { Press(kScanEnter); }},
    {SM::kCampaign, "walk-06-campaign", ExpectPageText, [] { Press(kScanEnter); }},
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
         ExpectPageText(shot);
         EXPECT_EQ(gApplication.mPaused, 1) << "the host pauses behind its menu";
     },
     nullptr},
};

class FrontEndWalk : public GameRunFixture {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        const std::string game = FindGameDirectory();
        if (game.empty() || !fs::exists(game + "/Fonts/qtfont13.bmp") ||
            !fs::exists(game + "/bitmaps/640x480/Loading.bmp"))
            GTEST_SKIP() << "the runtime folder has no fonts or menu pictures: build the data";
        fs::copy(game, mDir.Path(), fs::copy_options::recursive);
    }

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
            mFonts.reset();
            RequestQuit();
            return;
        }
        const WalkStep& step = mSteps[mStep];
        if (screen != step.screen)
            return;
        if (step.screenshot)
            Shoot(step);
        ++mStep;
        if (step.act)
            step.act();
    }

    void Shoot(const WalkStep& step) {
        // Until the game makes its own, the menus' fonts come from a font manager of the walk.
        if (!gSmallFont && (gApplication.mFlags & Application::kRendererRunning))
            mFonts = std::make_unique<FontManager>(gApplication.GetScreenWidth());
        gRenderer.Render();
        const std::string path = mDir.Path() + "/" + step.screenshot + ".bmp";
        ASSERT_TRUE(gRenderer.SaveScreenshot(path.c_str())) << step.screenshot;
        if (const char* keep = std::getenv("QV_KEEP_SCREENSHOTS")) {
            fs::create_directories(keep);
            fs::copy_file(path, std::string(keep) + "/" + step.screenshot + ".bmp",
                          fs::copy_options::overwrite_existing);
        }
        Screenshot shot;
        ASSERT_TRUE(shot.Load(path));
        if (step.check) {
            SCOPED_TRACE(step.screenshot);
            step.check(shot);
        }
    }

    std::vector<WalkStep> mSteps = kFrontEndWalk;
    size_t mStep = 0;
    std::vector<int32_t> mScreensSeen;
    std::unique_ptr<FontManager> mFonts;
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
