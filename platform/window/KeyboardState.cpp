/*
 * Keeps one state byte per virtual key, changed by key messages and read one key at a time or as a
 * whole copy. Nothing here asks the desktop, so the state is right only if messages are applied in
 * the order they are taken.
 */
#include "platform/window/KeyboardState.h"

#include <array>
#include <cstring>

namespace platform {
namespace {

// A uint8_t index cannot leave the 256 entries, so no range check is needed.
std::array<uint8_t, 256> gKeys{};

void SetKey(uint8_t virtualKey, bool down) {
    gKeys[virtualKey] = down ? kKeyDownBit : 0;
}

} // namespace

void GetKeyboardState(uint8_t state[256]) {
    std::memcpy(state, gKeys.data(), gKeys.size());
}

int16_t GetKeyState(uint8_t virtualKey) {
    // -0x8000 sets just the top bit of the 16-bit result, which makes it negative.
    return (gKeys[virtualKey] & kKeyDownBit) ? int16_t(-0x8000) : int16_t(0);
}

void ApplyKeyMessage(const WindowMessage& message) {
    const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    const bool up = message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
    if (!down && !up)
        return;
    SetKey(static_cast<uint8_t>(message.wParam), down);
    // The modifiers as the event reported them: with both Shift keys down, releasing one
    // leaves Shift down.
    if (message.keyModifiers & kMessageModifiersKnown) {
        // Written after the key itself, so the reported modifiers have the last word.
        SetKey(VK_CONTROL, (message.keyModifiers & kMessageControl) != 0);
        SetKey(VK_SHIFT, (message.keyModifiers & kMessageShift) != 0);
        SetKey(VK_MENU, (message.keyModifiers & kMessageAlt) != 0);
    }
}

void ResetKeyboardState() {
    gKeys.fill(0);
}

} // namespace platform
