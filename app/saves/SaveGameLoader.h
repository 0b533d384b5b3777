#pragma once
// Reads a save game back, in the two steps of a load: the load-game screen takes the set-up
// from the head of the file, and the game start, once the scenario has been read again,
// restores everything after it.

#include "app/saves/SaveGameSections.h"
#include "app/saves/SaveGameSetup.h"

#include <cstdint>
#include <string_view>

// The players' part of a save. The game start applies it only after the game is hosted.
struct SavedPlayerRecords {
    uint32_t alliances[kSavedPlayerCount][kSavedPlayerCount] = {}; // of player i toward j
    uint8_t setupRecords[kSavedPlayerCount][kPlayerSetupRecordSize] = {};
};

struct SavedGame {
    uint32_t gameTime = 0; // milliseconds
    SavedPlayerRecords players;
};

// Reads the set-up block of a save file. False (logged) for a missing, short or foreign
// file; the set-up is then untouched.
bool ReadSaveSetup(std::string_view fileName, GameSetup& setup);

// Reads the clock and the players into `game` and hands every other section to `sections`,
// reporting progress 0.1, 0.2 and 0.3 on the way. False (logged) when the file cannot be
// opened or any part of it is missing or refused.
bool LoadSaveGame(std::string_view fileName, SaveGameSections& sections, SavedGame& game);
