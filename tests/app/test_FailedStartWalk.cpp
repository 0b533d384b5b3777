// Games that cannot start, walked in the real program: each failure ends on the message screen
// with its own error, and a key from there leads back to the main menu.

#include "app/StringTable.h"
#include "app/settings/Settings.h"
#include "server/NetGlue.h"
#include "tests/app/NetworkTestPorts.h"
#include "tests/app/WalkFixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using SM = ScreenManager;
using walk::Down;
using walk::kEnter;
using walk::kEscape;
using walk::Press;

class FailedStartWalk : public RuntimeWalkFixture {
protected:
    // The message screen shows the error the failure left, and nothing else went wrong.
    walk::Step ShowsError(const char* name, std::function<void()> action, const char* key) {
        return {name, std::move(action), SM::kMessage, false, [key](const Screenshot& shot) {
                    EXPECT_STREQ(gApplication.mLastError.GetText(), GetString(key));
                    EXPECT_GT(shot.TextPixels(0, 380, 640, 400), 10) << "the error's text";
                }};
    }

    // The walk ends through the main menu and the credits.
    void ExpectWalked(std::vector<walk::Step> steps, const char* prefix) {
        // The main menu starts its background game again: the server must let it.
        steps.push_back({"main_menu_again", [] { Press(kEscape); }, SM::kMainMenu});
        steps = walk::ThenQuitThroughTheCredits(std::move(steps));
        const WalkResult result = Walk(steps, prefix);
        ASSERT_TRUE(result.failure.empty()) << result.failure;
        EXPECT_EQ(result.screensSeen, walk::ExpectedScreens(steps));
        EXPECT_FALSE(mHitLimit);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_TRUE(Boxes().empty());
    }
};

// Another program holds the connect port: the host cannot listen and shows its own error.
TEST_F(FailedStartWalk, AHostThatCannotStartShowsItsOwnError) {
    uint16_t port = 0;
    const nettest::RawSocket holder = nettest::RawSocket::Listener(port);
    ExpectWalked({{"main_menu", [] {}, SM::kMainMenu},
                  {"multiplayer", [] { Down(1), Press(kEnter); }, SM::kMultiplayer},
                  {"new_game", [] { Press(kEnter); }, SM::kNetNewGame},
                  ShowsError(
                      "host_failed",
                      [port] {
                          gnet::Glue().SetLoopbackOnly(true);
                          gApplication.mSettings->ConnectPort = port;
                          gApplication.mSettings->AnnouncePort = FreeAnnouncePortForGame();
                          // The demo's map, which the game reads before it is hosted.
                          gApplication.mMenuPage->GetItem(16)->text = "Vorlanx";
                          Down(8), Press(kEnter);
                      },
                      "ERR_HostGameFailed")},
                 "failed_host_");
}

TEST_F(FailedStartWalk, ADamagedSaveShowsTheLoadError) {
    std::vector<walk::Step> steps = StepsToADamagedSave();
    steps.push_back(ShowsError(
        "load_failed", [] { Down(1), Press(kEnter); }, "ERR_LoadGameFailed"));
    ExpectWalked(std::move(steps), "failed_load_");
}

} // namespace
