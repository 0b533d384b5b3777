/*
 * Routes window messages to the slots of the current callback table. Mouse, character and
 * activation messages call their slots directly. Key messages first update the remembered
 * modifier; while playing they then trigger a poll of the whole keyboard, which is compared with
 * the flags kept per key to decide which presses and releases to send. While typing or on a menu
 * page they go straight to the key slots instead. The table and the fallback host are shared by
 * all handlers.
 */
#include "ui/InputHandler.h"

#include "platform/window/KeyTable.h"
#include "platform/window/KeyboardState.h"
#include "platform/window/Window.h"

#include <array>
#include <string_view>

namespace {

// Only the pointer is kept, so a table must outlive its time as the current one.
const InputCallbackTable* gCurrentTable = nullptr;
InputHost gPlatformHost;

using namespace platform;

bool IsDown(uint8_t virtualKey) {
    return GetKeyState(virtualKey) < 0;
}

// Virtual key -> plain key code, built once from the platform's key table.
const std::array<int32_t, 256>& KeyCodes() {
    // Built on the first call; virtual keys missing from the platform's table keep code 0. An
    // extended key with scan code 0x48 gets 0x48 | 0x80 = 0xC8.
    static const auto codes = [] {
        std::array<int32_t, 256> table{};
        for (int vk = 0; vk < 256; ++vk)
            if (const KeyInfo* key = FindKeyByVirtualKey(static_cast<uint8_t>(vk)))
                table[vk] = key->scanCode | (key->extended ? 0x80 : 0);
        return table;
    }();
    return codes;
}

} // namespace

void SetInputCallbacks(const InputCallbackTable* table) {
    gCurrentTable = table;
}

const InputCallbackTable* GetInputCallbacks() {
    return gCurrentTable;
}

void InputHost::CaptureMouse() {
    // The qualifier reaches the platform's function; the bare name would find this member instead.
    platform::CaptureMouse(GetMainWindow());
}

void InputHost::ReleaseCapture() {
    ReleaseMouseCapture();
}

void InputHost::SetCursorPos(int32_t x, int32_t y) {
    platform::SetCursorPos(GetMainWindow(), x, y);
}

// The host is not owned and must outlive the handler.
InputHandler::InputHandler(InputHost* host) : mHost(host ? host : &gPlatformHost) {}

void InputHandler::Call(int slot, int32_t a, int32_t b) const {
    // The table is read afresh for each call, so when a callback installs another table, the next
    // slot called is the new table's.
    if (gCurrentTable && gCurrentTable->slots[slot])
        gCurrentTable->slots[slot](a, b);
}

void InputHandler::SendRelease(int32_t code) const {
    Call(kInputKeyRelease, code);
    Call(kInputKeyReleaseAfter, code);
}

int32_t InputHandler::GetPlainKeyCode(uint8_t virtualKey) {
    return KeyCodes()[virtualKey];
}

int32_t InputHandler::GetKeyCode(uint8_t virtualKey) const {
    // Both modifiers can combine here: scan code 0x1E with Control and Shift held gives 0x31E.
    return GetPlainKeyCode(virtualKey) | (IsDown(VK_CONTROL) ? kKeyCodeControlBit : 0) |
           (IsDown(VK_SHIFT) ? kKeyCodeShiftBit : 0);
}

bool InputHandler::IsCameraKeyEvent(int32_t keyCode) const {
    const uint8_t event = mHost->GetKeyEvent(keyCode);
    return (event >= 9 && event <= 14) || (event >= 16 && event <= 19);
}

void InputHandler::MoveCursor(LParam lParam) {
    // Speed 5 follows the mouse exactly; each step either way is a tenth more or less.
    const int32_t factorTenths = 5 + mHost->GetMouseSpeed();
    // The old position is saved first because both new coordinates are measured from it. At speed
    // 8 the factor is 13 tenths, so a cursor at 100 with the mouse at 110 goes to 100 + 10 * 13 /
    // 10 = 113.
    mPreviousX = mCursorX;
    mPreviousY = mCursorY;
    mCursorX = mPreviousX + (PointX(lParam) - mPreviousX) * factorTenths / 10;
    mCursorY = mPreviousY + (PointY(lParam) - mPreviousY) * factorTenths / 10;
}

void InputHandler::RememberModifier(uint8_t virtualKey, bool down) {
    if (down) {
        // A modifier pressed while the other is held changes nothing, so the first one down stays
        // remembered.
        if (virtualKey == VK_CONTROL && !IsDown(VK_SHIFT))
            mRememberedModifier = kRememberControl;
        else if (virtualKey == VK_SHIFT && !IsDown(VK_CONTROL))
            mRememberedModifier = kRememberShift;
        return;
    }
    // With both Shift keys or both Control keys down, letting one go must not forget the modifier,
    // so the key's present state is checked as well.
    const bool stillHeld = (mRememberedModifier == kRememberControl && IsDown(VK_CONTROL)) ||
                           (mRememberedModifier == kRememberShift && IsDown(VK_SHIFT));
    const bool isRememberedKey =
        (mRememberedModifier == kRememberControl && virtualKey == VK_CONTROL) ||
        (mRememberedModifier == kRememberShift && virtualKey == VK_SHIFT);
    if (isRememberedKey && !stillHeld)
        mRememberedModifier = 0;
}

void InputHandler::CapturedPress(uint8_t& held, int slot, int32_t x, int32_t y) {
    held = 1;
    // Capture lets the button's release reach this window even when the pointer has left it.
    mHost->CaptureMouse();
    Call(slot, x, y);
}

void InputHandler::CapturedRelease(uint8_t& held, int clickSlot, int releaseSlot, int32_t x,
                                   int32_t y) {
    mHost->ReleaseCapture();
    // A release whose press was not recorded here calls neither slot, though the capture is still
    // given up.
    if (held) {
        Call(clickSlot, x, y);
        Call(releaseSlot, x, y);
    }
    held = 0;
}

bool InputHandler::KeysArePolled() const {
    return mInputMode == kPlaying && !mHost->IsMenuPageActive();
}

bool InputHandler::HandleWindowMessage(uint32_t message, WParam wParam, LParam lParam) {
    if (!gCurrentTable)
        return false;
    // Button slots get the message's own point; only the move slot gets the cursor with the speed
    // applied.
    const int32_t x = PointX(lParam), y = PointY(lParam);
    switch (message) {
    case WM_MOUSEMOVE:
        MoveCursor(lParam);
        Call(kInputMouseMove, mCursorX, mCursorY);
        return true;
    case WM_LBUTTONDOWN:
        CapturedPress(mLeftHeld, kInputLeftPress, x, y);
        return true;
    case WM_LBUTTONUP:
        CapturedRelease(mLeftHeld, kInputLeftClick, kInputLeftRelease, x, y);
        return true;
    case WM_LBUTTONDBLCLK:
        // This does not mark the button held, so the release that follows a double click calls
        // neither the click nor the release slot.
        Call(kInputLeftDoubleClick, x, y);
        return true;
    case WM_RBUTTONDOWN:
        Call(kInputRightPress, x, y);
        return true;
    case WM_RBUTTONUP: // passed on even when the press happened outside the window
        Call(kInputRightClick, x, y);
        Call(kInputRightRelease, x, y);
        return true;
    case WM_RBUTTONDBLCLK:
        Call(kInputRightDoubleClick, x, y);
        return true;
    case WM_MBUTTONDOWN:
        CapturedPress(mMiddleHeld, kInputMiddlePress, x, y);
        return true;
    case WM_MBUTTONUP:
        CapturedRelease(mMiddleHeld, kInputMiddleClick, kInputMiddleRelease, x, y);
        return true;
    case WM_PARENTNOTIFY:
        // The low word of wParam names the button message a child window received. These presses
        // neither capture the mouse nor mark a button held.
        if ((wParam & 0xFFFF) == WM_LBUTTONDOWN)
            Call(kInputLeftPress, x, y);
        else if ((wParam & 0xFFFF) == WM_RBUTTONDOWN)
            Call(kInputRightPress, x, y);
        return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (lParam & kKeyPreviousStateBit)
            return true; // a held key repeats nothing
        // Must come before the poll, which uses the remembered modifier to choose between the
        // Control and Shift forms.
        RememberModifier(static_cast<uint8_t>(wParam), true);
        if (KeysArePolled())
            PollKeys();
        else
            Call(kInputKeyPress, GetKeyCode(static_cast<uint8_t>(wParam)));
        return true;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        RememberModifier(static_cast<uint8_t>(wParam), false);
        // Without the poll, the release code carries the modifiers held now, not those held at the
        // press.
        if (KeysArePolled())
            PollKeys();
        else
            SendRelease(GetKeyCode(static_cast<uint8_t>(wParam)));
        return true;
    case WM_CHAR:
        Call(kInputCharacter, static_cast<int32_t>(wParam));
        return true;
    case WM_ACTIVATEAPP:
        Call(kInputActivation, static_cast<int32_t>(wParam));
        return true;
    case WM_SYSCOMMAND: {
        // Windows uses the low four bits of the command internally, so they are masked off: 0xF142
        // becomes 0xF140, SC_SCREENSAVE. Consuming these two commands holds off the screen saver
        // and monitor power-down; other commands are left unconsumed.
        const WParam command = wParam & 0xFFF0;
        return command == SC_SCREENSAVE || command == SC_MONITORPOWER;
    }
    default:
        return false;
    }
}

void InputHandler::PollKeys() {
    // Read once, so one pass judges every key by the same modifiers.
    const bool control = IsDown(VK_CONTROL), shift = IsDown(VK_SHIFT);
    uint8_t keyboard[256];
    GetKeyboardState(keyboard);
    const int32_t screen = mHost->GetCurrentScreen();
    for (int vk = 0; vk < 256; ++vk) {
        // These two act only through the control and shift arguments and send no code of their
        // own.
        if (vk == VK_SHIFT || vk == VK_CONTROL)
            continue;
        PollKey(static_cast<uint8_t>(vk), (keyboard[vk] & kKeyDownBit) != 0, control, shift,
                screen);
    }
}

void InputHandler::PollKey(uint8_t virtualKey, bool downNow, bool control, bool shift,
                           int32_t screen) {
    KeyState& key = mKeys[virtualKey];
    const int32_t code = GetPlainKeyCode(virtualKey);
    if (!downNow) {
        struct Sent {
            uint32_t bit;
            int32_t modifier;
        };
        // Each form that was pressed is released with the same code: a key 0x1E sent as 0x11E is
        // released as 0x11E, even if Control is already up.
        for (const Sent sent : {Sent{kControlSent, kKeyCodeControlBit},
                                Sent{kShiftSent, kKeyCodeShiftBit}, Sent{kPlainSent, 0}}) {
            if (!(key.flags & sent.bit))
                continue;
            key.flags &= ~sent.bit;
            // When the screen no longer matches the stamp, the flag is still cleared but no
            // release is sent.
            if (key.screenStamp == static_cast<uint32_t>(screen))
                SendRelease(code | sent.modifier);
        }
        key.flags &= ~(kKeyDown | kModifierChanged);
        return;
    }
    // A modifier let go while the key stays down releases that form of the key.
    if ((key.flags & kControlSent) && !control) {
        // The flag is updated before the callback runs. kModifierChanged then restricts further
        // presses of this key until it comes up or Reset runs.
        key.flags = (key.flags & ~kControlSent) | kModifierChanged;
        SendRelease(code | kKeyCodeControlBit);
    }
    if ((key.flags & kShiftSent) && !shift) {
        key.flags = (key.flags & ~kShiftSent) | kModifierChanged;
        SendRelease(code | kKeyCodeShiftBit);
    }
    key.screenStamp = static_cast<uint32_t>(screen);
    key.flags |= kKeyDown;

    struct Press {
        bool applies;
        uint32_t bit;
        int32_t code;
    };
    const Press controlPress{control && !(key.flags & kControlSent), kControlSent,
                             code | kKeyCodeControlBit};
    const Press shiftPress{shift && !(key.flags & kShiftSent), kShiftSent, code | kKeyCodeShiftBit};
    const Press plainPress{!(key.flags & kPlainSent), kPlainSent, code};
    // With both modifiers held and nothing sent yet, key 0x1E presses 0x11E if Control is
    // remembered and 0x21E otherwise. A polled press never carries both bits.
    const bool controlFirst = mRememberedModifier == kRememberControl;
    const Press order[] = {controlFirst ? controlPress : shiftPress,
                           controlFirst ? shiftPress : controlPress, plainPress};
    // At most one form is pressed per call: the first in the order that applies.
    for (const Press& press : order) {
        if (!press.applies)
            continue;
        // A form that fails this test ends the call, so later forms are not tried. This keeps
        // letting go of Control from setting off the key's plain action, unless it is a camera
        // motion.
        if (key.flags & kModifierChanged) {
            // After a change of modifier only the camera motions press again.
            const bool plainAfterShiftFirst = press.bit == kPlainSent && !controlFirst;
            const int32_t tested = plainAfterShiftFirst ? code | kKeyCodeControlBit : press.code;
            if (!IsCameraKeyEvent(tested))
                return;
        }
        // The state first: a press that changes the screen resets the keys for the new one.
        key.flags |= press.bit;
        Call(kInputKeyPress, press.code);
        return;
    }
}

void InputHandler::Reset() {
    const uint32_t screen = static_cast<uint32_t>(mHost->GetCurrentScreen());
    // The sent forms are forgotten without calling the release slots. The input mode, cursor, held
    // buttons and remembered modifier are left alone.
    for (KeyState& key : mKeys) {
        key.screenStamp = screen;
        key.flags &= ~(kKeyDown | kPlainSent | kShiftSent | kControlSent | kModifierChanged);
    }
}

void InputHandler::CentreCursor() {
    // Both positions become the centre, (320, 240) at 640 by 480, so no movement is left between
    // them. Moving the real pointer too keeps the next mouse message from being measured against a
    // distant point.
    mCursorX = mPreviousX = mHost->GetScreenWidth() / 2;
    mCursorY = mPreviousY = mHost->GetScreenHeight() / 2;
    mHost->SetCursorPos(mCursorX, mCursorY);
}

uint8_t InputHandler::ScanCodeToAscii(uint8_t scanCode, bool shift) {
    struct Keys {
        uint8_t first;
        const char* plain;
        const char* shifted;
    };
    // Runs of neighbouring scan codes on the US layout.
    static constexpr Keys kRuns[] = {
        {0x02, "1234567890-=", "!@#$%^&*()_+"},
        {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
        {0x1E, "asdfghjkl;'", "ASDFGHJKL:\""},
        {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
        {0x39, " ", " "},
    };
    for (const Keys& run : kRuns) {
        // Only the plain string's length bounds the index, so each shifted string must be equally
        // long. Scan code 0x12 is index 2 of the run from 0x10: 'e', or 'E' with Shift.
        const std::string_view plain(run.plain);
        if (scanCode >= run.first && scanCode < run.first + plain.size())
            return static_cast<uint8_t>((shift ? run.shifted : run.plain)[scanCode - run.first]);
    }
    // The cursor keys match only in their extended form: 0xC8 is Up, while 0x48 without the
    // extended bit gives 254.
    switch (scanCode) {
    case 0x0E:
        return 255; // Backspace
    case 0xC7:
        return 248; // Home
    case 0xC8:
        return 251; // Up
    case 0xCB:
        return 253; // Left
    case 0xCD:
        return 252; // Right
    case 0xCF:
        return 249; // End
    case 0xD0:
        return 250; // Down
    default:
        return 254;
    }
}
