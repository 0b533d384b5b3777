// The whole front end, driven like a player: keys through the platform's event queue, frame by
// frame, offscreen. A screenshot of every screen goes into "walk_shots" beside the tests.

#include "tests/app/GameRunFixture.h"
#include "tests/app/test_MenuPageFixtures.h"

#include "app/SaveIndex.h"
#include "app/ScreenManager.h"
#include "common/renderer/Renderer.h"
#include "foundation/String.h"
#include "platform/window/EventInjection.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using SM = ScreenManager;
namespace fs = std::filesystem;

// The tests start in the build directory; the run then enters a directory of its own.
const fs::path kStartDirectory = fs::current_path();

constexpr uint8_t kEscape = 0x01, kEnter = 0x1C, kDownArrow = 0x50;

void Press(uint8_t scanCode, bool extended = false) {
    platform::InjectKey(scanCode, extended, true);
    platform::InjectKey(scanCode, extended, false);
}

void Down(int times) {
    for (int i = 0; i < times; ++i)
        Press(kDownArrow, true);
}

void Type(const char* scanCodes) {
    for (const char* c = scanCodes; *c; ++c)
        Press(uint8_t(*c));
}

struct Step {
    const char* name;
    std::function<void()> action;
    int32_t expectedScreen;
    bool repeatUntilThere = false; // for screens that take input only once they are ready
};

class WholeFrontEndWalk : public GameRunFixture {
protected:
    void SetUp() override {
        GameRunFixture::SetUp();
        // The runtime folder, with the generated fonts and pictures, so the shots show the screens.
        const std::string game = FindGameDirectory();
        if (game.empty())
            GTEST_SKIP() << "the runtime folder was not built";
        fs::copy(game, mDir.Path(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        mShots = kStartDirectory / "walk_shots";
        fs::create_directories(mShots);
    }

    void Shoot(size_t index, const char* name) {
        const std::string file = (mShots / (std::to_string(index) + "_" + name + ".bmp")).string();
        gRenderer.SaveScreenshot(String(file.c_str()));
    }

    fs::path mShots;
};

} // namespace

TEST_F(WholeFrontEndWalk, FromStartThroughAGameSaveAndLoadToTheCredits) {
    const std::vector<Step> steps = {
        {"main_menu", [] {}, SM::kMainMenu},
        {"options", [] { Down(2), Press(kEnter); }, SM::kOptions},
        {"graphics", [] { Down(1), Press(kEnter); }, SM::kOptionGraphics},
        {"options_again", [] { Press(kEscape); }, SM::kOptions},
        {"main_menu_again", [] { Press(kEscape); }, SM::kMainMenu},
        {"campaign", [] { Press(kEnter); }, SM::kCampaign},
        {"loading", [] { Press(kEnter); }, SM::kLoading},
        {"game", [] { Press(kEnter); }, SM::kLoadedGame, true},
        {"in_game_menu", [] { Press(kEscape); }, SM::kInGameMenu},
        {"save_page", [] { Down(2), Press(kEnter); }, SM::kSaveGame},
        {"save_name", [] { Down(1), Press(kEnter), Type("\x11\x1e\x26\x25"); }, SM::kSaveGame},
        {"saved_back_in_game", [] { Press(kEnter); }, SM::kLoadedGame},
        {"in_game_menu_again", [] { Press(kEscape); }, SM::kInGameMenu},
        {"load_page", [] { Down(3), Press(kEnter); }, SM::kLoadGame},
        {"loading_save", [] { Down(1), Press(kEnter); }, SM::kLoading},
        {"loaded_game", [] { Press(kEnter); }, SM::kLoadedGame, true},
        {"in_game_menu_last", [] { Press(kEscape); }, SM::kInGameMenu},
        {"quit_confirm", [] { Down(5), Press(kEnter); }, SM::kQuitConfirm},
        {"credits", [] { Press(kEnter); }, SM::kCredits},
        {"quit", [] { Press(kEscape); }, SM::kQuit},
    };
    constexpr uint32_t kSettleFrames = 4, kRetryFrames = 15, kStepLimit = 120;

    size_t step = 0;
    uint32_t sinceAction = 0;
    bool acted = false;
    std::vector<std::string> failures;
    std::vector<int32_t> screensSeen;
    // Windowed, so that a frame is copied to the screen and stays in the back buffer.
    const int code = Run(
        "window",
        [&](uint32_t) {
            if (step >= steps.size() || !gApplication.mScreens)
                return;
            const Step& s = steps[step];
            const int32_t screen = gApplication.mScreens->GetCurrentScreen();
            if (!acted) {
                if (!gApplication.mActive)
                    platform::InjectFocus(true); // the desktop gives a new window the focus
                if (screen == SM::kLogoMovie || screen == SM::kIntroMovie)
                    return; // the movies end on their own
                s.action();
                acted = true;
                sinceAction = 0;
                return;
            }
            ++sinceAction;
            if (screen == s.expectedScreen && sinceAction >= kSettleFrames) {
                screensSeen.push_back(screen);
                Shoot(step, s.name);
                ++step;
                acted = false;
                return;
            }
            if (s.repeatUntilThere && sinceAction % kRetryFrames == 0)
                s.action();
            if (sinceAction > kStepLimit) {
                failures.push_back(std::string(s.name) + ": screen " + std::to_string(screen) +
                                   " instead of " + std::to_string(s.expectedScreen));
                step = steps.size();
                RequestQuit();
            }
        },
        2000);

    // The quit screen ends the main loop before another frame: no hook call sees it.
    if (step + 1 == steps.size() && steps.back().expectedScreen == SM::kQuit && code == 0 &&
        !mHitLimit) {
        screensSeen.push_back(SM::kQuit);
        ++step;
    }
    ASSERT_TRUE(failures.empty()) << failures.front();
    std::vector<int32_t> expectedScreens;
    for (const Step& s : steps)
        expectedScreens.push_back(s.expectedScreen);
    EXPECT_EQ(screensSeen, expectedScreens);
    EXPECT_FALSE(mHitLimit);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(FileExists("QT.svs"));
    if (FileExists("QT.svs")) {
        EXPECT_EQ(fs::file_size(mDir.Path() + "/QT.svs"), SaveIndex::kFileSize);
    }
    SaveIndex saves(".\\Save\\");
    EXPECT_TRUE(saves.Load());
    uint8_t used = 0;
    String name;
    uint32_t saveTime = 0;
    ASSERT_TRUE(saves.GetSlotInfo(1, 1, used, name, saveTime));
    EXPECT_EQ(used, 1);
    EXPECT_STREQ(name.GetText(), "walk");
}
