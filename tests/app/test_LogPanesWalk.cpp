// The message log and objectives pages in the real program on the demo: the log follows new
// lines, scrolls back and follows again from its end; the objectives page shows the script's
// objectives and the running time; a game saved and loaded keeps its log.

#include "server/ServerFront.h"
#include "tests/app/SteppedClockWalk.h"
#include "ui/GameIntf.h"
#include "ui/GameScreenInput.h"
#include "ui/InfoView.h"
#include "ui/MessageLogPane.h"
#include "ui/ObjectivesPane.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using SM = ScreenManager;
using namespace walk;

// Key events of the pages and of scrolling up and down.
constexpr int32_t kLogPageKey = 97, kObjectivesPageKey = 98, kScrollUpKey = 100,
                  kScrollDownKey = 101;

// Null when there is no game, no info view, or the pane is of another type. The steps look the
// pane up afresh and assert on it before use.
MessageLogPane* LogPane() {
    InfoView* view = gGameIntf ? gGameIntf->GetInfoView() : nullptr;
    return view ? dynamic_cast<MessageLogPane*>(view->GetPane(InfoView::kMessageLogPane)) : nullptr;
}

ObjectivesPane* Objectives() {
    InfoView* view = gGameIntf ? gGameIntf->GetInfoView() : nullptr;
    return view ? dynamic_cast<ObjectivesPane*>(view->GetPane(InfoView::kObjectivesPane)) : nullptr;
}

// Copies the texts in list order, so a log taken before the save can still be compared after the
// load. Without a game or a list the result is empty.
std::vector<std::string> LogTexts() {
    std::vector<std::string> texts;
    MessageList* list = gGameIntf ? gGameIntf->GetMessageList() : nullptr;
    for (uint32_t i = 0; list && i < list->Count(); ++i) {
        int32_t colour = 0;
        texts.emplace_back(list->Get(i, colour));
    }
    return texts;
}

// Pixels of the interface's gold (255, 210, 0) in a rectangle of the shot.
int GoldPixels(const Screenshot& shot, int left, int top, int right, int bottom) {
    // The match is loose to allow for shading: red above 230, green from 195 to 225, blue below
    // 40. The right and bottom edges are exclusive.
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const Rgb c = shot.At(x, y);
            count += c[0] > 230 && std::abs(c[1] - 210) < 16 && c[2] < 40;
        }
    return count;
}

// The lines cycle through colour arguments 2 to 5, so they add nothing to the gold pixel counts by
// which the steps find the long line.
void AddScoutLines(int count) {
    for (int i = 0; i < count; ++i) {
        const std::string line = "Scout " + std::to_string(i) + ": all quiet at the ford";
        gGameIntf->AddChatLine(line.c_str(), 2 + i % 4); // not player 1's gold
    }
}

class LogPanesWalk : public SteppedClockWalkFixture {};

TEST_F(LogPanesWalk, TheLogFollowsScrollsAndSurvivesASave) {
    // The window's interior on a 640 x 480 screen: rows start 33 pixels below its top.
    constexpr int kLeft = 308 + 6, kTop = 6, kRight = 308 + 326, kBottom = 326;
    // These locals carry results from one step to a later one. The lambdas capture them by
    // reference, which holds because Walk runs inside this test.
    std::vector<std::string> saved;
    int32_t scrolledTo = -1;
    // The run of 120 letters has no space to break at, so the pane has to split inside a word.
    const std::string longLine = "Herald: " + std::string(120, 'w') + " the long word ends here.";
    const std::vector<Step> steps = {
        {"main_menu", [] {}, SM::kMainMenu},
        {"campaign", [] { Press(kEnter); }, SM::kCampaign},
        {"loading", [] { Press(kEnter); }, SM::kLoading},
        {"game", [] { Press(kEnter); }, SM::kLoadedGame, true,
         [](const Screenshot&) { StartSteppedClock(1.0f); }},
        {"log_follows",
         [&] {
             // The page is opened before the lines are added, so the pane has to follow lines that
             // arrive while it is shown.
             DispatchKeyEvent(kLogPageKey);
             AddScoutLines(40);
             gGameIntf->AddChatLine(longLine.c_str(), -1);
         },
         SM::kLoadedGame, false,
         [&](const Screenshot& shot) {
             MessageLogPane* pane = LogPane();
             // A failed ASSERT leaves only this lambda, not the whole test, so it guards just the
             // pane uses that follow here.
             ASSERT_NE(pane, nullptr);
             const int32_t rows = int32_t(pane->GetRows().size());
             EXPECT_GE(rows, 43) << "the long line takes more than one row";
             EXPECT_TRUE(pane->IsFollowing());
             // While following, the window ends at the newest row, so its first row is the row
             // count less the rows shown.
             EXPECT_EQ(pane->GetFirstShownRow(), rows - MessageLogPane::kShownRows);
             EXPECT_GT(GoldPixels(shot, kLeft, kTop + 33, kRight, kBottom), 200)
                 << "the long gold line is among the last rows";
         }},
        {"log_scrolled_back",
         [&] {
             DispatchKeyEvent(kScrollUpKey);
             DispatchKeyEvent(kScrollUpKey);
             // The position is read after the two scrolls and before the new lines, so the check
             // can tell whether those lines moved the view.
             scrolledTo = LogPane() ? LogPane()->GetFirstShownRow() : -1;
             AddScoutLines(3);
         },
         SM::kLoadedGame, false,
         [&](const Screenshot& shot) {
             MessageLogPane* pane = LogPane();
             ASSERT_NE(pane, nullptr);
             EXPECT_FALSE(pane->IsFollowing());
             EXPECT_EQ(pane->GetFirstShownRow(), scrolledTo) << "new lines do not move it";
             EXPECT_LT(GoldPixels(shot, kLeft, kTop + 33, kRight, kBottom), 50)
                 << "the gold line is below the rows shown";
         }},
        {"log_follows_again",
         [&] {
             // Four presses down against two up also make room for the three lines added in
             // between. The two lines added afterwards then test that following has resumed.
             for (int i = 0; i < 4; ++i)
                 DispatchKeyEvent(kScrollDownKey);
             AddScoutLines(2);
         },
         SM::kLoadedGame, false,
         [&](const Screenshot&) {
             MessageLogPane* pane = LogPane();
             ASSERT_NE(pane, nullptr);
             EXPECT_TRUE(pane->IsFollowing());
             // Scrolled to its end the log shows the newest row, however few are below it.
             const int32_t rows = int32_t(pane->GetRows().size());
             // Together the two bounds say that the newest row, rows - 1, lies inside the window.
             // An exact first row is not required here.
             EXPECT_LT(pane->GetFirstShownRow(), rows);
             EXPECT_GE(pane->GetFirstShownRow() + MessageLogPane::kShownRows, rows);
         }},
        {"objectives", [] { DispatchKeyEvent(kObjectivesPageKey); }, SM::kLoadedGame, false,
         [&](const Screenshot& shot) {
             ObjectivesPane* pane = Objectives();
             ASSERT_NE(pane, nullptr);
             EXPECT_EQ(pane->GetShownObjectives(),
                       (std::vector<std::string>{
                           "Keep your hive standing.",
                           "Destroy the enemy hive, due east of yours across the valley.",
                           "Gather anima: green from the fountain east of the hive, blue from "
                           "the one beside it, red from the one before it.",
                           "Have an engineer carry a rune to the hive (R, then a click on the "
                           "rune); its spells then show on the hive's bar."}));
             // The walk plays a local game, so the page must hold the script's objectives without
             // any network session.
             EXPECT_FALSE(IsNetworked());
             EXPECT_GT(GoldPixels(shot, kLeft, kTop + 48, kRight, kTop + 110), 100)
                 << "the objectives";
             // The running time is looked for in a strip from 40 to 20 pixels above the window's
             // bottom, well apart from the objectives at the top.
             EXPECT_GT(GoldPixels(shot, kLeft, kBottom - 40, kRight, kBottom - 20), 30)
                 << "the running time";
         }},
        {"in_game_menu",
         [&] {
             // The log is copied before the menu opens, so every line in it was there before the
             // save was made.
             saved = LogTexts();
             Press(kEscape);
         },
         SM::kInGameMenu},
        {"save_page", [] { Down(2), Press(kEnter); }, SM::kSaveGame},
        {"save_name", [] { Down(1), Press(kEnter), Type("\x26\x18\x22"); }, SM::kSaveGame},
        {"saved_back_in_game", [] { Press(kEnter); }, SM::kLoadedGame},
        {"in_game_menu_again", [] { Press(kEscape); }, SM::kInGameMenu},
        {"load_page", [] { Down(3), Press(kEnter); }, SM::kLoadGame},
        {"loading_save", [] { Down(1), Press(kEnter); }, SM::kLoading},
        {"loaded_game", [] { Press(kEnter); }, SM::kLoadedGame, true},
        {"loaded_log", [] { DispatchKeyEvent(kLogPageKey); }, SM::kLoadedGame, false,
         [&](const Screenshot& shot) {
             const std::vector<std::string> loaded = LogTexts();
             // An empty pattern is found at the start of any sequence, so without this assertion
             // the search below could pass while proving nothing.
             ASSERT_FALSE(saved.empty());
             // The search wants the saved lines as one unbroken run, but lets the loaded game have
             // further lines before or after them.
             EXPECT_NE(std::search(loaded.begin(), loaded.end(), saved.begin(), saved.end()),
                       loaded.end())
                 << "the saved log comes back whole, in order";
             MessageLogPane* pane = LogPane();
             ASSERT_NE(pane, nullptr);
             EXPECT_TRUE(pane->IsFollowing());
             // This rectangle starts at the window's top, not 33 pixels lower, so the title counts
             // too.
             EXPECT_GT(GoldPixels(shot, kLeft, kTop, kRight, kBottom), 20) << "title and rows";
         }},
    };
    const WalkResult result = Walk(steps, "logpanes_", "window", 3000);
    // The failure text comes first because a walk that broke off would make the screen list below
    // differ as well.
    ASSERT_TRUE(result.failure.empty()) << result.failure;
    EXPECT_EQ(result.screensSeen, ExpectedScreens(steps));
    EXPECT_FALSE(mHitLimit);
}

} // namespace
