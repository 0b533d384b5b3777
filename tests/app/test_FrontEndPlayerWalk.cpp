// The front end as a player meets it, walked in the real program: a pointer shows wherever
// the mouse acts, the key press that opens a page does not act on it, and a long briefing
// stays inside its panel.

#include "app/Application.h"
#include "app/frontend/MenuFlowBindings.h"
#include "terrain/TerrainEngine.h"
#include "tests/app/WalkFixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using SM = ScreenManager;
using namespace walk;

// Near-white pixels in a box: the pointer, where the page and the night world behind it show
// nothing that bright.
int BrightPixels(const Screenshot& shot, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const Rgb c = shot.At(x, y);
            if (c[0] + c[1] + c[2] > 600)
                ++count;
        }
    return count;
}

// The pointer at (x, y) on a page whose area there is empty.
Check PointerShowsAt(int x, int y) {
    return [x, y](const Screenshot& shot) {
        EXPECT_GT(BrightPixels(shot, x - 2, y - 2, x + 14, y + 20), 10) << "no pointer";
        EXPECT_EQ(BrightPixels(shot, x + 40, y - 2, x + 56, y + 20), 0) << "the place is not empty";
    };
}

class FrontEndPlayerWalk : public RuntimeWalkFixture {};

TEST_F(FrontEndPlayerWalk, APointerShowsOnEveryFrontEndPage) {
    // At midnight, with its objects hidden (scenery keeps its brightness at night), the world
    // behind the pages is dark, so the pointer stands out.
    const auto moveTo = [](int x, int y) { return [x, y] { platform::InjectMouseMove(x, y); }; };
    const auto midnightAndMoveTo = [moveTo](int x, int y) {
        return [move = moveTo(x, y)] {
            if (gApplication.mTerrain && gApplication.mTerrain->GetDayNight())
                gApplication.mTerrain->GetDayNight()->SetTime(0.5f);
            gApplication.mFlags |= Application::kObjectsHidden;
            move();
        };
    };
    const std::vector<Step> steps = {
        {"main_menu", midnightAndMoveTo(500, 400), SM::kMainMenu, false, PointerShowsAt(500, 400)},
        {"options", [] { ClickMenuItem("Options", true); }, SM::kOptions},
        {"options_pointer", moveTo(480, 420), SM::kOptions, false, PointerShowsAt(480, 420)},
        {"main_menu_again", [] { Press(kEscape); }, SM::kMainMenu},
        {"campaign_page", [] { Press(kEnter); }, SM::kCampaign},
        {"campaign_pointer", moveTo(520, 430), SM::kCampaign, false, PointerShowsAt(520, 430)},
    };
    const WalkResult result = Walk(steps, "pointer_");
    ASSERT_TRUE(result.failure.empty()) << result.failure;
    EXPECT_EQ(result.screensSeen, ExpectedScreens(steps));
    EXPECT_EQ(result.exitCode, 0);
}

TEST_F(FrontEndPlayerWalk, TheEnterThatOpensTheOrderKeysDoesNotArmTheCapture) {
    const std::vector<Step> steps = {
        {"main_menu", [] {}, SM::kMainMenu},
        {"options", [] { Down(2), Press(kEnter); }, SM::kOptions},
        // The key goes down on the options page and comes up on the order-keys page, as it
        // does under a player's finger.
        {"order_keys_opened", [] { Down(3), platform::InjectKey(kEnter, false, true); },
         SM::kCustomizeControls2},
        {"enter_released", [] { platform::InjectKey(kEnter, false, false); },
         SM::kCustomizeControls2, false,
         [](const Screenshot&) { EXPECT_FALSE(IsCapturingKey()) << "the capture was armed"; }},
        {"q_pressed", [] { Press(0x10); }, SM::kCustomizeControls2, false,
         [](const Screenshot&) { EXPECT_FALSE(IsCapturingKey()); }},
        {"back", [] { Press(kEscape); }, SM::kOptions},
    };
    const WalkResult result = Walk(steps, "order_keys_");
    ASSERT_TRUE(result.failure.empty()) << result.failure;
    EXPECT_EQ(result.screensSeen, ExpectedScreens(steps));
}

TEST_F(FrontEndPlayerWalk, ALongBriefingStaysInsideItsPanel) {
    std::string briefing;
    for (int i = 1; i <= 30; ++i)
        briefing += "Line " + std::to_string(i) + " of a briefing far too long for its panel.\n";
    mDir.MakeFile("Campaign/Mission010.txt", briefing);
    const std::vector<Step> steps = {
        {"main_menu", [] {}, SM::kMainMenu},
        {"campaign", [] { Press(kEnter); }, SM::kCampaign},
        {"briefing", [] { Press(kEnter); }, SM::kLoading, false,
         [](const Screenshot& shot) {
             EXPECT_GT(shot.TextPixels(60, 60, 570, 340), 500) << "the briefing";
             // Neither between the panel's edge and the progress bar nor below it.
             EXPECT_EQ(shot.TextPixels(60, 359, 570, 369), 0) << "text below the panel";
             EXPECT_EQ(shot.TextPixels(60, 432, 570, 480), 0) << "text below the bar";
         },
         500},
    };
    const WalkResult result = Walk(steps, "long_briefing_");
    ASSERT_TRUE(result.failure.empty()) << result.failure;
    EXPECT_EQ(result.screensSeen, ExpectedScreens(steps));
}

} // namespace
