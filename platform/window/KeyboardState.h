#pragma once
// The keyboard as the program has taken its key messages: each key message taken from the
// message queue updates the state first, so a program that reads the whole keyboard while it
// handles a key message sees that key, and every key before it, as the message says and not as
// the desktop has it by then. Indexed by virtual key; 0x80 marks a key that is down.

#include "platform/window/WindowMessages.h"

#include <cstdint>

namespace platform {

inline constexpr uint8_t kKeyDownBit = 0x80;

// Copies the 256 virtual-key states.
void GetKeyboardState(uint8_t state[256]);
// Negative while the key is down, as the desktop's own call reports it.
int16_t GetKeyState(uint8_t virtualKey);

// Applies one key message: its key goes down or up, and the modifier keys take the state the
// message was sent with when it carries one. Other messages change nothing.
void ApplyKeyMessage(const WindowMessage& message);
// Every key up (a new window starts with none down).
void ResetKeyboardState();

} // namespace platform
