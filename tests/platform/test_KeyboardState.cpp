#include "platform/window/KeyboardState.h"
#include "tests/platform/WindowFixture.h"

using namespace platform;

namespace {

bool Down(uint8_t virtualKey) {
    return GetKeyState(virtualKey) < 0;
}

struct KeyEvent {
    uint8_t scanCode;
    bool down;
    uint16_t modifiers;
};

struct StateAfter {
    bool a, b, control, shift;
};

// Every event is injected before the first is taken, as when the program falls behind: the
// state must still follow the messages one at a time, not the desktop's state at the end.
TEST_F(WindowFixture, TheKeyboardStateFollowsEachKeyMessageAsItIsTaken) {
    ResetKeyboardState();
    const KeyEvent events[] = {
        {0x1E, true, 0},                             // A down
        {0x1D, true, kInjectControl},                // Control down
        {0x30, true, kInjectControl},                // B down with Control
        {0x1E, false, kInjectControl},               // A up
        {0x2A, true, kInjectControl | kInjectShift}, // Shift down
        {0x1D, false, kInjectShift},                 // Control up
        {0x30, false, kInjectShift},                 // B up
        {0x2A, false, 0},                            // Shift up
    };
    const StateAfter expected[] = {
        {true, false, false, false}, {true, false, true, false},   {true, true, true, false},
        {false, true, true, false},  {false, true, true, true},    {false, true, false, true},
        {false, false, false, true}, {false, false, false, false},
    };
    for (const KeyEvent& e : events)
        ASSERT_TRUE(InjectKey(e.scanCode, false, e.down, e.modifiers));
    size_t taken = 0;
    WindowMessage message;
    while (PeekMessage(message)) {
        if (message.message != WM_KEYDOWN && message.message != WM_KEYUP)
            continue;
        ASSERT_LT(taken, std::size(expected));
        const StateAfter& want = expected[taken];
        SCOPED_TRACE(taken);
        EXPECT_EQ(Down('A'), want.a);
        EXPECT_EQ(Down('B'), want.b);
        EXPECT_EQ(Down(VK_CONTROL), want.control);
        EXPECT_EQ(Down(VK_SHIFT), want.shift);
        ++taken;
    }
    EXPECT_EQ(taken, std::size(expected));

    uint8_t whole[256];
    GetKeyboardState(whole);
    for (uint8_t state : whole)
        EXPECT_EQ(state, 0);
}

TEST_F(WindowFixture, APostedKeyMessageLeavesTheModifiersAsTheyWere) {
    ResetKeyboardState();
    ApplyKeyMessage({mWindow, WM_KEYDOWN, VK_CONTROL, 0, kMessageModifiersKnown | kMessageControl});
    PostMessage(mWindow, WM_KEYDOWN, 'Q', 0);
    Drain();
    EXPECT_TRUE(Down('Q'));
    EXPECT_TRUE(Down(VK_CONTROL));
    ResetKeyboardState();
}

TEST(PictureArea, APointCarriedToTheWindowComesBackToThePixelItCameFrom) {
    struct Case {
        PictureArea area;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 640, 480}},       // one to one
        {{80, 0, 1280, 960, 640, 480}}, // doubled and moved right
        {{0, 30, 800, 600, 640, 480}},  // a quarter larger
    };
    for (const Case& c : cases) {
        Window window(nullptr, nullptr, 0, 0);
        window.SetPictureArea(c.area);
        for (int x : {0, 1, 319, 320, 639})
            EXPECT_EQ(window.ToLogicalX(window.ToWindowX(x)), x) << c.area.width;
        for (int y : {0, 239, 479})
            EXPECT_EQ(window.ToLogicalY(window.ToWindowY(y)), y) << c.area.height;
    }
}

} // namespace

namespace {

TEST_F(WindowFixture, DroppedKeyMessagesStillMoveTheKeys) {
    ResetKeyboardState();
    InjectKey(0x1C, false, true); // Enter
    WindowMessage message;
    ASSERT_TRUE(PeekMessage(message));
    ASSERT_TRUE(GetKeyState(0x0D) < 0);
    InjectKey(0x1C, false, false);
    RemoveMessages(WM_KEYFIRST, WM_KEYLAST); // a screen change flushes the input
    EXPECT_FALSE(GetKeyState(0x0D) < 0);
}

} // namespace

namespace {

TEST_F(WindowFixture, ANewWindowStartsWithNoKeyDown) {
    ApplyKeyMessage({mWindow, WM_KEYDOWN, 'Z', 0, 0}); // its release went with the last window
    Window* second = CreateWindow("TestWindow", "Second", 0, 0, 0, 64, 64);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(GetKeyState('Z') < 0);
    DestroyWindow(second);
}

} // namespace
