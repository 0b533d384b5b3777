// The panel's controls: the base's rectangle, the bitmap button's click and pictures, and the
// chat and console entry line.

#include "tests/common/renderer/SurfaceTestFixture.h"
#include "tests/fakes/FakeInterfaceServices.h"
#include "ui/ChatLine.h"
#include "ui/InterfaceButton.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Calls the controls' mouse, character and drawing entry points directly and checks what they
// return, what they hold and what reaches the fake services. The fake is never passed to a
// control: declaring it is enough for bitmap requests, button commands and sent lines to be
// recorded in it. The rectangle given to Create is 32 by 32, with left 10, top 20, right 42 and
// bottom 52. The drawing test skips Create and works on surfaces of its own.
constexpr platform::Rect kRect{10, 20, 42, 52};

class PlainControl : public GIControl {
public:
    void Draw(Surface*, int32_t, int32_t) override {}
};

TEST(GIControl, TheRectangleTakesItsLeftAndTopButNotItsRightAndBottom) {
    PlainControl control;
    ASSERT_TRUE(control.Create(&kRect));
    struct Case {
        int32_t x, y;
        bool inside;
    };
    // Each outside point misses on one side only and, at the right and bottom, lies exactly on the
    // edge: 41 is the last column inside, 42 the first outside.
    for (const Case c : {Case{10, 20, true}, Case{41, 51, true}, Case{42, 30, false},
                         Case{20, 52, false}, Case{9, 30, false}, Case{20, 19, false}}) {
        EXPECT_EQ(control.OnLButtonUp(c.x, c.y), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(control.OnRButtonUp(c.x, c.y), c.inside);
        EXPECT_EQ(control.OnLButtonDblClk(c.x, c.y), c.inside);
    }
    EXPECT_TRUE(control.OnTargetPoint(nullptr));
    EXPECT_TRUE(control.OnTargetObject(nullptr));
}

TEST(GIControl, TheTooltipIsTheLocalisedTextOfItsKeyCutTo256Characters) {
    FakeInterfaceServices services;
    services.mStrings["NEED ID"] = "unset";
    services.mStrings["ChatBtn"] = std::string(300, 'x');
    PlainControl control;
    // The zeroed bytes past kTooltipSize end the string even if the copy fills the whole size
    // without a terminator.
    char text[GIControl::kTooltipSize + 4] = {};
    control.GetTooltip(0, 0, text);
    EXPECT_STREQ(text, "unset");
    control.SetTooltipKey("ChatBtn");
    std::fill(std::begin(text), std::end(text), '\0');
    control.GetTooltip(0, 0, text);
    EXPECT_EQ(std::string(text), std::string(256, 'x'));
}

TEST(InterfaceButton, AClickInsideHandsOnItsCommandAndOneOutsideIsRefused) {
    FakeInterfaceServices services;
    InterfaceButton button;
    // The null name makes no bitmap request, so just two names are recorded, in argument order.
    ASSERT_TRUE(button.Create(&kRect, "bmchat.bmp", nullptr, "bmchatroll.bmp", 7));
    EXPECT_EQ(services.mBitmapRequests, (std::vector<std::string>{"bmchat.bmp", "bmchatroll.bmp"}));
    EXPECT_EQ(button.mState, InterfaceButton::kNormal);
    // x 42 is the right edge, so this click is refused; the single 7 recorded below shows that it
    // sent no command.
    EXPECT_FALSE(button.OnLButtonUp(42, 20));
    EXPECT_TRUE(button.OnLButtonUp(10, 20));
    EXPECT_EQ(services.mButtonCommands, std::vector<uint32_t>{7});
}

class InterfaceButtonDrawing : public surface_test::SurfaceTest {};

TEST_F(InterfaceButtonDrawing, AStateWithoutItsOwnPictureShowsTheNormalOne) {
    Surface normal, selected, rollover, target;
    const platform::Rect small{0, 0, 2, 2}, whole{0, 0, 4, 4};
    ASSERT_TRUE(target.CreateOffscreen(4, 4));
    for (Surface* s : {&normal, &selected, &rollover})
        ASSERT_TRUE(s->CreateOffscreen(2, 2));
    normal.Fill(&small, 0x1111);
    selected.Fill(&small, 0x2222);
    rollover.Fill(&small, 0x3333);
    struct Case {
        uint32_t state;
        bool hasSelected, hasRollover, hasNormal;
        uint16_t shown; // 0: nothing drawn
    };
    // The rows that lack the picture of their own state expect 0x1111 from the normal one. In the
    // last row no picture exists, so the target keeps its fill of 0.
    const Case cases[] = {
        {InterfaceButton::kNormal, true, true, true, 0x1111},
        {InterfaceButton::kSelected, true, true, true, 0x2222},
        {InterfaceButton::kRollover, true, true, true, 0x3333},
        {InterfaceButton::kSelected, false, true, true, 0x1111},
        {InterfaceButton::kRollover, true, false, true, 0x1111},
        {InterfaceButton::kNormal, false, false, false, 0},
    };
    for (const Case& c : cases) {
        InterfaceButton button;
        button.mNormal = c.hasNormal ? &normal : nullptr;
        button.mSelected = c.hasSelected ? &selected : nullptr;
        button.mRollover = c.hasRollover ? &rollover : nullptr;
        button.mState = c.state;
        // Refilled for each case, or pixels of an earlier picture could pass for this one's.
        target.Fill(&whole, 0);
        button.Draw(&target, 1, 1);
        EXPECT_EQ(Pixel16(target, 1, 1), c.shown) << c.state;
        // The picture is drawn at (1, 1), so this pixel stays 0 only if the offset is honoured.
        EXPECT_EQ(Pixel16(target, 0, 0), 0);
    }
}

class ChatLineTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mLine.Create(&kRect)); }
    // Drops OnChar's answer, so a text may run past the limit. The cast keeps characters above 127
    // from turning negative.
    void Type(const std::string& text) {
        for (char c : text)
            mLine.OnChar(static_cast<uint8_t>(c));
    }

    // Declared before the line, so it is built first and destroyed last.
    FakeInterfaceServices mServices;
    ChatLine mLine;
};

TEST_F(ChatLineTest, TypedCharactersFollowTheCursorUpTo61) {
    struct Step {
        uint8_t character;
        bool accepted;
        const char* text;
    };
    // The steps share one line, so each expected text builds on the step before.
    const Step steps[] = {
        {ChatLine::kBackspace, false, ""}, // nothing to take back
        {'h', true, "h_"},
        {'i', true, "hi_"},
        {200, false, "hi_"}, // no character
        {254, false, "hi_"},
        {ChatLine::kBackspace, true, "h_"},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(mLine.OnChar(s.character), s.accepted) << int(s.character);
        EXPECT_STREQ(mLine.GetText(), s.text);
    }
    // The steps leave "h", so 60 of these 70 fit: 1 + 60 = 61. The cursor is shown but not
    // counted.
    Type(std::string(70, 'a'));
    EXPECT_EQ(mLine.GetLength(), ChatLine::kMaxTyped);
    EXPECT_EQ(std::string(mLine.GetText()), "h" + std::string(60, 'a') + "_");
    EXPECT_TRUE(mLine.OnChar('z')); // the 62nd is ignored, not refused
    EXPECT_EQ(mLine.GetLength(), ChatLine::kMaxTyped);
    EXPECT_GT(mServices.mInvalidations, 0);
}

TEST_F(ChatLineTest, SendingHandsOnTheTextWithoutItsCursorAndEmptiesTheLine) {
    mServices.mInputMode = 0;
    mLine.SendChat(); // empty: nothing goes
    Type("hello");
    mLine.SendChat();
    mServices.mInputMode = 1;
    Type("Fow");
    mLine.ExecuteConsole();
    // The first call emptied the line, so this one must add no second entry.
    mLine.ExecuteConsole();
    EXPECT_EQ(mServices.mChatLines, std::vector<std::string>{"hello"});
    EXPECT_EQ(mServices.mConsoleLines, std::vector<std::string>{"Fow"});
    EXPECT_EQ(mLine.GetLength(), 0u);
    EXPECT_STREQ(mLine.GetText(), "");
}

TEST_F(ChatLineTest, TooltipsShowOnlyWhilePlaying) {
    struct Case {
        uint32_t mode;
        std::string text;
        std::string shown;
        uint32_t length;
    };
    // Mode 2 replaces the line, cutting 70 characters to 63, and an empty text leaves the bare
    // cursor with length 0. Modes 0 and 1 keep the five typed characters.
    const Case cases[] = {
        {2, "Chat", "Chat", 4},
        {2, std::string(70, 't'), std::string(63, 't'), 63},
        {2, "", "_", 0},
        {0, "Chat", "typed_", 5}, // typing: the tooltip leaves the line alone
        {1, "Chat", "typed_", 5},
    };
    for (const Case& c : cases) {
        mServices.mInputMode = 0;
        // Creating the line again empties it; otherwise the last case would start with the "typed"
        // that the one before it kept.
        mLine.Create(&kRect);
        Type("typed");
        mServices.mInputMode = c.mode;
        mLine.SetText(c.text.c_str());
        EXPECT_EQ(mLine.GetText(), c.shown) << c.mode << " " << c.text;
        EXPECT_EQ(mLine.GetLength(), c.length);
        mLine.Clear();
        // Clear follows the same rule as SetText: it empties the line in mode 2 and leaves typed
        // text alone in the others.
        EXPECT_EQ(mLine.GetLength(), c.mode == 2 ? 0u : c.length);
    }
}

} // namespace
