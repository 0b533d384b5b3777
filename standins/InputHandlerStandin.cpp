/*
 * Turns window messages into calls through the current callback table: buttons by a lookup in
 * kButtonSlots, the rest by a switch. mHeld ties the two halves of a press together: a press sets
 * its bit, and a release whose bit is not set is swallowed. The result says that the message was
 * one of these, not that a callback ran.
 */
#include "standins/InputHandlerStandin.h"

#include "platform/window/MessageQueue.h"

namespace {

// Borrowed, not copied: a table has to stay alive while it is current.
const InputCallbackTable* gCurrentTable = nullptr;

void Call(int slot, int32_t a, int32_t b) {
    if (gCurrentTable && gCurrentTable->slots[slot])
        gCurrentTable->slots[slot](a, b);
}

} // namespace

void SetInputCallbacks(const InputCallbackTable* table) {
    gCurrentTable = table;
}

namespace {

// The slots a mouse-button message calls, in order (-1: none), and whether it presses or
// releases its button (0 left, 1 right, 2 middle).
struct ButtonSlots {
    uint32_t message;
    int first, second;
    int button;
    bool down;
};

// Windows sends a double-click message in place of the second press, so it sets the held bit too;
// otherwise the release after it would be swallowed.
constexpr ButtonSlots kButtonSlots[] = {
    {platform::WM_LBUTTONDOWN, kInputLeftPress, -1, 0, true},
    {platform::WM_LBUTTONUP, kInputLeftRelease, kInputLeftClick, 0, false},
    {platform::WM_RBUTTONDOWN, kInputRightPress, -1, 1, true},
    {platform::WM_RBUTTONUP, kInputRightRelease, kInputRightClick, 1, false},
    {platform::WM_LBUTTONDBLCLK, kInputLeftDoubleClick, -1, 0, true},
    {platform::WM_RBUTTONDBLCLK, kInputRightDoubleClick, -1, 1, true},
    {platform::WM_MBUTTONDOWN, kInputMiddlePress, -1, 2, true},
    {platform::WM_MBUTTONUP, kInputMiddleClick, -1, 2, false},
};

// Keeps keys in bits 0 to 511, clear of the button bits from 512: 0x21E becomes 0x1E.
size_t KeyBit(platform::LParam lParam) {
    return static_cast<size_t>(platform::GameKeyCodeFromLParam(lParam)) & 511;
}

} // namespace

bool InputHandler::HandleWindowMessage(uint32_t message, platform::WParam wParam,
                                       platform::LParam lParam) {
    using namespace platform;
    for (const ButtonSlots& button : kButtonSlots) {
        if (button.message != message)
            continue;
        const size_t bit = kButtonBits + button.button;
        if (!button.down && !mHeld.test(bit))
            return true; // pressed on the screen before: not a click here
        // The bit changes before the callbacks run, so a callback that calls Reset has the last
        // word.
        mHeld.set(bit, button.down);
        Call(button.first, PointX(lParam), PointY(lParam));
        if (button.second >= 0)
            Call(button.second, PointX(lParam), PointY(lParam));
        return true;
    }
    switch (message) {
    case WM_MOUSEMOVE:
        mPointerX = PointX(lParam);
        mPointerY = PointY(lParam);
        Call(kInputMouseMove, mPointerX, mPointerY);
        return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        mHeld.set(KeyBit(lParam));
        // Control is added to the press alone: 0x1E goes out as 0x11E, and its release as 0x1E.
        if (!(lParam & kKeyPreviousStateBit)) // repeats are not presses
            Call(kInputKeyPress, GameKeyCodeFromLParam(lParam) | (IsControlDown() ? 0x100 : 0), 0);
        return true;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // The release of a press that opened this screen does not act on it.
        if (!mHeld.test(KeyBit(lParam)))
            return true;
        mHeld.reset(KeyBit(lParam));
        Call(kInputKeyRelease, GameKeyCodeFromLParam(lParam), 0);
        return true;
    case WM_CHAR:
        Call(kInputCharacter, static_cast<int32_t>(wParam), 0);
        return true;
    default:
        return false;
    }
}
