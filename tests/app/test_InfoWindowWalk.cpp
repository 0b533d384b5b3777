// The information window in the real program: every page opens from its key and from its panel
// button (the same again closes it), and the creature list shows the player's units and selects
// one with a click on its row. The shots are kept to be looked at.

#include "platform/window/EventInjection.h"
#include "tests/app/WalkFixture.h"
#include "ui/GameIntf.h"
#include "ui/ObjectListPane.h"

#include <string>
#include <vector>

namespace {

using SM = ScreenManager;
using walk::kEnter;
using walk::kEscape;
using walk::Press;

// The page keys as bound by default: creatures, structures, log, objectives, big map.
constexpr uint8_t kCreaturesKey = 0x31, kStructuresKey = 0x25, kLogKey = 0x24,
                  kObjectivesKey = 0x23, kBigMapKey = 0x32;
// The page buttons' middles on the 640 x 480 screen, below the 332-row view.
constexpr int kButtonX = 482, kLogButtonY = 332 + 40, kCreaturesButtonY = 332 + 62,
              kObjectivesButtonY = 332 + 84, kStructuresButtonY = 332 + 106,
              kBigMapButtonY = 332 + 128;

GameIntf& Interface() {
    return *gApplication.mGameIntf;
}

void Click(int x, int y) {
    platform::InjectMouseMove(x, y);
    platform::InjectMouseButton(1, true, x, y);
    platform::InjectMouseButton(1, false, x, y);
}

ObjectListPane* List(uint32_t pane) {
    InfoView* view = Interface().GetInfoView();
    return view ? dynamic_cast<ObjectListPane*>(view->GetPane(pane)) : nullptr;
}

// The window shows the pane, or is closed (pane -1).
walk::Check Shows(int32_t pane) {
    return [pane](const Screenshot&) {
        EXPECT_EQ(Interface().IsPanelShown(), pane >= 0);
        if (pane >= 0) {
            EXPECT_EQ(Interface().GetInfoView()->GetCurrentPane(), uint32_t(pane));
        }
    };
}

class InfoWindowWalk : public RuntimeWalkFixture {};

TEST_F(InfoWindowWalk, EveryPageOpensFromItsKeyAndButtonAndTheCreatureListSelects) {
    const std::vector<walk::Step> steps = {
        {"main_menu", [] {}, SM::kMainMenu},
        {"campaign", [] { Press(kEnter); }, SM::kCampaign},
        {"loading", [] { Press(kEnter); }, SM::kLoading},
        {"game", [] { Press(kEnter); }, SM::kLoadedGame, true},
        {"creatures_key", [] { Press(kCreaturesKey); }, SM::kLoadedGame, false, Shows(1)},
        {"structures_key", [] { Press(kStructuresKey); }, SM::kLoadedGame, false, Shows(2)},
        {"log_key", [] { Press(kLogKey); }, SM::kLoadedGame, false, Shows(3)},
        {"objectives_key", [] { Press(kObjectivesKey); }, SM::kLoadedGame, false, Shows(4)},
        {"big_map_key", [] { Press(kBigMapKey); }, SM::kLoadedGame, false, Shows(0)},
        {"big_map_key_closes", [] { Press(kBigMapKey); }, SM::kLoadedGame, false, Shows(-1)},
        {"log_button", [] { Click(kButtonX, kLogButtonY); }, SM::kLoadedGame, false, Shows(3)},
        {"objectives_button", [] { Click(kButtonX, kObjectivesButtonY); }, SM::kLoadedGame, false,
         Shows(4)},
        {"big_map_button", [] { Click(kButtonX, kBigMapButtonY); }, SM::kLoadedGame, false,
         Shows(0)},
        {"structures_button", [] { Click(kButtonX, kStructuresButtonY); }, SM::kLoadedGame, false,
         [](const Screenshot& shot) {
             Shows(2)(shot);
             ObjectListPane* list = List(2);
             ASSERT_NE(list, nullptr);
             EXPECT_FALSE(list->GetShownIds().empty()) << "the player's hive at least";
         }},
        {"creatures_button", [] { Click(kButtonX, kCreaturesButtonY); }, SM::kLoadedGame, false,
         [](const Screenshot& shot) {
             Shows(1)(shot);
             ObjectListPane* list = List(1);
             ASSERT_NE(list, nullptr);
             EXPECT_FALSE(list->GetShownIds().empty()) << "the player's creatures";
         }},
        {"creature_row_selected",
         [] {
             Interface().ClearSelection();
             if (ObjectListPane* list = List(1))
                 Click(Interface().GetPanelLeft() + 120, list->ListTop() + 8);
         },
         SM::kLoadedGame, false,
         [](const Screenshot&) {
             ObjectListPane* list = List(1);
             ASSERT_NE(list, nullptr);
             ASSERT_FALSE(list->GetShownIds().empty());
             EXPECT_EQ(Interface().mSelection, std::vector<int32_t>{list->GetShownIds().front()});
         }},
        {"creatures_button_closes", [] { Click(kButtonX, kCreaturesButtonY); }, SM::kLoadedGame,
         false, Shows(-1)},
        {"in_game_menu", [] { Press(kEscape); }, SM::kInGameMenu},
    };
    const WalkResult result = Walk(steps, "info_window_");
    ASSERT_TRUE(result.failure.empty()) << result.failure;
    EXPECT_EQ(result.screensSeen, walk::ExpectedScreens(steps));
    EXPECT_EQ(result.exitCode, 0);
}

} // namespace
