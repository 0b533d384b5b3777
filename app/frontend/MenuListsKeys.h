#pragma once
// Key names for the key-binding pages and the characters keys type into text fields.

#include <cstdint>
#include <string>

class MarkupText;
class Settings;

// Special keys among the characters.
constexpr int kKeyCharEnd = -7, kKeyCharDown = -6, kKeyCharUp = -5, kKeyCharRight = -4,
              kKeyCharLeft = -3, kKeyCharUnknown = -2, kKeyCharBackspace = -1;

// The character of a scan code (bit 0x80 marks the extended keys), with or without Shift, on
// the usual English keyboard: a printable character, a negative special code above, or
// kKeyCharUnknown for a key that types nothing. Seen as an unsigned byte, backspace is 255.
int ScanCodeToAscii(uint8_t scanCode, bool shift);

// The name of a key code as the binding pages show it: the Shift and Control labels, then the
// key's character or its name. Never holds a markup character.
std::string FormatKeyName(int keyCode);

// Appends key-binding page 0 (camera keys) or 1 (order keys) built from the settings' keys.
void BuildKeyBindingList(const Settings& settings, MarkupText& buffer, int page);

// The key-event id of a row of a binding page by selection; 0 for a selection that is not a
// row (the value items, save, defaults).
int KeyBindingRowEvent(int page, int32_t selection);
// The selections of the save and defaults entries of a page.
int32_t KeyBindingSaveSelection(int page);
int32_t KeyBindingDefaultsSelection(int page);
