#pragma once
// Stand-in for the in-game interface's input handler until it lands: decodes the window's key
// and mouse messages into the slots of the current input callback table.

#include "platform/window/WindowMessages.h"

#include <bitset>
#include <cstdint>

enum InputSlot : int {
    kInputMouseMove = 0,
    kInputLeftPress = 1,
    kInputLeftRelease = 2,
    kInputLeftClick = 3,
    kInputRightPress = 4,
    kInputRightRelease = 5,
    kInputRightClick = 6,
    kInputLeftDoubleClick = 7,
    kInputRightDoubleClick = 8,
    kInputMiddlePress = 9,
    kInputMiddleClick = 11,
    kInputKeyPress = 12,
    kInputKeyRelease = 13,
    kInputCharacter = 15,
    kInputActivation = 16,
    kInputSlotCount = 17
};

// Mouse slots get (x, y); key slots the key code (scan code, +0x100 Control, +0x200 Shift).
using InputCallback = void (*)(int32_t a, int32_t b);
struct InputCallbackTable {
    InputCallback slots[kInputSlotCount] = {};
};

// The table the handler calls; null calls nothing.
void SetInputCallbacks(const InputCallbackTable* table);
inline void UseNullInputCallbacks() {
    SetInputCallbacks(nullptr);
}

class InputHandler {
public:
    InputHandler() = default;
    virtual ~InputHandler() = default;

    // True for the input messages it decodes.
    bool HandleWindowMessage(uint32_t message, platform::WParam wParam, platform::LParam lParam);
    // Forgets which keys and buttons are down: their releases, which belong to the screen
    // that saw the press, act on nothing.
    void Reset() { mHeld.reset(); }

    int32_t GetPointerX() const { return mPointerX; }
    int32_t GetPointerY() const { return mPointerY; }

private:
    // Game key codes 0..511, then one bit per mouse button.
    static constexpr int kButtonBits = 512;
    std::bitset<kButtonBits + 4> mHeld;
    int32_t mPointerX = 0, mPointerY = 0;
};
