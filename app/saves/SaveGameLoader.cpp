#include "app/saves/SaveGameLoader.h"

#include "foundation/SaveGameFile.h"
#include "foundation/SaveGameLog.h"

#include <string>

namespace {

// Opens a save file and reads past its version word, which must be ours.
bool OpenSaveGame(SaveGameFile& file, std::string_view fileName) {
    if (!file.OpenForReading(fileName)) {
        LogSaveRecord("Cannot open the saved game ", fileName);
        return false;
    }
    uint32_t version = 0;
    if (!file.ReadU32(version))
        return false;
    if (version != kSaveGameVersion) {
        file.Fail("version " + std::to_string(version) + " is not a saved game version we read");
        return false;
    }
    return true;
}

bool ReadPlayerRecords(SaveGameFile& file, SavedPlayerRecords& players) {
    for (int player = 0; player < kSavedPlayerCount; ++player) {
        for (uint32_t& alliance : players.alliances[player])
            file.ReadU32(alliance);
        file.Read(players.setupRecords[player], kPlayerSetupRecordSize);
    }
    return !file.HasFailed();
}

} // namespace

bool ReadSaveSetup(std::string_view fileName, GameSetup& setup) {
    SaveGameFile file;
    SaveSetupBlock block;
    return OpenSaveGame(file, fileName) && file.Read(block.data(), block.size()) &&
           DecodeSaveSetup(block, setup);
}

bool LoadSaveGame(std::string_view fileName, SaveGameSections& sections, SavedGame& game) {
    SaveGameFile file;
    SavedGame loaded;
    if (!OpenSaveGame(file, fileName) || !file.Skip(kSaveSetupSize) ||
        !file.ReadU32(loaded.gameTime))
        return false;
    sections.ReportLoadingProgress(0.1f);
    if (!ReadPlayerRecords(file, loaded.players) ||
        !RunSaveSection(file, sections, &SaveGameSections::LoadScriptingState, "scenario script"))
        return false;
    sections.ReportLoadingProgress(0.2f);
    if (!RunSaveSection(file, sections, &SaveGameSections::LoadTerrainState, "terrain",
                        kTerrainStateSize))
        return false;
    sections.ReportLoadingProgress(0.3f);
    if (!RunSaveSection(file, sections, &SaveGameSections::LoadObjects, "objects") ||
        !RunSaveSection(file, sections, &SaveGameSections::LoadInterfaceState, "game interface"))
        return false;
    if (const uint64_t extra = file.GetRemaining()) {
        LogSaveRecord(fileName, ": ", extra, " bytes after the last section are ignored");
    }
    game = loaded;
    return true;
}
