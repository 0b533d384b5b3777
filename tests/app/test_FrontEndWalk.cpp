// The whole front end, driven like a player: keys through the platform's event queue, frame by
// frame, offscreen. A screenshot of every screen goes into "walk_shots" beside the tests.

#include "app/frontend/ScreenManager.h"
#include "app/saves/SaveGameLoader.h"
#include "app/saves/SaveIndex.h"
#include "tests/app/WalkFixture.h"

#include <string>
#include <vector>

namespace {

using SM = ScreenManager;
using walk::Check;
using walk::Down;
using walk::kEnter;
using walk::kEscape;
using walk::Press;
using walk::Type;

// The credits band at 640 x 480: the lines scroll up between y 70 and the bottom.
int FirstCreditRow(const Screenshot& shot) {
    return shot.FirstTextRow(0, 70, 640, 480);
}

// Something is drawn: a good share of the screen is not black.
void ExpectAPicture(const Screenshot& shot) {
    // Samples a grid of 80 x 60 points, 8 pixels apart, so 4800 in all, and more than 480 of them
    // must be lit. The screenshot has to be 640 x 480 for the grid to fit it.
    int lit = 0, samples = 0;
    for (int y = 0; y < 480; y += 8)
        for (int x = 0; x < 640; x += 8, ++samples) {
            const Rgb c = shot.At(x, y);
            // The comparison adds 0 or 1. A channel sum of 60 or less counts as black, so a nearly
            // dark frame does not pass as a picture.
            lit += c[0] + c[1] + c[2] > 60;
        }
    EXPECT_GT(lit, samples / 10);
}

class WholeFrontEndWalk : public RuntimeWalkFixture {};

} // namespace

// Steps run in order and an action starts from the page the step before it left, so a step cannot
// be moved or dropped on its own. The save is made in a running game and loaded from that game's
// menu; after the walk the file on disk is checked too.
TEST_F(WholeFrontEndWalk, FromStartThroughAGameSaveAndLoadToTheCredits) {
    const Check text = ExpectMenuPageText;
    // Carries the row from the first credits step to the second. Both lambdas hold it by
    // reference, so it must live until Walk returns.
    int creditsFirstRow = -1;
    const std::vector<walk::Step> steps = {
        {"logo_movie", [] {}, SM::kLogoMovie, false, ExpectAPicture, 1500},
        {"main_menu", [] {}, SM::kMainMenu, false, text},
        {"options", [] { walk::ClickMenuItem("Options", true); }, SM::kOptions, false, text},
        {"graphics", [] { Down(1), Press(kEnter); }, SM::kOptionGraphics, false, text},
        {"options_again", [] { Press(kEscape); }, SM::kOptions, false, text},
        {"main_menu_again", [] { Press(kEscape); }, SM::kMainMenu, false, text},
        {"campaign", [] { Press(kEnter); }, SM::kCampaign, false, text},
        {"loading", [] { Press(kEnter); }, SM::kLoading},
        {"game", [] { Press(kEnter); }, SM::kLoadedGame, true},
        {"in_game_menu", [] { Press(kEscape); }, SM::kInGameMenu, false, text},
        {"save_page", [] { Down(2), Press(kEnter); }, SM::kSaveGame, false, text},
        {"save_name", [] { Down(1), Press(kEnter), Type("\x11\x1e\x26\x25"); }, SM::kSaveGame},
        {"saved_back_in_game", [] { Press(kEnter); }, SM::kLoadedGame},
        {"in_game_menu_again", [] { Press(kEscape); }, SM::kInGameMenu},
        {"load_page", [] { Down(3), Press(kEnter); }, SM::kLoadGame, false, text},
        {"loading_save", [] { Down(1), Press(kEnter); }, SM::kLoading},
        {"loaded_game", [] { Press(kEnter); }, SM::kLoadedGame, true},
        {"in_game_menu_last", [] { Press(kEscape); }, SM::kInGameMenu},
        {"quit_confirm", [] { Down(5), Press(kEnter); }, SM::kQuitConfirm, false, text},
        {"credits", [] { Press(kEnter); }, SM::kCredits, false,
         [&](const Screenshot& shot) {
             creditsFirstRow = FirstCreditRow(shot);
             EXPECT_GT(creditsFirstRow, 70) << "the first credit line has come up the screen";
         },
         2500}, // the lines start below the screen's bottom edge
        {"credits_scrolled", [] {}, SM::kCredits, false,
         [&](const Screenshot& shot) {
             const int row = FirstCreditRow(shot);
             // The first line must still be below the top of the band. Once lines leave at row 70,
             // the first row found no longer tells how far the text has risen.
             EXPECT_GT(row, 70);
             // Smaller rows are higher up: from a first row of 400 the second must be 379 or less.
             // At this speed 20 rows take two thirds of a second.
             EXPECT_LT(row, creditsFirstRow - 20) << "the lines rise 30 pixels a second";
         },
         1500},
        {"quit", [] { Press(kEscape); }, SM::kQuit},
    };
    const WalkResult result = Walk(steps);
    // A walk that stopped early makes the checks below meaningless, so the test ends here with the
    // reason.
    ASSERT_TRUE(result.failure.empty()) << result.failure;
    EXPECT_EQ(result.screensSeen, walk::ExpectedScreens(steps));
    EXPECT_FALSE(mHitLimit);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(FileExists("QT.svs"));
    // file_size throws when the file is missing. The check above has then already recorded the
    // failure, and the checks below still run.
    if (FileExists("QT.svs")) {
        EXPECT_EQ(std::filesystem::file_size(mDir.Path() + "/QT.svs"), SaveIndex::kFileSize);
    }
    // A new index reads the slots from disk, so these checks see what the program wrote and not
    // what it held in memory.
    SaveIndex saves(".\\Save\\");
    EXPECT_TRUE(saves.Load());
    uint8_t used = 0;
    String name;
    uint32_t saveTime = 0;
    ASSERT_TRUE(saves.GetSlotInfo(1, 1, used, name, saveTime));
    EXPECT_EQ(used, 1);
    EXPECT_STREQ(name.GetText(), "walk");
    // The slot's own file holds the game that was saved and loaded again.
    GameSetup setup;
    EXPECT_TRUE(ReadSaveSetup(saves.GetSaveFileName(1, 1), setup));
    // The campaign counts from 1 and its missions from 0, so this is the first mission, the one
    // the campaign page started.
    EXPECT_EQ(setup.campaign, 1);
    EXPECT_EQ(setup.campaignMission, 0);
}

TEST_F(WholeFrontEndWalk, AtLowResolutionEveryPageFitsTheSmallScreen) {
    // The width is checked along with the text, so a walk that came up at full size fails here
    // instead of passing the same text check.
    const Check text = [](const Screenshot& shot) {
        EXPECT_EQ(gApplication.GetScreenWidth(), 320);
        ExpectMenuPageText(shot);
    };
    const std::vector<walk::Step> steps = {
        {"main_menu", [] {}, SM::kMainMenu, false, text},
        {"options", [] { Down(2), Press(kEnter); }, SM::kOptions, false, text},
        {"graphics", [] { Down(1), Press(kEnter); }, SM::kOptionGraphics, false, text},
        {"options_again", [] { Press(kEscape); }, SM::kOptions, false, text},
        {"main_menu_again", [] { Press(kEscape); }, SM::kMainMenu, false, text},
        {"campaign", [] { Press(kEnter); }, SM::kCampaign, false, text},
        {"briefing", [] { Press(kEnter); }, SM::kLoading},
        {"game", [] { Press(kEnter); }, SM::kLoadedGame, true},
        {"in_game_menu", [] { Press(kEscape); }, SM::kInGameMenu, false, text},
        {"quit_confirm", [] { Down(5), Press(kEnter); }, SM::kQuitConfirm, false, text},
        {"credits", [] { Press(kEnter); }, SM::kCredits},
        {"quit", [] { Press(kEscape); }, SM::kQuit},
    };
    const WalkResult result = Walk(steps, "lowres_", "window lowres");
    ASSERT_TRUE(result.failure.empty()) << result.failure;
    EXPECT_EQ(result.screensSeen, walk::ExpectedScreens(steps));
    EXPECT_EQ(result.exitCode, 0);
}
