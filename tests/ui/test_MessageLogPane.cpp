// The message log page: rows made from the message list by the word-wrap rule, scrolling by
// twelve rows, and following the newest rows until the player scrolls back.

#include "PaneTestSupport.h"

#include "tests/fakes/FakeInterfaceServices.h"
#include "ui/MessageColours.h"
#include "ui/MessageList.h"
#include "ui/MessageLogPane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how the log page turns messages into rows and which row it shows first, without a font or
// a surface. Lines go into the message list, Draw or Scroll lets the pane split them into rows,
// and the getters tell the result. With one pixel a character, expected breaks can be counted from
// text lengths. The rules seen here are a view of eighteen rows, scroll steps of twelve, and
// following for as long as the newest row is in view. The drawing tests below add a font and count
// coloured pixels.
class MessageLogPaneTest : public testing::Test {
protected:
    void AddLines(int count) {
        for (int i = 0; i < count; ++i)
            mMessages.Add(("line " + std::to_string(mMessages.Count())).c_str(), -1);
    }
    std::vector<std::string> RowTexts() const {
        std::vector<std::string> texts;
        for (const MessageLogPane::Row& row : mPane.GetRows())
            texts.push_back(row.text);
        return texts;
    }

    FakeInterfaceServices mServices; // no font: every character is one pixel wide
    InfoFrame mFrame;                // no surface: rows and scrolling alone
    MessageList mMessages;
    MessageLogPane mPane{&mFrame, &mMessages, mServices};
};

// Steps: 'u' scroll up, 'd' scroll down, 'n' a released scroll key, 'D' draw, '+' six new lines.
TEST_F(MessageLogPaneTest, TheLogFollowsTheNewestRowsUntilScrolledBack) {
    struct Case {
        const char* name;
        int lines;
        const char* steps;
        int32_t firstShown;
        bool following;
    };
    // Following holds when the first shown row plus 18 reaches the row count. With 100 rows the
    // view starts at 82; one step up gives 70, and 70 + 18 = 88 falls short. Ten rows fit
    // entirely, so following stays on there even after a scroll up. In the last case the six new
    // lines are split first, moving the view to 88, and the step up then gives 76.
    const Case cases[] = {
        {"EmptyLogScrollsNowhere", 0, "DudD", 0, true},
        {"ShortLogStartsAtTheTop", 10, "D", 0, true},
        {"DownInAShortLogGoesToItsLastRow", 10, "DdD", 9, true},
        {"UpFromThereComesBack", 10, "Ddu", 0, true},
        {"LongLogShowsItsLastRows", 100, "D", 82, true},
        {"UpStopsFollowing", 100, "Du", 70, false},
        {"NewLinesDoNotMoveAViewScrolledBack", 100, "Du+D", 70, false},
        {"DownFromTheTopShowsRowsTwelveOn", 100,
         "DuuuuuuuD"
         "d",
         12, false},
        {"TheTopIsTheFloor", 100, "Duuuuuuuuuu", 0, false},
        {"DownButNotToTheEnd", 100, "Duud", 70, false},
        {"DownToTheEndFollowsAgain", 100, "Duudd", 82, true},
        {"TheEndFollowsNewLines", 100, "Duudd+D", 88, true},
        {"TheLastRowIsTheCeiling", 100, "Dddd", 99, true},
        {"AReleasedKeyDoesNothing", 100, "Dnnn", 82, true},
        {"ScrollingSplitsNewLinesFirst", 100, "D+u", 76, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own list and pane, so no scroll position carries over.
        MessageList messages;
        for (int i = 0; i < c.lines; ++i)
            messages.Add("x", -1);
        MessageLogPane pane(&mFrame, &messages, mServices);
        for (const char* step = c.steps; *step; ++step) {
            switch (*step) {
            case 'u':
                pane.Scroll(0, -32, true);
                break;
            case 'd':
                pane.Scroll(0, 32, true);
                break;
            case 'n':
                // A released key is tried in both directions, as either could move the view from
                // row 82.
                pane.Scroll(0, 32, false);
                pane.Scroll(0, -32, false);
                break;
            case 'D':
                pane.Draw(nullptr, 0, 0);
                break;
            case '+':
                for (int i = 0; i < 6; ++i)
                    messages.Add("y", -1);
                break;
            }
        }
        EXPECT_EQ(pane.GetFirstShownRow(), c.firstShown);
        EXPECT_EQ(pane.IsFollowing(), c.following);
    }
}

TEST_F(MessageLogPaneTest, NewMessagesAreRebuiltAtOnceOnlyWhileFollowing) {
    AddLines(30);
    mPane.Draw(nullptr, 0, 0);
    EXPECT_FALSE(mPane.IsDirty());
    AddLines(1);
    mPane.Draw(nullptr, 0, 0);
    EXPECT_EQ(mPane.GetRows().size(), 31u) << "a following log splits and shows the new line";
    // 31 rows less the 18 shown put the first one at 13.
    EXPECT_EQ(mPane.GetFirstShownRow(), 13);

    mPane.Scroll(-32, 0, true); // left counts as up
    mPane.Draw(nullptr, 0, 0);
    EXPECT_EQ(mPane.GetFirstShownRow(), 1);
    AddLines(1);
    // The view starts at row 1 and isn't following, so this draw leaves the new line unsplit.
    mPane.Draw(nullptr, 0, 0);
    EXPECT_EQ(mPane.GetRows().size(), 31u) << "a log scrolled back waits for its next rebuild";
    mPane.Scroll(32, 0, true);
    EXPECT_EQ(mPane.GetRows().size(), 32u);
    // The scroll splits the waiting line and then moves from 1 to 13. Rows 13 to 30 are shown, one
    // short of the newest row 31, so the log still doesn't follow.
    EXPECT_EQ(mPane.GetFirstShownRow(), 13);
    EXPECT_FALSE(mPane.IsFollowing());
}

TEST_F(MessageLogPaneTest, LongMessagesBreakIntoRowsThatFitTheWindow) {
    const std::string word(400, 'a');
    // The opening words take 15 characters, and 15 + 310 is over 316, so the row ends after their
    // space. The b's with " then " make exactly 316, and the last word goes to a third row.
    const std::string sentence = "Hold the ford. " + std::string(310, 'b') + " then retreat!";
    mMessages.Add(word.c_str(), -1);
    mMessages.Add(nullptr, 2);
    mMessages.Add(sentence.c_str(), 1);
    mMessages.Add("short", 3);
    mPane.SplitNewMessages();
    // 316 pixels wide: a word without a break is cut one character before it overflows and
    // goes on in the next row; a text without any is one empty row.
    const std::vector<std::string> expected = {std::string(315, 'a'),
                                               std::string(85, 'a'),
                                               "",
                                               "Hold the ford. ",
                                               std::string(310, 'b') + " then ",
                                               "retreat!",
                                               "short"};
    EXPECT_EQ(RowTexts(), expected);
    std::vector<int32_t> owners;
    for (const MessageLogPane::Row& row : mPane.GetRows())
        owners.push_back(row.message);
    // Each row keeps the index of its message, so every part of a broken text leads back to the
    // same sender. The null text still has a row of its own, for message 1.
    EXPECT_EQ(owners, (std::vector<int32_t>{0, 0, 1, 2, 2, 2, 3}));
}

TEST_F(MessageLogPaneTest, TheLowResolutionWindowHasNarrowerRows) {
    InfoFrame small = InfoFrame::ForScreenWidth(320);
    MessageLogPane pane(&small, &mMessages, mServices);
    mMessages.Add(std::string(400, 'a').c_str(), -1);
    pane.SplitNewMessages();
    std::vector<size_t> lengths;
    for (const MessageLogPane::Row& row : pane.GetRows())
        lengths.push_back(row.text.size());
    // The same cutting rule in the smaller window: 157 + 157 + 86 = 400, so no character is lost
    // at a cut.
    EXPECT_EQ(lengths, (std::vector<size_t>{157, 157, 86}));
}

TEST_F(MessageLogPaneTest, WithoutAMessageListTheLogIsEmpty) {
    // Both calls have to cope with a null message list.
    MessageLogPane pane(&mFrame, nullptr, mServices);
    pane.Scroll(0, 32, true);
    pane.Draw(nullptr, 0, 0);
    EXPECT_TRUE(pane.GetRows().empty());
    EXPECT_EQ(pane.GetFirstShownRow(), 0);
}

class MessageLogPaneDrawing : public PaneDrawingTest {
protected:
    void SetUp() override {
        // The base SetUp runs first because the font handed to the services below belongs to the
        // base fixture.
        PaneDrawingTest::SetUp();
        mServices.mFont = mFont.get();
        mServices.mStrings["InfoViewPane3"] = "Messages";
    }
    // Pixels of a sender's colour on one shown row.
    int RowInk(int row, int32_t colourIndex) {
        // Rows are 16 pixels apart and start 33 below the border, which keeps the title out of the
        // count. Only the top 6 pixel lines of a row are counted.
        const int top = mFrame.border + 33 + 16 * row;
        return Count(mWindow, mFrame.border, top, mFrame.border + mFrame.width, top + 6,
                     uint16_t(message_colours::PixelOf(colourIndex)));
    }

    FakeInterfaceServices mServices;
    MessageList mMessages;
    MessageLogPane mPane{&mFrame, &mMessages, mServices};
};

TEST_F(MessageLogPaneDrawing, RowsAreDrawnInTheirSendersColours) {
    mPane.Draw(&mScreen, 0, 0);
    EXPECT_GT(Count(mWindow, 0, mFrame.border, mFrame.WindowSize(), mFrame.border + 6,
                    uint16_t(message_colours::PixelOf(-1))),
              0)
        << "the title";
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(RowInk(row, -1), 0) << "an empty log shows only its title";

    mMessages.Add("abc", 2);
    mMessages.Add(nullptr, 7);
    mMessages.Add("de", -1);
    mPane.Draw(&mScreen, 0, 0);
    // Each character of the test font fills 3 by 6 pixels, so three of them give 54 and the two
    // below 36.
    EXPECT_EQ(RowInk(0, 2), 3 * 3 * 6);
    EXPECT_EQ(RowInk(1, 7), 0) << "a message without text is an empty row";
    EXPECT_EQ(RowInk(2, -1), 2 * 3 * 6);
    // The row must hold no ink of the first message's colour, so a colour can't leak from one row
    // to another.
    EXPECT_EQ(RowInk(2, 2), 0);
}

} // namespace
