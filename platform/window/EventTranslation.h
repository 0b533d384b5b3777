#pragma once
// Turns one SDL event into the window messages it stands for (none, one or several).

#include "platform/window/WindowMessages.h"

#include <vector>

union SDL_Event;

namespace platform {

// The Control, Shift and Alt state of the key event being hooked; see IsControlDown.
struct KeyModifiers {
    bool control = false, shift = false, alt = false;
};

// Appends the messages of `event` to `out`. Key messages go through `hook` first (when one is
// set), which may swallow them.
using KeyHookCall = bool (*)(WParam virtualKey, LParam lParam, const KeyModifiers& modifiers);
void TranslateEvent(const SDL_Event& event, KeyHookCall hook, std::vector<WindowMessage>& out);

// Forgets the mouse buttons held (a new window starts with none).
void ResetTranslationState();

} // namespace platform
