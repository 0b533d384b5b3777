// The objectives page: the script's objectives or the default one, and the running time below
// them in a game played on this machine alone.

#include "PaneTestSupport.h"

#include "tests/fakes/FakeGameIntfHost.h"
#include "ui/MessageColours.h"
#include "ui/ObjectivesPane.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Texts = std::vector<std::string>;

// Milliseconds are cut off, not rounded, so 999 still shows zero seconds. Hours get at least two
// digits and never wrap: UINT32_MAX is 4,294,967 whole seconds, which is 1193 hours, 2 minutes and
// 47 seconds.
TEST(RunningTime, HoursKeepCountingPastNinetyNine) {
    const struct {
        uint32_t milliseconds;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},           {999, "00:00:00"},          {1000, "00:00:01"},
        {59'999, "00:00:59"},      {3'599'000, "00:59:59"},    {3'600'000, "01:00:00"},
        {359'999'999, "99:59:59"}, {360'000'000, "100:00:00"}, {UINT32_MAX, "1193:02:47"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatRunningTime(c.milliseconds), c.text) << c.milliseconds;
}

// One pane goes through all the steps, so each Draw must replace the texts the step before left
// behind. The objectives are listed by ascending number, not in the order they were given: 2 comes
// before 7.
TEST(ObjectivesPaneTexts, TheScriptsObjectivesInItsOrderElseTheDefaultOne) {
    FakeGameIntfHost host;
    host.mStrings["InfoViewDefObj0"] = "Survive.";
    InfoFrame frame;
    ObjectivesPane pane(&frame, host);
    // A null surface is enough here, because Draw refreshes the texts whether or not there is
    // anything to paint on.
    pane.Draw(nullptr, 0, 0);
    EXPECT_EQ(pane.GetShownObjectives(), Texts{"Survive."}) << "no script";

    host.mHasScript = true;
    host.mObjectivesChanged = true;
    pane.Draw(nullptr, 0, 0);
    EXPECT_EQ(pane.GetShownObjectives(), Texts{"Survive."}) << "a script without objectives";

    host.mObjectives = {{7, "Hold the ford"}, {2, "Find the hive"}};
    host.mObjectivesChanged = true;
    pane.Draw(nullptr, 0, 0);
    EXPECT_EQ(pane.GetShownObjectives(), (Texts{"Find the hive", "Hold the ford"}));
    // Drawing has taken in the change, so the pane must not ask to be drawn again.
    EXPECT_FALSE(pane.IsDirty());

    // Another reader took the changed flag: the new texts still show.
    host.mObjectives.erase(2);
    pane.Draw(nullptr, 0, 0);
    EXPECT_EQ(pane.GetShownObjectives(), Texts{"Hold the ford"});
}

class ObjectivesPaneDrawing : public PaneDrawingTest {
protected:
    void SetUp() override {
        PaneDrawingTest::SetUp();
        mHost.mFont = mHost.mTitleFont = mFont.get();
        mHost.mStrings["InfoViewPane4"] = "Objectives";
        mHost.mHasScript = mHost.mObjectivesChanged = true;
        // Exactly 100 hours, so the clock text has three hour digits and is nine characters long.
        mHost.mGameTime = 360'000'000;
    }
    // Gold pixels on the screen in the clock's band below the objectives.
    int ClockInk() {
        const platform::Rect all{0, 0, 640, 480};
        // The screen is wiped first, or gold left by an earlier call would be counted again and
        // the networked case could not reach zero.
        mScreen.Fill(&all, 0);
        mPane.Draw(&mScreen, 100, 50);
        // The band starts 40 pixels above the bottom of the pane's inner area, and 50 is the y the
        // pane was drawn at.
        const int top = 50 + mFrame.border + mFrame.height - 40;
        return Count(mScreen, 100, top, 100 + mFrame.WindowSize(), top + 6,
                     uint16_t(message_colours::PixelOf(-1)));
    }

    FakeGameIntfHost mHost;
    ObjectivesPane mPane{&mFrame, mHost};
};

TEST_F(ObjectivesPaneDrawing, TheClockShowsOnlyInAGameOfThisMachineAlone) {
    // "100:00:00": eight digits and two colons of three inked columns, six rows high.
    EXPECT_EQ(ClockInk(), 9 * 3 * 6);
    mHost.mNetwork = true;
    EXPECT_EQ(ClockInk(), 0);
}

TEST_F(ObjectivesPaneDrawing, EachObjectiveIsWrappedWithAnEmptyLineAfterIt) {
    const std::string longer(120, 'a'); // 120 x 4 pixels: two lines of the 308-pixel width
    mHost.mObjectives = {{1, longer}, {2, "b"}};
    mPane.Draw(&mScreen, 0, 0);
    const uint16_t gold = uint16_t(message_colours::PixelOf(-1));
    const int left = mFrame.border + 6, right = mFrame.border + mFrame.width;
    const auto inkOnLine = [&](int line) {
        // Text lines are 16 pixels apart and begin 48 pixels below the border, under the title.
        // The extra pixel skips the blank row above the glyphs.
        const int top = mFrame.border + 48 + 16 * line + 1;
        return Count(mWindow, left, top, right, top + 6, gold);
    };
    // 308 / 4 gives 77 glyphs, but the cut falls one earlier, so 76 go on the first line and 120 -
    // 76 = 44 on the second.
    EXPECT_EQ(inkOnLine(0), 76 * 3 * 6)
        << "77 glyphs fit 308 pixels; the word is cut before the last";
    EXPECT_EQ(inkOnLine(1), 44 * 3 * 6);
    EXPECT_EQ(inkOnLine(2), 0) << "the empty line between objectives";
    EXPECT_EQ(inkOnLine(3), 1 * 3 * 6);
    EXPECT_GT(Count(mWindow, 0, mFrame.border, mFrame.WindowSize(), mFrame.border + 6, gold), 0)
        << "the title";
}

} // namespace
