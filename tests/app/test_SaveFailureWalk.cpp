// A save that cannot be written, walked in the real program: the player stays on the save page
// and reads why, and the slot keeps its previous save and entry.

#include "app/StringTable.h"
#include "tests/app/WalkFixture.h"
#include "tests/app/test_SaveGameFakes.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using SM = ScreenManager;
using namespace walk;

// Adds only a path helper to the walk fixture; the steps and checks are all in the test.
class SaveFailureWalk : public RuntimeWalkFixture {
protected:
    std::string Saved(const char* name) const { return mDir.Path() + "/" + name; }
};

// Saves once normally, then tries the same slot again with the write blocked. The save's bytes and
// the index are taken just before the second try and compared after the walk has ended.
TEST_F(SaveFailureWalk, TellsThePlayerAndKeepsThePreviousSave) {
    const std::string saveFile = Saved("Save/Save11.sav");
    std::vector<uint8_t> saveBefore, indexBefore;
    std::vector<walk::Step> steps = StepsToASavedGame();
    steps.insert(steps.end(),
                 {
                     {"in_game_menu_again", [] { Press(kEscape); }, SM::kInGameMenu},
                     {"save_page_again", [] { Down(2), Press(kEnter); }, SM::kSaveGame},
                     {"save_name_again",
                      [&] {
                          // Read inside the step, because the file exists only once the earlier
                          // steps have run. The captures are by reference, so the values outlive
                          // the step.
                          saveBefore = ReadAllBytes(saveFile);
                          indexBefore = ReadAllBytes(Saved("QT.svs"));
                          // Something in the way of the save's temporary file: the write cannot
                          // start.
                          std::filesystem::create_directory(saveFile + ".tmp");
                          Down(1), Press(kEnter), Type("\x11\x1e\x26\x25");
                      },
                      SM::kSaveGame},
                     {"save_refused", [] { Press(kEnter); }, SM::kSaveGame, false,
                      [](const Screenshot& shot) {
                          EXPECT_STREQ(gApplication.mLastError.GetText(),
                                       GetString("ERR_SaveGameFailed"));
                          const MenuPage* page = gApplication.mMenuPage;
                          // A failed ASSERT leaves only this lambda, not the test, but that is
                          // enough to keep the null page from being used below.
                          ASSERT_NE(page, nullptr);
                          const MenuItem& last = *page->GetItem(page->GetItemCount() - 1);
                          // The reason is expected as the last item of the page, after the slots.
                          EXPECT_EQ(last.text, GetString("ERR_SaveGameFailed"));
                          EXPECT_EQ(page->GetSelection(), 1) << "the slot stays selected";
                          EXPECT_GT(shot.TextPixels(0, last.y, 640, last.y + last.fontHeight), 50)
                              << "the reason is on the screen";
                          // The line of text must end within the 480 rows of the screen.
                          EXPECT_LE(last.y + last.fontHeight, 480);
                      }},
                 });
    const WalkResult result = Walk(steps, "save_failed_");
    ASSERT_TRUE(result.failure.empty()) << result.failure;
    EXPECT_EQ(result.screensSeen, walk::ExpectedScreens(steps));
    EXPECT_EQ(result.exitCode, 0);
    // ReadAllBytes gives an empty vector for a missing file, so without this check two missing
    // files would compare as equal.
    ASSERT_FALSE(saveBefore.empty());
    EXPECT_EQ(ReadAllBytes(saveFile), saveBefore);
    EXPECT_EQ(ReadAllBytes(Saved("QT.svs")), indexBefore);
}

} // namespace
