#pragma once
// The bindable key actions: their names in the settings file, key-event ids and default keys.

#include <cstdint>

// Key code: bits 0..7 the scan code (extended keys carry 0x80), 0x100 Control, 0x200 Shift.
constexpr int kKeyCodeCount = 1024;
constexpr int kKeyCodeControl = 0x100;
constexpr int kKeyCodeShift = 0x200;

struct KeyBinding {
    const char* action; // the key name in the settings file
    uint8_t eventId;    // 1..102
    int defaultKey;
};

// In the order they are read; a later entry wins a key code it shares with an earlier one.
constexpr int kKeyBindingCount = 94;
extern const KeyBinding kKeyBindings[kKeyBindingCount];

// The entry of an event id, null when the event cannot be bound.
const KeyBinding* FindKeyBinding(int eventId);
