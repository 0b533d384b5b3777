#pragma once
// The save and load pages: a save goes into sub-slot 1 of the chosen slot under the typed
// name; a load takes the game set-up from the head of the save file before the game starts.

#include "app/saves/SaveGameSetup.h"

#include <cstdint>

class Application;
class MarkupText;

// The sub-slot the in-game pages use.
constexpr int32_t kMenuSaveSubSlot = 1;

// Appends the slot list of the running save index (screens 11 and 13).
void AppendSaveSlots(MarkupText& buffer, bool loadForm);
// Screen 13: saves the running game into the selected slot under the selected item's text.
// False (logged) when nothing was saved.
bool SaveSelectedSlot();
// Screen 11: takes the game set-up of the selected slot's save. False, with the parameters
// untouched, when the save cannot be read.
bool ReadSaveHeader();
