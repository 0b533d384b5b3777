// The command bar in the real program on the demo, through keys and clicks alone: Escape closes
// the bar's waits and pages before it opens the in-game menu, and the hive's upgrade button
// refuses an upgrade the player cannot pay for and says what it costs.

#include "tests/app/DemoInterfaceFixture.h"
#include "ui/CommandBar.h"
#include "ui/GameIntf.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// What the player sees of the bar: the screen, the bar's page and the command that waits.
std::string BarState() {
    const int32_t screen = gApplication.mScreens ? gApplication.mScreens->GetCurrentScreen() : 0;
    const CommandBar* bar = gGameIntf ? gGameIntf->GetCommandBar() : nullptr;
    if (!bar)
        return "screen " + std::to_string(screen);
    return "screen " + std::to_string(screen) + " page " + std::to_string(bar->GetMode()) +
           " waits " + std::to_string(bar->GetPendingCode());
}

// Whether the states hold the wanted ones in this order (others may come between).
bool HoldsInOrder(const std::vector<std::string>& states, const std::vector<std::string>& wanted) {
    auto at = states.begin();
    for (const std::string& state : wanted) {
        at = std::find(at, states.end(), state);
        if (at == states.end())
            return false;
        ++at;
    }
    return true;
}

// Ctrl+E picks the engineers and B opens their build page; Escape goes back to the engineer's
// page as the back button does. A plant chosen on the build page waits for its place: Escape
// ends the wait and keeps the page, the next goes back, and only the next opens the menu.
TEST_F(DemoInterfacePlay, EscapeClosesTheBarsWaitAndBuildPageBeforeTheGameMenu) {
    std::vector<std::string> states;
    mEachFrame = [&] {
        std::string state = BarState();
        if (states.empty() || states.back() != state)
            states.push_back(std::move(state));
    };
    ASSERT_TRUE(Play("0 await time 1\n"
                     "0 key ctrl+e\n"
                     "300 key b\n"
                     "300 key escape\n"
                     "300 key b\n"
                     "300 click 211 362\n"
                     "300 key escape\n"
                     "300 key escape\n"
                     "300 key escape\n"
                     "0 await screen 15\n"
                     "300 quit\n",
                     60000));
    const std::string engineerPage = "screen 12 page " + std::to_string(CommandBar::kEngineerMenu);
    const std::string buildPage = "screen 12 page " + std::to_string(CommandBar::kBuildMenu0);
    const std::vector<std::string> wanted = {engineerPage + " waits 0", buildPage + " waits 0",
                                             engineerPage + " waits 0", buildPage + " waits 0",
                                             buildPage + " waits 5",    buildPage + " waits 0",
                                             engineerPage + " waits 0", "screen 15 page 2 waits 0"};
    EXPECT_TRUE(HoldsInOrder(states, wanted)) << ::testing::PrintToString(states);
    const auto menu = std::find_if(states.begin(), states.end(), [](const std::string& state) {
        return state.rfind("screen 15", 0) == 0;
    });
    ASSERT_NE(menu, states.end());
    EXPECT_TRUE(HoldsInOrder(std::vector<std::string>(states.begin(), menu),
                             std::vector<std::string>(wanted.begin(), wanted.end() - 1)))
        << "the menu opened before the bar was closed: " << ::testing::PrintToString(states);
}

// On the big map (M) a click on the hive selects it; its third button is the upgrade, which the
// player cannot pay for at the start: the hive stays as it was, whole, and the player reads why.
TEST_F(DemoInterfacePlay, TheHivesUpgradeButtonRefusesWhatThePlayerCannotPay) {
    ASSERT_TRUE(Play("0 await time 1\n"
                     "0 key m\n"
                     "0 click 359 293\n"
                     "300 click 285 362\n"
                     "0 await time 5\n"
                     "0 quit\n",
                     60000));
    EXPECT_EQ(Count("chat Cannot pay: Great hive costs 600 green, 600 blue, 600 red"), 1);
    EXPECT_EQ(Count(" 1 HiveBld1 health 4000/4000 "), 1) << "the hive stands whole";
    EXPECT_EQ(Count(" 1 HiveBld2 "), 0);
}

} // namespace
