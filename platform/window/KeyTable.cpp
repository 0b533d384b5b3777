/*
 * Finds a key's entry by SDL scancode, by set-1 scan code or by virtual key, all from one constant
 * table. The SDL lookup goes through an index built on first use, while the other two scan the
 * table from the top and return the first match. Scan code and extended flag together name a
 * single row, but a virtual key may stand in two, so row order decides which of them is found.
 * Results point into the table itself: they stay valid for the whole run and must not be freed.
 */
#include "platform/window/KeyTable.h"

#include <SDL_scancode.h>
#include <array>

namespace platform {
namespace {

// The flag is part of a key's identity, because two keys can share a make code: 0x1C is the main
// Enter as a standard key and the keypad's Enter as an extended one.
constexpr bool kExt = true;
// Pause and Num Lock share 0x45; Pause is the standard one of the two and Num Lock the extended
// one.
constexpr bool kStd = false;

// Set-1 make codes; keys with an E0 prefix are marked extended. Virtual keys as the key
// messages carry them (both Shift, Control and Alt keys report their generic virtual key).
constexpr KeyInfo kKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, kStd, 0x1B},
    {SDL_SCANCODE_1, 0x02, kStd, '1'},
    {SDL_SCANCODE_2, 0x03, kStd, '2'},
    {SDL_SCANCODE_3, 0x04, kStd, '3'},
    {SDL_SCANCODE_4, 0x05, kStd, '4'},
    {SDL_SCANCODE_5, 0x06, kStd, '5'},
    {SDL_SCANCODE_6, 0x07, kStd, '6'},
    {SDL_SCANCODE_7, 0x08, kStd, '7'},
    {SDL_SCANCODE_8, 0x09, kStd, '8'},
    {SDL_SCANCODE_9, 0x0A, kStd, '9'},
    {SDL_SCANCODE_0, 0x0B, kStd, '0'},
    {SDL_SCANCODE_MINUS, 0x0C, kStd, 0xBD},
    {SDL_SCANCODE_EQUALS, 0x0D, kStd, 0xBB},
    {SDL_SCANCODE_BACKSPACE, 0x0E, kStd, 0x08},
    {SDL_SCANCODE_TAB, 0x0F, kStd, 0x09},
    {SDL_SCANCODE_Q, 0x10, kStd, 'Q'},
    {SDL_SCANCODE_W, 0x11, kStd, 'W'},
    {SDL_SCANCODE_E, 0x12, kStd, 'E'},
    {SDL_SCANCODE_R, 0x13, kStd, 'R'},
    {SDL_SCANCODE_T, 0x14, kStd, 'T'},
    {SDL_SCANCODE_Y, 0x15, kStd, 'Y'},
    {SDL_SCANCODE_U, 0x16, kStd, 'U'},
    {SDL_SCANCODE_I, 0x17, kStd, 'I'},
    {SDL_SCANCODE_O, 0x18, kStd, 'O'},
    {SDL_SCANCODE_P, 0x19, kStd, 'P'},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, kStd, 0xDB},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, kStd, 0xDD},
    {SDL_SCANCODE_RETURN, 0x1C, kStd, 0x0D},
    {SDL_SCANCODE_LCTRL, 0x1D, kStd, 0x11},
    {SDL_SCANCODE_A, 0x1E, kStd, 'A'},
    {SDL_SCANCODE_S, 0x1F, kStd, 'S'},
    {SDL_SCANCODE_D, 0x20, kStd, 'D'},
    {SDL_SCANCODE_F, 0x21, kStd, 'F'},
    {SDL_SCANCODE_G, 0x22, kStd, 'G'},
    {SDL_SCANCODE_H, 0x23, kStd, 'H'},
    {SDL_SCANCODE_J, 0x24, kStd, 'J'},
    {SDL_SCANCODE_K, 0x25, kStd, 'K'},
    {SDL_SCANCODE_L, 0x26, kStd, 'L'},
    {SDL_SCANCODE_SEMICOLON, 0x27, kStd, 0xBA},
    {SDL_SCANCODE_APOSTROPHE, 0x28, kStd, 0xDE},
    {SDL_SCANCODE_GRAVE, 0x29, kStd, 0xC0},
    {SDL_SCANCODE_LSHIFT, 0x2A, kStd, 0x10},
    {SDL_SCANCODE_BACKSLASH, 0x2B, kStd, 0xDC},
    {SDL_SCANCODE_Z, 0x2C, kStd, 'Z'},
    {SDL_SCANCODE_X, 0x2D, kStd, 'X'},
    {SDL_SCANCODE_C, 0x2E, kStd, 'C'},
    {SDL_SCANCODE_V, 0x2F, kStd, 'V'},
    {SDL_SCANCODE_B, 0x30, kStd, 'B'},
    {SDL_SCANCODE_N, 0x31, kStd, 'N'},
    {SDL_SCANCODE_M, 0x32, kStd, 'M'},
    {SDL_SCANCODE_COMMA, 0x33, kStd, 0xBC},
    {SDL_SCANCODE_PERIOD, 0x34, kStd, 0xBE},
    {SDL_SCANCODE_SLASH, 0x35, kStd, 0xBF},
    {SDL_SCANCODE_RSHIFT, 0x36, kStd, 0x10},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, kStd, 0x6A},
    {SDL_SCANCODE_LALT, 0x38, kStd, 0x12},
    {SDL_SCANCODE_SPACE, 0x39, kStd, 0x20},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, kStd, 0x14},
    {SDL_SCANCODE_F1, 0x3B, kStd, 0x70},
    {SDL_SCANCODE_F2, 0x3C, kStd, 0x71},
    {SDL_SCANCODE_F3, 0x3D, kStd, 0x72},
    {SDL_SCANCODE_F4, 0x3E, kStd, 0x73},
    {SDL_SCANCODE_F5, 0x3F, kStd, 0x74},
    {SDL_SCANCODE_F6, 0x40, kStd, 0x75},
    {SDL_SCANCODE_F7, 0x41, kStd, 0x76},
    {SDL_SCANCODE_F8, 0x42, kStd, 0x77},
    {SDL_SCANCODE_F9, 0x43, kStd, 0x78},
    {SDL_SCANCODE_F10, 0x44, kStd, 0x79},
    {SDL_SCANCODE_PAUSE, 0x45, kStd, 0x13},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, kExt, 0x90},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, kStd, 0x91},
    {SDL_SCANCODE_KP_7, 0x47, kStd, 0x67},
    {SDL_SCANCODE_KP_8, 0x48, kStd, 0x68},
    {SDL_SCANCODE_KP_9, 0x49, kStd, 0x69},
    {SDL_SCANCODE_KP_MINUS, 0x4A, kStd, 0x6D},
    {SDL_SCANCODE_KP_4, 0x4B, kStd, 0x64},
    {SDL_SCANCODE_KP_5, 0x4C, kStd, 0x65},
    {SDL_SCANCODE_KP_6, 0x4D, kStd, 0x66},
    {SDL_SCANCODE_KP_PLUS, 0x4E, kStd, 0x6B},
    {SDL_SCANCODE_KP_1, 0x4F, kStd, 0x61},
    {SDL_SCANCODE_KP_2, 0x50, kStd, 0x62},
    {SDL_SCANCODE_KP_3, 0x51, kStd, 0x63},
    {SDL_SCANCODE_KP_0, 0x52, kStd, 0x60},
    {SDL_SCANCODE_KP_PERIOD, 0x53, kStd, 0x6E},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, kStd, 0xE2},
    {SDL_SCANCODE_F11, 0x57, kStd, 0x7A},
    {SDL_SCANCODE_F12, 0x58, kStd, 0x7B},
    {SDL_SCANCODE_KP_ENTER, 0x1C, kExt, 0x0D},
    {SDL_SCANCODE_RCTRL, 0x1D, kExt, 0x11},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, kExt, 0x6F},
    {SDL_SCANCODE_PRINTSCREEN, 0x37, kExt, 0x2C},
    {SDL_SCANCODE_RALT, 0x38, kExt, 0x12},
    {SDL_SCANCODE_HOME, 0x47, kExt, 0x24},
    {SDL_SCANCODE_UP, 0x48, kExt, 0x26},
    {SDL_SCANCODE_PAGEUP, 0x49, kExt, 0x21},
    {SDL_SCANCODE_LEFT, 0x4B, kExt, 0x25},
    {SDL_SCANCODE_RIGHT, 0x4D, kExt, 0x27},
    {SDL_SCANCODE_END, 0x4F, kExt, 0x23},
    {SDL_SCANCODE_DOWN, 0x50, kExt, 0x28},
    {SDL_SCANCODE_PAGEDOWN, 0x51, kExt, 0x22},
    {SDL_SCANCODE_INSERT, 0x52, kExt, 0x2D},
    {SDL_SCANCODE_DELETE, 0x53, kExt, 0x2E},
    {SDL_SCANCODE_LGUI, 0x5B, kExt, 0x5B},
    {SDL_SCANCODE_RGUI, 0x5C, kExt, 0x5C},
    {SDL_SCANCODE_APPLICATION, 0x5D, kExt, 0x5D},
};

// Direct lookup by SDL scancode, built once from the table above.
const std::array<const KeyInfo*, SDL_NUM_SCANCODES>& BySdlScancode() {
    // The static is filled on the first call, and the language guarantees that this happens once
    // even if several threads arrive together.
    static const auto index = [] {
        // The braces set every entry to null, which is how a scancode without a row reads as
        // unknown. Each row needs an SDL scancode of its own, below SDL_NUM_SCANCODES: of two rows
        // with the same one, the later would replace the earlier.
        std::array<const KeyInfo*, SDL_NUM_SCANCODES> map{};
        for (const KeyInfo& key : kKeys)
            map[static_cast<size_t>(key.sdlScancode)] = &key;
        // Copying the array out is harmless, as its pointers lead to kKeys and not into the array.
        return map;
    }();
    return index;
}

} // namespace

// Translation calls this for each key event, hence the direct index in place of a scan.
const KeyInfo* FindKeyBySdlScancode(int sdlScancode) {
    // Both ends are checked before the cast, which would turn a negative number into a huge index.
    if (sdlScancode < 0 || sdlScancode >= SDL_NUM_SCANCODES)
        return nullptr;
    // An entry within range may still be null, for a key that has no row.
    return BySdlScancode()[static_cast<size_t>(sdlScancode)];
}

// Both parts must match: 0x48 finds the Up arrow when extended and the keypad's 8 when not.
// InjectKey uses this to get back from a scan code to the SDL key it should report.
const KeyInfo* FindKeyByScanCode(uint8_t scanCode, bool extended) {
    for (const KeyInfo& key : kKeys)
        if (key.scanCode == scanCode && key.extended == extended)
            return &key;
    // Reached also when the code exists only with the other flag: 0x01 as an extended key finds
    // nothing, since Escape is listed as standard only.
    return nullptr;
}

// The first row wins, so 0x0D gives the main Enter with scan code 0x1C and not the keypad's, and
// 0x10 gives the left Shift. Keep that order when adding or moving rows, or the key found for a
// shared virtual key changes.
const KeyInfo* FindKeyByVirtualKey(uint8_t virtualKey) {
    // The table lists each main key before its twin.
    for (const KeyInfo& key : kKeys)
        if (key.virtualKey == virtualKey)
            return &key;
    // No row carries this virtual key, as with 0x00.
    return nullptr;
}

} // namespace platform
