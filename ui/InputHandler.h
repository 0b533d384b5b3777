#pragma once
// Turns the window's mouse and keyboard messages into calls of the current screen's input
// callbacks. It keeps the input mode (playing or typing a line), the cursor with the mouse
// speed applied, the held left and middle buttons with the mouse capture, and a state per key
// so that, while playing, each key sends exactly one press and one release with the modifiers
// held when it went down, and its release reaches only the screen that saw the press.

#include "platform/window/WindowMessages.h"

#include <cstdint>

enum InputSlot : int {
    kInputMouseMove = 0,
    kInputLeftPress = 1,
    kInputLeftRelease = 2,
    kInputLeftClick = 3, // left button up, called before kInputLeftRelease
    kInputRightPress = 4,
    kInputRightRelease = 5,
    kInputRightClick = 6, // right button up, called before kInputRightRelease
    kInputLeftDoubleClick = 7,
    kInputRightDoubleClick = 8,
    kInputMiddlePress = 9,
    kInputMiddleRelease = 10,
    kInputMiddleClick = 11, // middle button up, called before kInputMiddleRelease
    kInputKeyPress = 12,
    kInputKeyRelease = 13,
    kInputKeyReleaseAfter = 14, // called after kInputKeyRelease
    kInputCharacter = 15,
    kInputActivation = 16,
    kInputSlotCount = 17
};

// Mouse slots get (x, y); key slots the key code (scan code, extended keys with 0x80, +0x100
// Control, +0x200 Shift) and 0; the character and activation slots their value and 0.
using InputCallback = void (*)(int32_t a, int32_t b);
struct InputCallbackTable {
    InputCallback slots[kInputSlotCount] = {};
};

// The table the handler calls; null calls nothing and the handler consumes no message.
void SetInputCallbacks(const InputCallbackTable* table);
const InputCallbackTable* GetInputCallbacks();
inline void UseNullInputCallbacks() {
    SetInputCallbacks(nullptr);
}

// Key-code modifiers.
inline constexpr int32_t kKeyCodeControlBit = 0x100, kKeyCodeShiftBit = 0x200;

// What the handler reads of the program around it and the pointer services it uses. The base
// has neutral settings (screen 0, no menu page typing, mouse speed 5, no key bound) and uses
// the platform's pointer on the main window.
class InputHost {
public:
    virtual ~InputHost() = default;
    virtual int32_t GetCurrentScreen() const { return 0; }
    // A front-end menu page takes keys as they come (a text field is being edited).
    virtual bool IsMenuPageActive() const { return false; }
    virtual int32_t GetMouseSpeed() const { return 5; } // 1..10, 5 neutral
    virtual uint8_t GetKeyEvent(int32_t) const { return 0; }
    virtual int32_t GetScreenWidth() const { return 640; }
    virtual int32_t GetScreenHeight() const { return 480; }
    virtual void CaptureMouse();
    virtual void ReleaseCapture();
    virtual void SetCursorPos(int32_t x, int32_t y); // screen pixels of the picture
};

class InputHandler {
public:
    // Input modes.
    static constexpr uint32_t kTypingChat = 0, kTypingConsole = 1, kPlaying = 2;
    // Key-state flags.
    static constexpr uint32_t kKeyDown = 1, kPlainSent = 2, kShiftSent = 4, kControlSent = 8,
                              kModifierChanged = 16;
    // The remembered modifier: the one of Control and Shift that went down alone.
    static constexpr int32_t kRememberControl = 0x100, kRememberShift = 0x200;

    // A null host uses the base InputHost.
    explicit InputHandler(InputHost* host = nullptr);
    virtual ~InputHandler() = default;
    InputHandler(const InputHandler&) = delete;
    InputHandler& operator=(const InputHandler&) = delete;

    // True when the message was consumed.
    bool HandleWindowMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam);
    // The key code of a virtual key with the modifiers held now; 0 for a key without a code.
    int32_t GetKeyCode(uint8_t virtualKey) const;
    // The character a scan code types on the US layout: the text keys, 255 Backspace, 248
    // Home, 249 End, 250 Down, 251 Up, 252 Right, 253 Left, and 254 for every other key.
    static uint8_t ScanCodeToAscii(uint8_t scanCode, bool shift);
    // The plain key code of a virtual key (no modifiers); 0 for a key without a code.
    static int32_t GetPlainKeyCode(uint8_t virtualKey);
    void CentreCursor();
    // Keys held across a screen change send nothing to the new screen.
    void Reset();
    void PollKeys();
    // Whether the key map binds the code to a camera motion (events 9..14, 16..19).
    bool IsCameraKeyEvent(int32_t keyCode) const;

    uint32_t GetInputMode() const { return mInputMode; }
    void SetInputMode(uint32_t mode) { mInputMode = mode; }
    int32_t GetPointerX() const { return mCursorX; }
    int32_t GetPointerY() const { return mCursorY; }
    int32_t GetPreviousPointerX() const { return mPreviousX; }
    int32_t GetPreviousPointerY() const { return mPreviousY; }
    int32_t GetRememberedModifier() const { return mRememberedModifier; }
    uint32_t GetKeyFlags(uint8_t virtualKey) const { return mKeys[virtualKey].flags; }

private:
    struct KeyState {
        uint32_t screenStamp = 0;
        uint32_t flags = 0;
    };

    void Call(int slot, int32_t a, int32_t b = 0) const;
    void SendRelease(int32_t code) const;
    void MoveCursor(platform::LParam lParam);
    // The left and middle buttons capture the mouse while held; only a held button clicks.
    void CapturedPress(uint8_t& held, int slot, int32_t x, int32_t y);
    void CapturedRelease(uint8_t& held, int clickSlot, int releaseSlot, int32_t x, int32_t y);
    void RememberModifier(uint8_t virtualKey, bool down);
    // The poll while playing, or the key slots straight away while typing or on a menu page.
    bool KeysArePolled() const;
    void PollKey(uint8_t virtualKey, bool downNow, bool control, bool shift, int32_t screen);

    InputHost* mHost;
    KeyState mKeys[256];
    uint32_t mInputMode = kPlaying;
    uint8_t mLeftHeld = 0, mMiddleHeld = 0;
    int32_t mPreviousX = 0, mPreviousY = 0;
    int32_t mCursorX = 0, mCursorY = 0;
    int32_t mRememberedModifier = 0;
};
