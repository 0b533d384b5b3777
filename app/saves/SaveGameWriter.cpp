/*
 * Writes the body of a save game to an open file: the version, the fixed-size set-up, the clock,
 * then five game sections taken from game.sections.
 */
#include "app/saves/SaveGameWriter.h"

#include "foundation/SaveGameFile.h"
#include "app/saves/SaveGameSections.h"

bool WriteSaveGame(SaveGameFile& file, const SaveGameContent& game) {
    if (!game.sections) {
        file.Fail("no game sections to save");
        return false;
    }
    SaveGameSections& sections = *game.sections;
    const SaveSetupBlock setup = EncodeSaveSetup(game.setup);
    file.WriteU32(kSaveGameVersion);
    file.Write(setup.data(), setup.size());
    file.WriteU32(game.gameTime);
    // The && chain fixes the file order and runs no section after one that returned false, so
    // moving these calls changes the format.
    return RunSaveSection(file, sections, &SaveGameSections::SavePlayerRecords, "player records",
                          kPlayerRecordsSize) &&
           RunSaveSection(file, sections, &SaveGameSections::SaveScriptingState,
                          "scenario script") &&
           RunSaveSection(file, sections, &SaveGameSections::SaveTerrainState, "terrain",
                          kTerrainStateSize) &&
           RunSaveSection(file, sections, &SaveGameSections::SaveObjects, "objects") &&
           RunSaveSection(file, sections, &SaveGameSections::SaveInterfaceState, "game interface");
}
