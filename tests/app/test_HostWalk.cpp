// A network game hosted through the menus, walked in the real program on loopback: the lobby
// lists the host, the host starts alone, and leaving through the server's quit confirmation
// tells the (absent) clients and ends on the main menu.

#include "app/frontend/MenuPage.h"
#include "app/settings/Settings.h"
#include "server/NetGlue.h"
#include "server/NetworkGame.h"
#include "server/ServerFront.h"
#include "tests/app/NetworkTestPorts.h"
#include "tests/app/WalkFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using SM = ScreenManager;
using walk::ClickMenuItem;
using walk::Down;
using walk::kEnter;
using walk::kEscape;
using walk::Press;

class HostWalk : public RuntimeWalkFixture {
protected:
    void TearDown() override {
        RuntimeWalkFixture::TearDown();
        gnet::Glue().SetLoopbackOnly(false);
    }
};

bool PageHasItem(const std::string& text) {
    const MenuPage* page = gApplication.mMenuPage;
    for (int32_t i = 0; page && i < page->GetItemCount(); ++i)
        if (page->GetItem(i) && page->GetItem(i)->text == text)
            return true;
    return false;
}

// The host page's victory choices, in the order the page offers them.
enum VictoryChoice : int32_t { kDestroyTheHive = 0, kDestroyEverything = 1, kAsTheMapSays = 2 };

// Fills in the host page as a player would and opens the lobby, listening on loopback only.
void HostOnLoopback(VictoryChoice victory) {
    gnet::Glue().SetLoopbackOnly(true);
    gApplication.mSettings->ConnectPort = FreeConnectPort();
    gApplication.mSettings->AnnouncePort = FreeAnnouncePortForGame();
    MenuPage& page = *gApplication.mMenuPage;
    page.GetItem(2)->text = "Ada";
    page.GetItem(16)->text = "Vorlanx";
    MenuItem& choice = *page.GetItem(14);
    ASSERT_LT(int32_t(victory), choice.GetValueCount());
    choice.valueIndex = victory;
    choice.text = choice.values[size_t(victory)];
    Down(8), Press(kEnter);
}

// Pixels in the rectangle of the deep blue the maps' pictures give water.
int LakePixels(const Screenshot& shot, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const auto c = shot.At(x, y);
            count += c[2] > 100 && c[0] < 60 && c[1] < 110; // r, g, b
        }
    return count;
}

TEST_F(HostWalk, TheHostWaitsInItsLobbyStartsAloneAndClosesTheServer) {
    bool listening = false;
    std::vector<walk::Step> steps = {
        {"main_menu", [] {}, SM::kMainMenu},
        {"multiplayer", [] { Down(1), Press(kEnter); }, SM::kMultiplayer},
        {"new_game", [] { Press(kEnter); }, SM::kNetNewGame, false,
         [](const Screenshot& shot) {
             // The first network map is the page's choice, and its picture shows in the lower
             // right corner: the lake in its middle is the only deep blue on the page.
             EXPECT_EQ(gApplication.mMenuPage->GetItem(16)->text, "Four Springs");
             EXPECT_GT(LakePixels(shot, 640 - 20 - 128, 480 - 20 - 128, 620, 460), 50);
         }},
        {"lobby", [] { HostOnLoopback(kDestroyTheHive); }, SM::kLobby, false,
         [&listening](const Screenshot& shot) {
             listening = gnet::Glue().GetListeningPort() != 0 && GetHostSession() != nullptr;
             EXPECT_TRUE(PageHasItem("Ada")) << "the lobby lists the host";
             EXPECT_GT(shot.TextPixels(0, 0, 640, 480), 100) << "the lobby's page";
         }},
        // Alone under the hive rule the host would win at once: its script decides here, as
        // "vc=2" has it.
        {"game",
         [] {
             gApplication.mSetup.victoryConditions = 2;
             ClickMenuItem("Start the game", true);
         },
         SM::kNetworkGame, false, [](const Screenshot&) { EXPECT_TRUE(IsNetworked()); }},
        {"menu", [] { Press(kEscape); }, SM::kMultiplayerInGameMenu},
        {"quit_confirm", [] { Press(kEnter); }, SM::kNetSrvrQuitConfirm},
        {"closed", [] { Press(kEnter); }, SM::kMainMenu, false,
         [](const Screenshot&) { EXPECT_EQ(GetHostSession(), nullptr) << "the session ended"; }},
    };
    steps = walk::ThenQuitThroughTheCredits(std::move(steps));
    const WalkResult result = Walk(steps, "host_");
    ASSERT_TRUE(result.failure.empty()) << result.failure;
    EXPECT_EQ(result.screensSeen, walk::ExpectedScreens(steps));
    EXPECT_TRUE(listening) << "the lobby's host listens for clients";
    EXPECT_FALSE(mHitLimit);
    EXPECT_EQ(result.exitCode, 0);
}

// Every army but the host's is absent, so under the hive rule the host's hive is the last one
// standing: the victory check ends the game on the first frame, and the host sees its victory.
TEST_F(HostWalk, ALoneHostUnderTheHiveRuleWinsAtOnce) {
    std::vector<walk::Step> steps = {
        {"main_menu", [] {}, SM::kMainMenu},
        {"multiplayer", [] { Down(1), Press(kEnter); }, SM::kMultiplayer},
        {"new_game", [] { Press(kEnter); }, SM::kNetNewGame},
        {"lobby", [] { HostOnLoopback(kDestroyTheHive); }, SM::kLobby},
        {"victory", [] { ClickMenuItem("Start the game", true); }, SM::kVictoryScene, false,
         [](const Screenshot& shot) {
             EXPECT_TRUE(IsNetworked());
             ASSERT_NE(GetServer(), nullptr);
             EXPECT_EQ(GetServer()->GetGameState(), 1) << "won";
             EXPECT_GT(shot.TextPixels(0, 0, 640, 60), 20) << "the game-over text";
         }},
        {"statistics", [] { Press(kEnter); }, SM::kVictoryStats, true, nullptr, 600},
        {"main_menu_again", [] { Press(kEscape); }, SM::kMainMenu},
    };
    steps = walk::ThenQuitThroughTheCredits(std::move(steps));
    const WalkResult result = Walk(steps, "host_alone_");
    ASSERT_TRUE(result.failure.empty()) << result.failure;
    EXPECT_EQ(result.screensSeen, walk::ExpectedScreens(steps));
    EXPECT_FALSE(mHitLimit);
    EXPECT_EQ(result.exitCode, 0);
}

} // namespace
