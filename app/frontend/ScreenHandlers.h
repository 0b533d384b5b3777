#pragma once
// The enter and leave callbacks of every screen: they build the screen's menu page, install
// its input table, start movies, the loading screen or a game, and tear down what the screen
// made when it is left.

#include <cstdint>

class ScreenManager;

// Fills the manager's tables with the game's screens.
void InstallScreenCallbacks(ScreenManager& screens);

// The game screens' own input table until the game interface brings its keys: Escape opens
// the in-game menu.

// A save that could not be made keeps the player on the save page, with the reason under the
// slots and the slot still selected; the slot keeps its previous save.
void ShowSaveFailed();
