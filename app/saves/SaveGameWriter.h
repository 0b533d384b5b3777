#pragma once
// Writes the body of a save game: everything after the file is opened, in file order.

#include "app/saves/SaveGameSetup.h"

#include <cstdint>

class SaveGameFile;
class SaveGameSections;

// What one save holds: the set-up and clock from the Application, the rest from the sections.
struct SaveGameContent {
    GameSetup setup;
    uint32_t gameTime = 0; // milliseconds
    SaveGameSections* sections = nullptr;
};

// False (logged) when anything could not be written; the file is then failed and its Commit
// keeps the previous save.
bool WriteSaveGame(SaveGameFile& file, const SaveGameContent& game);
