#pragma once
// Reads a save game back, in the two steps of a load: the load-game screen takes the set-up
// from the head of the file, and the game start, once the scenario has been read again,
// restores everything after it.

#include "app/saves/SaveGameSections.h"
#include "app/saves/SaveGameSetup.h"

#include <cstdint>
#include <string>
#include <string_view>

// The players' part of a save, as the game server wrote it. The game start hands it back to the
// server only after the game is hosted.
struct SavedPlayerRecords {
    std::string bytes; // kPlayerRecordsSize once read

    // Player i's alliance word toward j, and player i's set-up record.
    uint32_t Alliance(int32_t player, int32_t toward) const;
    const uint8_t* SetupRecord(int32_t player) const;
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
