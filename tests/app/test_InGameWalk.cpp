// The in-game screen in the real program, played with the keyboard and the mouse: a chat line
// typed and sent shows over the view, a key and a panel button open and close the information
// window, and Escape leaves for the in-game menu.

#include "platform/window/EventInjection.h"
#include "tests/app/WalkFixture.h"
#include "ui/GameIntf.h"
#include "ui/InputHandler.h"

#include <string>
#include <vector>

namespace {

using SM = ScreenManager;
using walk::kEnter;
using walk::kEscape;
using walk::Press;

constexpr uint8_t kT = 0x14, kH = 0x23, kI = 0x17, kM = 0x32;

GameIntf& Interface() {
    return *gApplication.mGameIntf;
}

// A left click at a point of the 640 x 480 screen.
void Click(int x, int y) {
    platform::InjectMouseMove(x, y);
    platform::InjectMouseButton(1, true, x, y);
    platform::InjectMouseButton(1, false, x, y);
}

class InGameWalk : public RuntimeWalkFixture {};

TEST_F(InGameWalk, ChatPagesAndTheMenuAnswerTheKeysAndTheMouse) {
    const std::vector<walk::Step> steps = {
        {"main_menu", [] {}, SM::kMainMenu},
        {"campaign", [] { Press(kEnter); }, SM::kCampaign},
        {"loading", [] { Press(kEnter); }, SM::kLoading},
        {"game", [] { Press(kEnter); }, SM::kLoadedGame, true},
        {"chat_typed", [] { Press(kT), Press(kH), Press(kI); }, SM::kLoadedGame, false,
         [](const Screenshot&) {
             EXPECT_EQ(gApplication.mInput->GetInputMode(), InputHandler::kTypingChat);
             EXPECT_STREQ(Interface().GetChatLine()->GetText(), "hi_");
         }},
        {"chat_sent", [] { Press(kEnter); }, SM::kLoadedGame, false,
         [](const Screenshot&) {
             EXPECT_EQ(gApplication.mInput->GetInputMode(), InputHandler::kPlaying);
             MessageList* messages = Interface().GetMessageList();
             ASSERT_NE(messages, nullptr);
             // The scenario's script may have spoken first: the chat is the newest line.
             ASSERT_GE(messages->Count(), 1u);
             const uint32_t newest = messages->Count() - 1;
             int32_t player = -1;
             EXPECT_NE(std::string(messages->Get(newest, player)).find(": hi"), std::string::npos);
             // The script's line may have run out on a slow machine; the chat just sent shows.
             EXPECT_GE(messages->LiveCount(), 1u);
         }},
        {"big_map_key", [] { Press(kM); }, SM::kLoadedGame, false,
         [](const Screenshot&) {
             EXPECT_TRUE(Interface().IsPanelShown());
             EXPECT_EQ(Interface().GetInfoView()->GetCurrentPane(), 0);
         }},
        {"big_map_button_closes", [] { Click(482, 332 + 127); }, SM::kLoadedGame, false,
         [](const Screenshot&) { EXPECT_FALSE(Interface().IsPanelShown()); }},
        {"in_game_menu", [] { Press(kEscape); }, SM::kInGameMenu},
    };
    const WalkResult result = Walk(steps, "in_game_");
    ASSERT_TRUE(result.failure.empty()) << result.failure;
    EXPECT_EQ(result.screensSeen, walk::ExpectedScreens(steps));
    EXPECT_EQ(result.exitCode, 0);
}

} // namespace
