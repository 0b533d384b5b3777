#pragma once
// What the walks through the real program share: keys sent through the platform's event queue,
// a copy of the runtime folder to run in, and screenshots that are checked and kept in
// "walk_shots" beside the tests, to be looked at.

#include "app/MainLoop.h"
#include "app/ScriptedRunNetwork.h"
#include "app/frontend/MenuFlowNetwork.h"
#include "app/frontend/ScreenManager.h"
#include "common/renderer/Renderer.h"
#include "foundation/String.h"
#include "platform/window/EventInjection.h"
#include "server/ServerFront.h"
#include "tests/app/GameRunFixture.h"
#include "tests/app/test_MenuPageFixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace walk {

constexpr uint8_t kEscape = 0x01, kEnter = 0x1C, kDownArrow = 0x50;

inline void Press(uint8_t scanCode, bool extended = false) {
    platform::InjectKey(scanCode, extended, true);
    platform::InjectKey(scanCode, extended, false);
}

inline void Down(int times) {
    for (int i = 0; i < times; ++i)
        Press(kDownArrow, true);
}

// Types scan codes, one a character.
inline void Type(const char* scanCodes) {
    for (const char* c = scanCodes; *c; ++c)
        Press(uint8_t(*c));
}

// Presses the left button on the current page's item with this text, as a player with the
// mouse: one press selects it, a second press in the same series (a double click) activates it.
inline bool ClickMenuItem(const char* text, bool activate) {
    if (ClickMenuItemWithText(text, activate))
        return true;
    ADD_FAILURE() << "no item \"" << text << "\" on the page";
    return false;
}

using Check = std::function<void(const Screenshot&)>;

// One step of a walk: act, wait for the screen, then shoot and check it.
struct Step {
    const char* name;
    std::function<void()> action;
    int32_t expectedScreen;
    bool repeatUntilThere = false; // for screens that take input only once they are ready
    Check check = nullptr;         // what the screenshot must show
    int settleMs = 0;              // real time to let pass before the shot
    bool duringMovie = false;      // acts while a movie plays instead of waiting for its end
    std::function<bool()> until = nullptr; // what else must hold before the shot (game time)
};

// Ends a walk the way a player leaves from the main menu: Quit, the credits, then a key.
inline std::vector<Step> ThenQuitThroughTheCredits(std::vector<Step> steps) {
    steps.push_back({"credits", [] { ClickMenuItem("Quit", true); }, ScreenManager::kCredits});
    steps.push_back({"quit", [] { Press(kEscape); }, ScreenManager::kQuit});
    return steps;
}

inline std::vector<int32_t> ExpectedScreens(const std::vector<Step>& steps) {
    std::vector<int32_t> screens;
    for (const Step& step : steps)
        screens.push_back(step.expectedScreen);
    return screens;
}

// The tests start in the build directory; every run then enters a directory of its own.
inline const std::filesystem::path kStartDirectory = std::filesystem::current_path();

} // namespace walk

class RuntimeWalkFixture : public GameRunFixture {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        GameRunFixture::SetUp();
        const std::string game = FindGameDirectory();
        if (game.empty() || !fs::exists(game + "/Fonts/qtfont13.bmp") ||
            !fs::exists(game + "/bitmaps/640x480/Loading.bmp"))
            GTEST_SKIP() << "the runtime folder has no fonts or menu pictures: build the data";
        const auto overwrite = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
        fs::copy(game, mDir.Path(), overwrite);
        // The demo's walks reach the demo through the campaign menu: in their copy of the
        // folder the campaign's first mission is the demo.
        if (!PlaysTheCampaignsOwnMissions())
            for (const char* extension : {".kav", ".bmp"})
                fs::copy(game + "/Scenarios/Vorlanx" + extension,
                         mDir.Path() + "/Campaign/Mission01" + extension, overwrite);
        mShots = walk::kStartDirectory / "walk_shots";
        fs::create_directories(mShots);
    }
    virtual bool PlaysTheCampaignsOwnMissions() const { return false; }
    void TearDown() override {
        // What a walk set in the server and the network is not the next test's.
        ShutdownServer();
        SetFrontEndNetwork(nullptr);
        GameRunFixture::TearDown();
    }

    // Keeps the back buffer's last frame as "<name>.bmp" and lets the check look at it.
    void Shoot(const std::string& name, const walk::Check& check = nullptr) {
        const std::string file = (mShots / (name + ".bmp")).string();
        ASSERT_TRUE(gRenderer.SaveScreenshot(String(file.c_str()))) << name;
        Screenshot shot;
        ASSERT_TRUE(shot.Load(file)) << name;
        if (check) {
            SCOPED_TRACE(name);
            check(shot);
        }
    }

    struct WalkResult {
        int exitCode = 0;
        std::vector<int32_t> screensSeen;    // one a step, in order
        std::vector<int32_t> screensVisited; // every change of screen, the movies aside
        std::string failure;                 // the step that never reached its screen
    };

    // Runs the game windowed (so that a frame stays in the back buffer) through the steps;
    // each step's shot is kept as "<index>_<name>.bmp". The movies end on their own, and the
    // game is asked to quit once the last step is done.
    WalkResult Walk(const std::vector<walk::Step>& steps, const char* prefix = "",
                    const char* commandLine = "window", uint32_t frameLimit = 2000) {
        using SM = ScreenManager;
        constexpr uint32_t kSettleFrames = 4, kRetryFrames = 15, kStepLimit = 120;
        WalkResult result;
        size_t step = 0;
        uint32_t sinceAction = 0;
        bool acted = false;
        auto actedAt = std::chrono::steady_clock::now();
        result.exitCode = Run(
            commandLine,
            [&](uint32_t) {
                if (!gApplication.mScreens)
                    return;
                const int32_t screen = gApplication.mScreens->GetCurrentScreen();
                const bool movie = screen == SM::kLogoMovie || screen == SM::kIntroMovie;
                std::vector<int32_t>& visited = result.screensVisited;
                if (!movie && (visited.empty() || visited.back() != screen))
                    visited.push_back(screen);
                if (step >= steps.size()) {
                    RequestQuit();
                    return;
                }
                const walk::Step& s = steps[step];
                if (!acted) {
                    if (!gApplication.mActive)
                        platform::InjectFocus(true); // the desktop gives a new window the focus
                    if (movie && screen != s.expectedScreen && !s.duringMovie)
                        return;
                    s.action();
                    acted = true;
                    sinceAction = 0;
                    actedAt = std::chrono::steady_clock::now();
                    return;
                }
                ++sinceAction;
                const auto waited = std::chrono::steady_clock::now() - actedAt;
                if (screen == s.expectedScreen && sinceAction >= kSettleFrames &&
                    waited >= std::chrono::milliseconds(s.settleMs) && (!s.until || s.until())) {
                    result.screensSeen.push_back(screen);
                    Shoot(prefix + std::to_string(step) + "_" + s.name, s.check);
                    ++step;
                    acted = false;
                    return;
                }
                if (s.repeatUntilThere && screen != s.expectedScreen &&
                    sinceAction % kRetryFrames == 0)
                    s.action();
                if (sinceAction > kStepLimit && screen != s.expectedScreen) {
                    result.failure = std::string(s.name) + ": screen " + std::to_string(screen) +
                                     " instead of " + std::to_string(s.expectedScreen);
                    step = steps.size();
                    RequestQuit();
                }
            },
            frameLimit);
        // The quit screen ends the main loop before another frame: no hook call sees it.
        if (step + 1 == steps.size() && steps.back().expectedScreen == SM::kQuit &&
            result.exitCode == 0 && !mHitLimit) {
            result.screensSeen.push_back(SM::kQuit);
            result.screensVisited.push_back(SM::kQuit);
        }
        return result;
    }

    // Cuts every saved game short after its set-up block, as a crash while copying it would:
    // the load page still takes it, the load itself fails.
    void DamageTheSaves() const {
        for (const auto& entry : std::filesystem::directory_iterator(mDir.Path() + "/Save"))
            std::filesystem::resize_file(entry.path(), 700);
    }

    // From the start into a campaign game, saved once under "walk" into the second slot, and
    // back in the game.
    static std::vector<walk::Step> StepsToASavedGame() {
        using SM = ScreenManager;
        using namespace walk;
        return {
            {"main_menu", [] {}, SM::kMainMenu},
            {"campaign", [] { Press(kEnter); }, SM::kCampaign},
            {"loading", [] { Press(kEnter); }, SM::kLoading},
            {"game", [] { Press(kEnter); }, SM::kLoadedGame, true},
            {"in_game_menu", [] { Press(kEscape); }, SM::kInGameMenu},
            {"save_page", [] { Down(2), Press(kEnter); }, SM::kSaveGame},
            {"save_name", [] { Down(1), Press(kEnter), Type("\x11\x1e\x26\x25"); }, SM::kSaveGame},
            {"saved_back_in_game", [] { Press(kEnter); }, SM::kLoadedGame}};
    }

    // After the saved game, onto the load page with that save damaged: choosing it is the
    // next step.
    std::vector<walk::Step> StepsToADamagedSave() {
        using SM = ScreenManager;
        using namespace walk;
        std::vector<Step> steps = StepsToASavedGame();
        steps.push_back({"in_game_menu_again", [] { Press(kEscape); }, SM::kInGameMenu});
        steps.push_back({"load_page",
                         [this] {
                             DamageTheSaves();
                             Down(3), Press(kEnter);
                         },
                         SM::kLoadGame});
        return steps;
    }

    std::filesystem::path mShots;
};
