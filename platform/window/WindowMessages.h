#pragma once
// The window messages the game's window procedure and input handler decode: numbered and
// packed as on the system the game was designed for, so their decoding needs no change.

#include <cstdint>

namespace platform {

class Window;

using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

using WindowProcedure = LResult (*)(Window* window, uint32_t message, WParam wParam, LParam lParam);

struct WindowMessage {
    Window* window = nullptr; // null for WM_QUIT
    uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    uint8_t keyModifiers = 0; // key messages from the desktop: kMessage* bits
};

// The modifiers a key message was sent with; known only for messages from the desktop.
inline constexpr uint8_t kMessageControl = 0x1, kMessageShift = 0x2, kMessageAlt = 0x4,
                         kMessageModifiersKnown = 0x80;

inline constexpr uint32_t WM_DESTROY = 2;
inline constexpr uint32_t WM_MOVE = 3; // lParam: client x | y << 16
inline constexpr uint32_t WM_SIZE = 5; // wParam: SIZE_*; lParam: width | height << 16
inline constexpr uint32_t WM_PAINT = 15;
inline constexpr uint32_t WM_CLOSE = 16;
inline constexpr uint32_t WM_QUIT = 18;        // wParam: exit code
inline constexpr uint32_t WM_ACTIVATEAPP = 28; // wParam: 1 active, 0 inactive
inline constexpr uint32_t WM_GETMINMAXINFO = 36;
inline constexpr uint32_t WM_KEYDOWN = 256; // wParam: virtual key; lParam: see PackKeyLParam
inline constexpr uint32_t WM_KEYUP = 257;
inline constexpr uint32_t WM_CHAR = 258;       // wParam: the character (Latin-1)
inline constexpr uint32_t WM_SYSKEYDOWN = 260; // key messages while Alt is held, and F10
inline constexpr uint32_t WM_SYSKEYUP = 261;
inline constexpr uint32_t WM_SYSCOMMAND = 274;
inline constexpr uint32_t WM_MOUSEMOVE = 512; // wParam: MK_*; lParam: x | y << 16
inline constexpr uint32_t WM_LBUTTONDOWN = 513;
inline constexpr uint32_t WM_LBUTTONUP = 514;
inline constexpr uint32_t WM_LBUTTONDBLCLK = 515;
inline constexpr uint32_t WM_RBUTTONDOWN = 516;
inline constexpr uint32_t WM_RBUTTONUP = 517;
inline constexpr uint32_t WM_RBUTTONDBLCLK = 518;
inline constexpr uint32_t WM_MBUTTONDOWN = 519;
inline constexpr uint32_t WM_MBUTTONUP = 520;
inline constexpr uint32_t WM_MBUTTONDBLCLK = 521;
inline constexpr uint32_t WM_PARENTNOTIFY = 528; // wParam: low word the child's message
inline constexpr uint32_t MM_MCINOTIFY = 953;    // wParam: notify code; lParam: device id

inline constexpr uint32_t WM_KEYFIRST = 256, WM_KEYLAST = 264;
inline constexpr uint32_t WM_MOUSEFIRST = 512, WM_MOUSELAST = 521;

// WM_SYSCOMMAND requests (wParam, low four bits masked off).
inline constexpr WParam SC_SCREENSAVE = 0xF140, SC_MONITORPOWER = 0xF170;

// WM_SIZE kinds.
inline constexpr WParam SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;

// Mouse-message wParam bits.
inline constexpr WParam MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8,
                        MK_MBUTTON = 0x10;

// Virtual keys that the shell tests by number.
inline constexpr uint8_t VK_TAB = 9, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18, VK_ESCAPE = 27,
                         VK_DELETE = 46, VK_F10 = 121;

// Key-message lParam: repeat count in bits 0..15, set-1 scan code in 16..23, extended key in
// 24, Alt held in 29, key already down before in 30, key released in 31.
inline constexpr LParam kKeyExtendedBit = LParam(1) << 24;
inline constexpr LParam kKeyAltBit = LParam(1) << 29;
inline constexpr LParam kKeyPreviousStateBit = LParam(1) << 30;
inline constexpr LParam kKeyReleasedBit = LParam(1) << 31;

constexpr LParam PackKeyLParam(uint8_t scanCode, bool extended, bool alt, bool wasDown,
                               bool released) {
    return LParam(1) | LParam(scanCode) << 16 | (extended ? kKeyExtendedBit : 0) |
           (alt ? kKeyAltBit : 0) | (wasDown ? kKeyPreviousStateBit : 0) |
           (released ? kKeyReleasedBit : 0);
}

// The game's key code of a key message: the scan code, with 0x80 for an extended key.
constexpr int GameKeyCodeFromLParam(LParam lParam) {
    return int((lParam >> 16) & 0x7F) | ((lParam & kKeyExtendedBit) ? 0x80 : 0);
}

// Two signed 16-bit coordinates, as mouse, move and size messages carry them.
constexpr LParam PackPoint(int x, int y) {
    return LParam(uint16_t(x)) | LParam(uint16_t(y)) << 16;
}
constexpr int PointX(LParam lParam) {
    return int16_t(lParam & 0xFFFF);
}
constexpr int PointY(LParam lParam) {
    return int16_t((lParam >> 16) & 0xFFFF);
}

} // namespace platform
