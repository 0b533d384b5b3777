// A demo game saved and loaded through the in-game menu, with keys alone, comes back as it was.

#include "tests/app/DemoInterfaceFixture.h"

#include <algorithm>

namespace {

// With a starting-anima setting, a game saved through the in-game menu (Escape, Save, a name)
// and loaded through it again (Escape, Load, the save) comes back as it was saved: the clock,
// every player's anima, every unit with its health, group and task, and the camera.
TEST_F(DemoInterfacePlay, DemoSaveLoadKeepsEverything) {
    std::filesystem::create_directories(mDir.Path() + "/Save");
    std::string atSave, atLoad;
    int32_t lastScreen = 0;
    mEachFrame = [&] {
        const int32_t screen =
            gApplication.mScreens ? gApplication.mScreens->GetCurrentScreen() : 0;
        if (screen == ScreenManager::kInGameMenu && atSave.empty())
            atSave = DescribeRun(0);
        if (screen == ScreenManager::kLoadedGame && lastScreen != screen && !atSave.empty())
            atLoad = DescribeRun(0);
        lastScreen = screen;
    };
    ASSERT_TRUE(Play("0 await time 1\n"
                     "0 key m\n"
                     "0 click 359 293\n"
                     "300 click 211 362\n"
                     "0 key m\n"
                     "0 drag 0 0 639 330\n"
                     "0 key shift+3\n"
                     "0 press up\n"
                     "500 release up\n"
                     "0 press shift\n"
                     "0 press up\n"
                     "300 release up\n"
                     "0 release shift\n"
                     "0 await time 20\n"
                     "0 key escape\n"
                     "0 await screen 15\n"
                     "0 key down\n"
                     "0 key down\n"
                     "0 key enter\n"
                     "0 await screen 13\n"
                     "0 key down\n"
                     "0 key enter\n"
                     "0 type mid\n"
                     "0 key enter\n"
                     "0 await screen 12\n"
                     "0 await time 30\n"
                     "0 key escape\n"
                     "0 await screen 15\n"
                     "0 key down\n"
                     "0 key down\n"
                     "0 key down\n"
                     "0 key enter\n"
                     "0 await screen 11\n"
                     "0 key down\n"
                     "0 key enter\n"
                     "0 await screen 36\n"
                     "0 key enter\n"
                     "0 await screen 14\n"
                     "300 quit\n",
                     120000, "anima=2"));
    ASSERT_FALSE(atSave.empty());
    ASSERT_FALSE(atLoad.empty()) << "the saved game was not loaded";
    const long savedTime = std::stol(LinesOf(atSave, "time ").at(0).substr(5));
    const long loadedTime = std::stol(LinesOf(atLoad, "time ").at(0).substr(5));
    EXPECT_NEAR(loadedTime, savedTime, 1000) << "the clock";
    EXPECT_EQ(LinesOf(atLoad, "anima "), LinesOf(atSave, "anima ")) << "every anima kind";
    // Where the camera stands and which way it looks (Shift+Up tilted it before the save).
    const auto cameraPlace = [](const std::string& digest) {
        std::istringstream line(LinesOf(digest, "camera ").at(0));
        std::string word;
        std::vector<std::string> place;
        for (int i = 0; i < 7 && line >> word; ++i)
            place.push_back(word);
        return place;
    };
    EXPECT_EQ(cameraPlace(atLoad), cameraPlace(atSave)) << "the camera";
    // The units by id; what only this machine shows (negative ids) is left out.
    const auto units = [](const std::string& digest) {
        std::vector<std::string> lines;
        for (const std::string& line : LinesOf(digest, "unit "))
            if (line.rfind("unit -", 0) != 0)
                lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    EXPECT_EQ(units(atLoad), units(atSave)) << "every unit, its health, group and task";
    EXPECT_GT(std::stol(LinesOf(atSave, "anima 1 ").at(0).substr(8)), 500)
        << "the starting anima was given";
}

} // namespace
