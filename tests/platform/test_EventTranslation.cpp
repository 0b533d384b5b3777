/*
 * Feeds synthetic keys, text, mouse and window events through the translation and checks the
 * window messages that come out. Most tests inject through WindowFixture, drain the queue, or one
 * range of it, and compare messages in the order of injection. Two tests build an SDL event by
 * hand and call TranslateEvent directly. Keys and stretched mouse positions run from tables of
 * cases, each row holding the input and the expected result.
 */
#include "platform/window/EventTranslation.h"
#include "platform/window/KeyTable.h"
#include "platform/window/WindowMessages.h"
#include "tests/platform/WindowFixture.h"

#include <SDL.h>

#include <set>
#include <string>
#include <utility>

using namespace platform;

namespace {

// The fields from scanCode to repeat are injected; those from message onward are what must come
// out.
struct KeyCase {
    const char* name;
    uint8_t scanCode;
    bool extended;
    bool down;
    uint16_t modifiers;
    bool repeat;
    uint32_t message;
    WParam virtualKey;
    // The repeat count of 1 sits in the low 16 bits, the scan code starts at bit 16 and the flag
    // bits lie above it. Escape going down is 1 | 0x01 << 16, or 0x10001, since the shift binds
    // tighter than the or.
    LParam lParam;
    // The scan code, with 0x80 added for an extended key: the arrow's 0x48 gives 72 + 128 = 200,
    // while keypad eight, with the same scan code, stays 0x48.
    int gameKeyCode;
};

// WindowFixture is already a test class, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second testing::Test base.
class KeyMessages : public WindowFixture, public testing::WithParamInterface<KeyCase> {};

TEST_P(KeyMessages, ArePackedAsTheInputHandlerDecodesThem) {
    const KeyCase& c = GetParam();
    ASSERT_TRUE(InjectKey(c.scanCode, c.extended, c.down, c.modifiers, c.repeat));
    const auto messages = DrainRange(WM_KEYFIRST, WM_KEYLAST);
    // The range also takes in WM_CHAR, so a key may give more than one message. The key message
    // must come first, and only that one is checked.
    ASSERT_GE(messages.size(), 1u);
    EXPECT_EQ(messages[0].window, mWindow);
    EXPECT_EQ(messages[0].message, c.message);
    EXPECT_EQ(messages[0].wParam, c.virtualKey);
    EXPECT_EQ(messages[0].lParam, c.lParam);
    EXPECT_EQ(GameKeyCodeFromLParam(messages[0].lParam), c.gameKeyCode);
}

// A release carries both bits: the key was down before, and it is now going up.
constexpr LParam kUp = kKeyPreviousStateBit | kKeyReleasedBit;

// Alt with X gives a system key with the Alt bit set, whereas F10 gives a system key without it.
// Control leaves both the message and the flags alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyMessages,
    testing::Values(
        KeyCase{"EscapeDown", 0x01, false, true, 0, false, WM_KEYDOWN, 27, 1 | 0x01 << 16, 1},
        KeyCase{"EscapeUp", 0x01, false, false, 0, false, WM_KEYUP, 27, 1 | 0x01 << 16 | kUp, 1},
        KeyCase{"RepeatCarriesThePreviousState", 0x1E, false, true, 0, true, WM_KEYDOWN, 'A',
                1 | 0x1E << 16 | kKeyPreviousStateBit, 0x1E},
        KeyCase{"ArrowIsExtended", 0x48, true, true, 0, false, WM_KEYDOWN, 0x26,
                1 | 0x48 << 16 | kKeyExtendedBit, 200},
        KeyCase{"KeypadEightIsNot", 0x48, false, true, 0, false, WM_KEYDOWN, 0x68, 1 | 0x48 << 16,
                0x48},
        KeyCase{"AltMakesASystemKey", 0x2D, false, true, kInjectAlt, false, WM_SYSKEYDOWN, 'X',
                1 | 0x2D << 16 | kKeyAltBit, 0x2D},
        KeyCase{"F10IsASystemKey", 0x44, false, true, 0, false, WM_SYSKEYDOWN, 121, 1 | 0x44 << 16,
                0x44},
        KeyCase{"ControlDoesNotChangeTheMessage", 0x2E, false, true, kInjectControl, false,
                WM_KEYDOWN, 'C', 1 | 0x2E << 16, 0x2E}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyTable, EveryKeyHasItsOwnCodeAndTheBindingsFindTheirKeys) {
    std::set<std::pair<uint8_t, bool>> seen;
    // 512 is the size of SDL's scancode range; scancodes without an entry in the table are
    // skipped.
    for (int scancode = 0; scancode < 512; ++scancode) {
        const KeyInfo* key = FindKeyBySdlScancode(scancode);
        if (!key)
            continue;
        // The second member of insert's result is false when the pair is already in the set, which
        // exposes two keys sharing one code.
        EXPECT_TRUE(seen.insert({key->scanCode, key->extended}).second)
            << "scan code " << int(key->scanCode) << " used twice";
        // Compares pointers, so looking up by scan code must lead back to the very same table
        // entry.
        EXPECT_EQ(FindKeyByScanCode(key->scanCode, key->extended), key);
    }
    // Game key codes that the default bindings and the menus store.
    for (int code :
         {1, 2, 10, 15, 28, 41, 57, 59, 68, 71, 83, 199, 200, 201, 203, 205, 207, 208, 209}) {
        // Bit 0x80 is split off as the extended flag: 200 becomes scan code 72, extended, and 28
        // stays 28, not extended.
        EXPECT_NE(FindKeyByScanCode(uint8_t(code & 0x7F), (code & 0x80) != 0), nullptr)
            << "no key for code " << code;
    }
}

TEST_F(WindowFixture, EnterAlsoTypesItsControlCharacter) {
    InjectKey(0x1C, false, true);
    // Drained without a range, so the count of two also shows that nothing else was posted.
    const auto messages = Drain();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, WM_KEYDOWN);
    EXPECT_EQ(messages[1].message, WM_CHAR);
    EXPECT_EQ(messages[1].wParam, 13u);
}

TEST_F(WindowFixture, TextBecomesOneCharacterMessagePerLatin1Character) {
    // The input is UTF-8: c3 a9 decodes to U+00E9 and arrives as 0xE9, while the euro sign,
    // U+20AC, lies above 0xFF and is dropped. Four characters therefore give three messages.
    InjectText("a\xc3\xa9\xe2\x82\xac!"); // a, e-acute, euro sign (no code), !
    const auto messages = DrainRange(WM_CHAR, WM_CHAR);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].wParam, WParam('a'));
    EXPECT_EQ(messages[1].wParam, 0xE9u);
    EXPECT_EQ(messages[2].wParam, WParam('!'));
}

TEST_F(WindowFixture, MouseButtonsCarryThePointAndTheButtonsHeld) {
    InjectMouseButton(1, true, 10, 20);
    InjectMouseMove(30, 40);
    InjectMouseButton(1, false, 30, 40);
    InjectMouseButton(3, true, 5, 6);
    InjectMouseButton(3, false, 5, 6);
    InjectMouseButton(2, true, 7, 8);
    const auto m = DrainRange(WM_MOUSEFIRST, WM_MOUSELAST);
    ASSERT_EQ(m.size(), 6u);
    EXPECT_EQ(m[0].message, WM_LBUTTONDOWN);
    // The held buttons are those after the event, so a press includes its own button and the
    // release below no longer does.
    EXPECT_EQ(m[0].wParam, MK_LBUTTON);
    EXPECT_EQ(PointX(m[0].lParam), 10);
    EXPECT_EQ(PointY(m[0].lParam), 20);
    EXPECT_EQ(m[1].message, WM_MOUSEMOVE);
    EXPECT_EQ(m[1].wParam, MK_LBUTTON);
    EXPECT_EQ(m[1].lParam, PackPoint(30, 40));
    EXPECT_EQ(m[2].message, WM_LBUTTONUP);
    EXPECT_EQ(m[2].wParam, 0u);
    EXPECT_EQ(m[3].message, WM_RBUTTONDOWN);
    EXPECT_EQ(m[4].message, WM_RBUTTONUP);
    EXPECT_EQ(m[5].message, WM_MBUTTONDOWN);
    // The last press left the middle button held. Releasing it and draining the queue ends the
    // test with no button down and no message waiting.
    InjectMouseButton(2, false, 7, 8);
    Drain();
}

TEST_F(WindowFixture, EverySecondClickOfASeriesIsADoubleClick) {
    for (uint8_t clicks = 1; clicks <= 3; ++clicks) {
        InjectMouseButton(1, true, 1, 1, clicks);
        InjectMouseButton(1, false, 1, 1, clicks);
    }
    // The press of click n is at index 2 * (n - 1), with its release right behind it. The third
    // press must be a plain one again, not another double click.
    const auto m = DrainRange(WM_MOUSEFIRST, WM_MOUSELAST);
    ASSERT_EQ(m.size(), 6u);
    EXPECT_EQ(m[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(m[2].message, WM_LBUTTONDBLCLK);
    EXPECT_EQ(m[4].message, WM_LBUTTONDOWN);
}

TEST_F(WindowFixture, NegativeCoordinatesSurviveThePacking) {
    // Each coordinate gets 16 bits of lParam, so -5 is stored as 0xFFFB. Reading it back without
    // sign extension would give 65531.
    InjectMouseMove(-5, -7);
    const auto m = DrainRange(WM_MOUSEMOVE, WM_MOUSEMOVE);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(PointX(m[0].lParam), -5);
    EXPECT_EQ(PointY(m[0].lParam), -7);
}

TEST_F(WindowFixture, ClosingAndQuittingBothAskTheMainWindowToClose) {
    InjectWindowClose();
    InjectQuit();
    const auto m = DrainRange(WM_CLOSE, WM_CLOSE);
    ASSERT_EQ(m.size(), 2u);
    // A quit event names no window, yet its message must be addressed to the main window just like
    // that of a close.
    EXPECT_EQ(m[0].window, GetMainWindow());
    EXPECT_EQ(m[1].window, GetMainWindow());
}

TEST_F(WindowFixture, FocusChangesActivateAndDeactivate) {
    InjectFocus(false);
    InjectFocus(true);
    const auto m = DrainRange(WM_ACTIVATEAPP, WM_ACTIVATEAPP);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].wParam, 0u);
    EXPECT_EQ(m[1].wParam, 1u);
}

// What the window procedure hears when the desktop resizes, moves or uncovers the window.
TEST_F(WindowFixture, WindowChangesBecomeSizeMoveAndPaintMessages) {
    struct Case {
        uint8_t event;
        int data1, data2;
        uint32_t message;
        WParam wParam;
        // When false, lParam must be 0.
        bool packedPoint; // lParam holds data1 | data2 << 16
    };
    const Case cases[] = {
        {SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600, WM_SIZE, SIZE_RESTORED, true},
        {SDL_WINDOWEVENT_MINIMIZED, 0, 0, WM_SIZE, SIZE_MINIMIZED, false},
        {SDL_WINDOWEVENT_MOVED, -20, 35, WM_MOVE, 0, true},
        {SDL_WINDOWEVENT_EXPOSED, 0, 0, WM_PAINT, 0, false},
    };
    for (const Case& c : cases) {
        // The cases share the assertions below, so the event number is added to a failure to tell
        // which case it was.
        SCOPED_TRACE(int(c.event));
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        // The ID has to be that of the fixture's window, because events for another window produce
        // no message.
        event.window.windowID = SDL_GetWindowID(mWindow->GetSdlWindow());
        event.window.event = c.event;
        event.window.data1 = c.data1;
        event.window.data2 = c.data2;
        std::vector<WindowMessage> messages;
        TranslateEvent(event, nullptr, messages);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].window, mWindow);
        EXPECT_EQ(messages[0].message, c.message);
        EXPECT_EQ(messages[0].wParam, c.wParam);
        if (c.packedPoint) {
            // The move to -20 also checks that a negative position keeps its sign.
            EXPECT_EQ(PointX(messages[0].lParam), c.data1);
            EXPECT_EQ(PointY(messages[0].lParam), c.data2);
        } else {
            EXPECT_EQ(messages[0].lParam, 0);
        }
    }
}

TEST_F(WindowFixture, EventsOfAnotherWindowAreNotTranslated) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(mWindow->GetSdlWindow()) + 1000;
    // The same event gives WM_PAINT for the fixture's own window, so an empty result here is due
    // to the foreign ID alone.
    event.window.event = SDL_WINDOWEVENT_EXPOSED;
    std::vector<WindowMessage> messages;
    TranslateEvent(event, nullptr, messages);
    EXPECT_TRUE(messages.empty());
}

} // namespace

// Full screen stretches the picture over the desktop (centred when the shapes differ): the
// mouse reports the picture's pixel under it, at any desktop size and in low resolution.
struct StretchCase {
    const char* name;
    // The rows give the picture's left, top, width and height in the window, then its own width
    // and height in pixels.
    PictureArea area;
    int windowX, windowY;
    int pictureX, pictureY;
};

class StretchedPicture : public WindowFixture, public testing::WithParamInterface<StretchCase> {};

TEST_P(StretchedPicture, MouseFollowsThePicture) {
    const StretchCase& c = GetParam();
    mWindow->SetPictureArea(c.area);
    InjectMouseMove(c.windowX, c.windowY);
    // A move and a press are both sent, since both kinds of message must carry the converted
    // point.
    InjectMouseButton(1, true, c.windowX, c.windowY);
    const auto m = DrainRange(WM_MOUSEFIRST, WM_MOUSELAST);
    ASSERT_EQ(m.size(), 2u);
    for (const auto& message : m) {
        EXPECT_EQ(PointX(message.lParam), c.pictureX);
        EXPECT_EQ(PointY(message.lParam), c.pictureY);
    }
    // An empty area restores the one-to-one mapping that the last case expects.
    mWindow->SetPictureArea({});
}

// The offset is subtracted, the rest is scaled and the fraction dropped: on the wide desktop x is
// (628 - 128) * 640 / 1024 = 312.5, so 312, and y is 300 * 480 / 768 = 187.5, so 187. Left of the
// picture, 20 - 128 is negative and is held at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, StretchedPicture,
    testing::Values(
        StretchCase{"FullSizeOn1024x768", {0, 0, 1024, 768, 640, 480}, 500, 300, 312, 187},
        StretchCase{"BottomRightCorner", {0, 0, 1024, 768, 640, 480}, 1023, 767, 639, 479},
        StretchCase{"LowResolutionOn1024x768", {0, 0, 1024, 768, 320, 240}, 500, 300, 156, 93},
        StretchCase{
            "WideDesktopCentresThePicture", {128, 0, 1024, 768, 640, 480}, 628, 300, 312, 187},
        StretchCase{
            "BesideThePictureGoesToItsEdge", {128, 0, 1024, 768, 640, 480}, 20, 300, 0, 187},
        StretchCase{"WindowedIsOneToOne", {}, 500, 300, 500, 300}),
    [](const auto& info) { return std::string(info.param.name); });
