// The input handler: which callback each window message reaches, the keyboard poll's presses
// and releases with modifiers, the cursor with the mouse speed, and the typed characters.

#include "platform/window/KeyboardState.h"
#include "tests/fakes/FakeInputHost.h"
#include "ui/InputHandler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace platform;

namespace {

// Every slot call as "slot:a,b"; the key slots as "+code" (press) and "-code" (release, which
// must come as slot 13 and then slot 14).
std::vector<std::string> gCalls;
// Holds the code of the last slot 13 call until slot 14 answers it, and -1 while no release is
// open. A slot 14 call that comes alone is compared with -1 and fails, since no key code is
// negative.
int gPendingRelease = -1;

// Upper case without leading zeros, so expected strings must be written the same way: 0x1E gives
// "1E" and 0x21E gives "21E".
std::string Hex(int32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", unsigned(code));
    return text;
}

// A callback gets two numbers but not the slot it was called through, so the slot is baked in as a
// template argument. Slot 14 adds no text to gCalls; it is checked against gPendingRelease
// instead.
template <int Slot>
void Record(int32_t a, int32_t b) {
    if (Slot == kInputKeyPress) {
        gCalls.push_back("+" + Hex(a));
    } else if (Slot == kInputKeyRelease) {
        gCalls.push_back("-" + Hex(a));
        gPendingRelease = a;
    } else if (Slot == kInputKeyReleaseAfter) {
        EXPECT_EQ(gPendingRelease, a) << "slot 14 without slot 13 before it";
        gPendingRelease = -1;
    } else {
        gCalls.push_back(std::to_string(Slot) + ":" + std::to_string(a) + "," + std::to_string(b));
    }
}

// The fold assigns Record<0>, Record<1> and so on, one for each number in the sequence, so raising
// kInputSlotCount needs no change here.
template <int... Slots>
InputCallbackTable MakeRecordingTable(std::integer_sequence<int, Slots...>) {
    InputCallbackTable table;
    ((table.slots[Slots] = Record<Slots>), ...);
    return table;
}

const InputCallbackTable kRecording =
    MakeRecordingTable(std::make_integer_sequence<int, kInputSlotCount>());

// The keyboard state and the callback table are set through free functions and outlast a single
// test, so both are put back before and after it. The host and the handler are members and start
// new each time.
class InputHandlerTest : public testing::Test {
protected:
    void SetUp() override {
        ResetKeyboardState();
        SetInputCallbacks(&kRecording);
        gCalls.clear();
        gPendingRelease = -1;
    }
    void TearDown() override {
        SetInputCallbacks(nullptr);
        ResetKeyboardState();
    }

    // Goes straight to the handler and leaves the keyboard state as it is; key messages go through
    // Key instead.
    bool Send(uint32_t message, WParam wParam, LParam lParam) {
        return mInput.HandleWindowMessage(message, wParam, lParam);
    }
    // A key message as the queue hands it over: the keyboard state first.
    void Key(uint8_t virtualKey, bool down, uint8_t modifiers, bool repeat = false) {
        // A repeat differs from a first press only in the previous-state bit of lParam, which is
        // how Windows marks auto-repeat.
        const WindowMessage m{nullptr, down ? WM_KEYDOWN : WM_KEYUP, virtualKey,
                              repeat ? kKeyPreviousStateBit : 0,
                              uint8_t(kMessageModifiersKnown | modifiers)};
        ApplyKeyMessage(m);
        mInput.HandleWindowMessage(m.message, m.wParam, m.lParam);
    }

    // Must stay declared above mInput, which takes its address: members are built in this order
    // and destroyed in reverse.
    FakeInputHost mHost;
    InputHandler mInput{&mHost};
};

constexpr uint8_t kCtrl = kMessageControl, kShift = kMessageShift;
constexpr uint8_t VK_A = 'A', VK_B = 'B', VK_UP = 0x26;

TEST_F(InputHandlerTest, EachMouseMessageReachesItsSlotsInOrder) {
    struct Case {
        const char* name;
        uint32_t message;
        WParam wParam;
        int x, y;
        std::vector<std::string> calls;
    };
    // The cases share one handler, so their order matters. LeftDown leaves a press open, LeftUp
    // closes it with slots 3 and 2, and the next release finds nothing open and calls no slot. The
    // middle button works the same way.
    const Case cases[] = {
        {"LeftDown", WM_LBUTTONDOWN, 0, 10, 20, {"1:10,20"}},
        {"LeftUp", WM_LBUTTONUP, 0, 11, 21, {"3:11,21", "2:11,21"}},
        {"LeftUpWithoutPress", WM_LBUTTONUP, 0, 11, 21, {}},
        {"LeftDouble", WM_LBUTTONDBLCLK, 0, 5, 6, {"7:5,6"}},
        {"RightDown", WM_RBUTTONDOWN, 0, 1, 2, {"4:1,2"}},
        {"RightUpAlwaysPassesOn", WM_RBUTTONUP, 0, 3, 4, {"6:3,4", "5:3,4"}},
        {"RightDouble", WM_RBUTTONDBLCLK, 0, 3, 4, {"8:3,4"}},
        {"MiddleDown", WM_MBUTTONDOWN, 0, 7, 8, {"9:7,8"}},
        {"MiddleUp", WM_MBUTTONUP, 0, 7, 8, {"11:7,8", "10:7,8"}},
        {"MiddleUpWithoutPress", WM_MBUTTONUP, 0, 7, 8, {}},
        {"OutsideTheWindowIsNegative", WM_LBUTTONDOWN, 0, -30, -2, {"1:-30,-2"}},
        {"NotifiedLeftDown", WM_PARENTNOTIFY, WM_LBUTTONDOWN, 9, 9, {"1:9,9"}},
        {"NotifiedRightDown", WM_PARENTNOTIFY, WM_RBUTTONDOWN, 9, 9, {"4:9,9"}},
        {"NotifiedOther", WM_PARENTNOTIFY, WM_DESTROY, 9, 9, {}},
        {"Character", WM_CHAR, 'q', 0, 0, {"15:113,0"}},
        {"Activation", WM_ACTIVATEAPP, 1, 0, 0, {"16:1,0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gCalls.clear();
        // The character and activation messages carry no point in lParam; the others have x and y
        // packed into it.
        const LParam lParam =
            (c.message == WM_CHAR || c.message == WM_ACTIVATEAPP) ? 0 : PackPoint(c.x, c.y);
        // A message counts as consumed even when it reaches no slot, as in LeftUpWithoutPress and
        // NotifiedOther.
        EXPECT_TRUE(Send(c.message, c.wParam, lParam));
        EXPECT_EQ(gCalls, c.calls);
    }
    // The double click, the notified presses and the right button add no capture, while a release
    // is counted even for the two cases without a press.
    EXPECT_EQ(mHost.mCaptures, 3); // left twice, middle once
    EXPECT_EQ(mHost.mReleases, 4); // every left and middle release
}

TEST_F(InputHandlerTest, WithoutATableNothingIsConsumedAndTheScreenSaverIsRefused) {
    SetInputCallbacks(nullptr);
    EXPECT_FALSE(Send(WM_LBUTTONDOWN, 0, 0));
    SetInputCallbacks(&kRecording);
    EXPECT_TRUE(Send(WM_SYSCOMMAND, SC_SCREENSAVE, 0));
    // Windows uses the low four bits of a system command for itself, so the command must still be
    // recognised with 2 mixed in.
    EXPECT_TRUE(Send(WM_SYSCOMMAND, SC_MONITORPOWER | 2, 0));
    EXPECT_FALSE(Send(WM_SYSCOMMAND, 0xF060, 0)); // close
    EXPECT_FALSE(Send(WM_PAINT, 0, 0));
    EXPECT_TRUE(gCalls.empty());
}

// The offset from the starting point is scaled and then truncated. At speed 10, (110, 80) is an
// offset of (10, -20), which becomes (15, -30) and lands on (115, 70). At speed 1, (97, 103) is
// (-3, 3), scaled to (-1.8, 1.8) and cut to (-1, 1), giving (99, 101); rounding down would give x
// 98.
TEST_F(InputHandlerTest, TheCursorMovesByTheMouseSpeed) {
    struct Case {
        int32_t speed;
        int x, y;
        int32_t wantX, wantY;
    };
    // From the cursor at (100, 100): speed 5 follows exactly, 10 goes 1.5 times as far, 1
    // 0.6 times, truncated toward zero.
    const Case cases[] = {{5, 110, 80, 110, 80},
                          {10, 110, 80, 115, 70},
                          {1, 110, 80, 106, 88},
                          {1, 97, 103, 99, 101},
                          {10, 99, 101, 99, 101}};
    for (const Case& c : cases) {
        mHost.mMouseSpeed = 5;
        // Speed 5 follows exactly, so this brings the pointer back to (100, 100) wherever the case
        // before left it.
        Send(WM_MOUSEMOVE, 0, PackPoint(100, 100));
        mHost.mMouseSpeed = c.speed;
        // Drops the call made by the move to the start, leaving just the measured move to compare.
        gCalls.clear();
        Send(WM_MOUSEMOVE, 0, PackPoint(c.x, c.y));
        EXPECT_EQ(mInput.GetPointerX(), c.wantX) << c.speed;
        EXPECT_EQ(mInput.GetPointerY(), c.wantY) << c.speed;
        EXPECT_EQ(mInput.GetPreviousPointerX(), 100);
        EXPECT_EQ(gCalls, std::vector<std::string>{"0:" + std::to_string(c.wantX) + "," +
                                                   std::to_string(c.wantY)});
    }
}

TEST_F(InputHandlerTest, CentringPutsTheCursorInTheMiddleAndMovesThePointerThere) {
    mHost.mWidth = 320;
    mHost.mHeight = 240;
    // Starts away from the middle, so that centring has something to change.
    Send(WM_MOUSEMOVE, 0, PackPoint(5, 7));
    mInput.CentreCursor();
    EXPECT_EQ(mInput.GetPointerX(), 160);
    EXPECT_EQ(mInput.GetPointerY(), 120);
    // The previous position moves too, so the jump to the middle does not look like a mouse
    // movement.
    EXPECT_EQ(mInput.GetPreviousPointerX(), 160);
    EXPECT_EQ(mInput.GetPreviousPointerY(), 120);
    ASSERT_EQ(mHost.mWarps.size(), 1u);
    EXPECT_EQ(mHost.mWarps[0], std::make_pair(160, 120));
}

// The modifiers are those held once the message has happened: Control going down carries kCtrl,
// and Control going up carries 0.
struct KeyStep {
    uint8_t virtualKey;
    bool down;
    uint8_t modifiers;
    bool repeat = false;
};

struct KeySequence {
    const char* name;
    std::vector<KeyStep> steps;
    std::vector<std::string> calls;
    // A full key code with its modifier bits, such as 0x11E for Control+A; -1 binds nothing.
    int cameraKeyCode = -1; // bound to a camera motion
};

// Shared by two sequences, so that the camera binding is the one thing that differs between them.
const std::vector<KeyStep> kControlTwiceWhileAHeld = {
    {VK_A, true, 0},           {VK_CONTROL, true, kCtrl}, {VK_CONTROL, false, 0},
    {VK_CONTROL, true, kCtrl}, {VK_CONTROL, false, 0},    {VK_A, false, 0}};

// A code is the key's scan code plus 0x100 for Control or 0x200 for Shift: A is 0x1E, Control+A
// 0x11E and Shift+B 0x230. While playing, Control and Shift send no press of their own.
TEST_F(InputHandlerTest, WhilePlayingEachPressKindIsSentOnceWithTheModifiersOfItsTime) {
    // In ShiftRemembered, the message for A sends Shift+A, "+21E". The message for B runs another
    // pass: A is still held and now sends its Control form, "+11E", while B sends its Shift form,
    // "+230". ControlRemembered mirrors this with the two forms exchanged.
    const KeySequence sequences[] = {
        {"PlainKey", {{VK_A, true, 0}, {VK_A, false, 0}}, {"+1E", "-1E"}},
        {"HeldKeyDoesNotRepeat",
         {{VK_A, true, 0}, {VK_A, true, 0, true}, {VK_A, true, 0, true}, {VK_A, false, 0}},
         {"+1E", "-1E"}},
        {"ExtendedKey", {{VK_UP, true, 0}, {VK_UP, false, 0}}, {"+C8", "-C8"}},
        {"ControlThenKey",
         {{VK_CONTROL, true, kCtrl},
          {VK_A, true, kCtrl},
          {VK_A, false, kCtrl},
          {VK_CONTROL, false, 0}},
         {"+11E", "-11E"}},
        {"ShiftThenKey",
         {{VK_SHIFT, true, kShift},
          {VK_B, true, kShift},
          {VK_B, false, kShift},
          {VK_SHIFT, false, 0}},
         {"+230", "-230"}},
        // Holding A, Control comes and goes and comes again: the second Control+A press is
        // held back unless it is a camera motion.
        {"ModifierChangedWhileHeld", kControlTwiceWhileAHeld, {"+1E", "+11E", "-11E", "-1E"}},
        {"ModifierChangedWhileHeldOnACameraKey",
         kControlTwiceWhileAHeld,
         {"+1E", "+11E", "-11E", "+11E", "-11E", "-1E"},
         0x11E},
        // Shift went down first: Shift forms are tried before Control forms, one press a key
        // and pass.
        {"ShiftRemembered",
         {{VK_SHIFT, true, kShift},
          {VK_CONTROL, true, kShift | kCtrl},
          {VK_A, true, kShift | kCtrl},
          {VK_B, true, kShift | kCtrl}},
         {"+21E", "+11E", "+230"}},
        {"ControlRemembered",
         {{VK_CONTROL, true, kCtrl},
          {VK_SHIFT, true, kShift | kCtrl},
          {VK_A, true, kShift | kCtrl},
          {VK_B, true, kShift | kCtrl}},
         {"+11E", "+21E", "+130"}},
    };
    for (const KeySequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // The last two sequences end with keys still down, so both the keyboard state and the
        // handler must be cleared before the next one starts.
        ResetKeyboardState();
        mInput.Reset();
        // Takes back the camera binding that an earlier sequence may have made.
        mHost.mKeyMap.fill(0);
        if (sequence.cameraKeyCode >= 0)
            mHost.mKeyMap[size_t(sequence.cameraKeyCode)] = 9;
        gCalls.clear();
        for (const KeyStep& step : sequence.steps)
            Key(step.virtualKey, step.down, step.modifiers, step.repeat);
        EXPECT_EQ(gCalls, sequence.calls);
    }
}

// The modifier that went down first is kept while the other comes and goes, and is dropped when
// its own key is released. The next modifier pressed after that takes its place.
TEST_F(InputHandlerTest, TheRememberedModifierClearsWhenItsKeyGoesUp) {
    Key(VK_CONTROL, true, kCtrl);
    EXPECT_EQ(mInput.GetRememberedModifier(), InputHandler::kRememberControl);
    Key(VK_SHIFT, true, kCtrl | kShift); // Control was down: still Control
    EXPECT_EQ(mInput.GetRememberedModifier(), InputHandler::kRememberControl);
    Key(VK_SHIFT, false, kCtrl);
    EXPECT_EQ(mInput.GetRememberedModifier(), InputHandler::kRememberControl);
    Key(VK_CONTROL, false, 0);
    EXPECT_EQ(mInput.GetRememberedModifier(), 0);
    Key(VK_SHIFT, true, kShift);
    EXPECT_EQ(mInput.GetRememberedModifier(), InputHandler::kRememberShift);
}

TEST_F(InputHandlerTest, AReleaseReachesOnlyTheScreenThatSawThePress) {
    Key(VK_A, true, 0);
    mHost.mScreen = 15; // the press changed the screen, and the screen manager resets
    // Makes the handler forget that A is down, so the release that follows sends nothing.
    mInput.Reset();
    Key(VK_A, false, 0);
    Key(VK_B, true, 0);
    // B was pressed on screen 15, so its release on screen 16 is dropped although the handler
    // still knows the key.
    mHost.mScreen = 16; // a change without a reset: the stamp still tells
    Key(VK_B, false, 0);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"+1E", "+30"}));
}

// A press whose screen change resets the keys, as the screen manager does.
FakeInputHost* gChangingHost = nullptr;
// The callback receives only two numbers, so it reaches the fixture's host and handler through
// these pointers. The test must set them before it sends a key.
InputHandler* gChangingInput = nullptr;
// Runs while the handler is still in the middle of sending the press, so Reset is called from
// inside HandleWindowMessage.
void ChangeScreen(int32_t code, int32_t) {
    gCalls.push_back("+" + Hex(code));
    ++gChangingHost->mScreen;
    gChangingInput->Reset();
}

// The handler must not mark A as held after the callback has reset it, or the second press would
// be kept back. The second press resets the keys again, so its release is not sent either and the
// list ends with two presses.
TEST_F(InputHandlerTest, APressThatChangesTheScreenLeavesItsKeyFreeForTheNextScreen) {
    InputCallbackTable table;
    table.slots[kInputKeyPress] = ChangeScreen;
    table.slots[kInputKeyRelease] = Record<kInputKeyRelease>;
    SetInputCallbacks(&table);
    gChangingHost = &mHost;
    gChangingInput = &mInput;
    Key(VK_A, true, 0);
    // The screen change flushed the release: the key went up without a message handled.
    ApplyKeyMessage({nullptr, WM_KEYUP, VK_A, 0, kMessageModifiersKnown});
    Key(VK_A, true, 0);
    Key(VK_A, false, 0);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"+1E", "+1E"}));
    // The table above is local and is gone before TearDown runs, so the recording table goes back
    // in while the local one still exists.
    SetInputCallbacks(&kRecording);
}

// Here Shift sends a press of its own: its scan code 0x2A with the Shift bit makes "+22A", and its
// release without the bit makes "-2A". A goes down as 0x1E but comes up as 0x21E, because Shift is
// held by then.
TEST_F(InputHandlerTest, TypingAndMenuPagesTakeEveryKeyAsItComes) {
    struct Case {
        const char* name;
        uint32_t mode;
        bool menuPage;
    };
    for (const Case c : {Case{"Chat", InputHandler::kTypingChat, false},
                         Case{"Console", InputHandler::kTypingConsole, false},
                         Case{"MenuPage", InputHandler::kPlaying, true}}) {
        SCOPED_TRACE(c.name);
        // Both switches are set for each case. The menu page runs in playing mode, so the host's
        // flag alone must bring about this behaviour.
        mInput.SetInputMode(c.mode);
        mHost.mMenuPageActive = c.menuPage;
        gCalls.clear();
        Key(VK_A, true, 0);
        Key(VK_A, true, 0, true); // a repeat is still nothing
        Key(VK_SHIFT, true, kShift);
        Key(VK_A, false, kShift); // the release carries the modifiers of its own time
        Key(VK_SHIFT, false, 0);
        EXPECT_EQ(gCalls, (std::vector<std::string>{"+1E", "+22A", "-21E", "-2A"}));
    }
}

TEST(InputHandlerCharacters, ScanCodesTypeTheUsLayout) {
    struct Case {
        uint8_t scanCode;
        bool shift;
        uint8_t character;
    };
    // Keys that type nothing give values above the ASCII range: 255 for 0x0E, 248 to 253 for the
    // extended navigation keys and 254 for the rest. The extended bit 0x80 matters, since 0xC8
    // gives 251 but 0x48 gives 254.
    const Case cases[] = {
        {0x02, false, '1'}, {0x02, true, '!'},  {0x03, true, '@'},   {0x0B, false, '0'},
        {0x0C, true, '_'},  {0x0D, false, '='}, {0x10, false, 'q'},  {0x19, true, 'P'},
        {0x1A, false, '['}, {0x1B, true, '}'},  {0x1E, true, 'A'},   {0x26, false, 'l'},
        {0x27, true, ':'},  {0x28, true, '"'},  {0x2B, false, '\\'}, {0x2B, true, '|'},
        {0x2C, false, 'z'}, {0x32, true, 'M'},  {0x33, true, '<'},   {0x35, false, '/'},
        {0x39, true, ' '},  {0x0E, false, 255}, {0xC7, false, 248},  {0xC8, false, 251},
        {0xCB, false, 253}, {0xCD, false, 252}, {0xCF, false, 249},  {0xD0, true, 250},
        {0x29, false, 254}, {0x1C, false, 254}, {0x01, false, 254},  {0x36, false, 254},
        {0x37, false, 254}, {0x48, false, 254}, {0xFF, false, 254},  {0x00, false, 254},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InputHandler::ScanCodeToAscii(c.scanCode, c.shift), c.character)
            << std::hex << int(c.scanCode) << (c.shift ? " shifted" : "");
}

// Extended keys have 0x80 added to their scan code, so virtual key 0x25 gives 0x4B + 0x80 = 0xCB.
// A virtual key without a scan code gives 0.
TEST(InputHandlerCharacters, VirtualKeysHaveTheScanCodesTheKeyMapUses) {
    struct Case {
        uint8_t virtualKey;
        int32_t code;
    };
    const Case cases[] = {{'A', 0x1E},  {'1', 0x02},  {0x0D, 0x1C}, {0x1B, 0x01}, {0x25, 0xCB},
                          {0x24, 0xC7}, {0x6B, 0x4E}, {0x70, 0x3B}, {0xC0, 0x29}, {0x21, 0xC9},
                          {0x10, 0x2A}, {0x11, 0x1D}, {0x01, 0},    {0xFF, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(InputHandler::GetPlainKeyCode(c.virtualKey), c.code) << int(c.virtualKey);
}

} // namespace
