#pragma once
// The one table from the keys SDL reports to the keys the game knows: the PC set-1 scan code
// (which key bindings and menus store), whether the key is an extended one, and its virtual
// key (which the key messages carry in wParam).

#include <cstdint>

namespace platform {

struct KeyInfo {
    int sdlScancode;
    uint8_t scanCode;
    bool extended;
    uint8_t virtualKey;
};

// The key for an SDL scancode; null for a key the game has no code for.
const KeyInfo* FindKeyBySdlScancode(int sdlScancode);
// The key with this scan code and extended flag; null when none.
const KeyInfo* FindKeyByScanCode(uint8_t scanCode, bool extended);
// The main key of a virtual key shared by several (Enter, Shift, Control, Alt: the one on the
// main block, on the left); null for a virtual key no key sends.
const KeyInfo* FindKeyByVirtualKey(uint8_t virtualKey);

} // namespace platform
