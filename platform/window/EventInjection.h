#pragma once
// Puts input into SDL's own event queue, exactly where the desktop's input arrives, so tests
// and scripted runs drive the program through the same translation as a player. Needs video
// started. Events go to the main window.

#include <cstdint>

namespace platform {

inline constexpr uint16_t kInjectShift = 0x1, kInjectControl = 0x2, kInjectAlt = 0x4;

// A key by its set-1 scan code; false when no key has that code.
bool InjectKey(uint8_t scanCode, bool extended, bool down, uint16_t modifiers = 0,
               bool repeat = false);
void InjectText(const char* utf8);
// button: 1 left, 2 middle, 3 right (SDL's numbering); clicks counts a series of clicks.
void InjectMouseButton(uint8_t button, bool down, int x, int y, uint8_t clicks = 1);
void InjectMouseMove(int x, int y);
void InjectWindowClose();
void InjectFocus(bool gained);
void InjectQuit();

} // namespace platform
