/*
 * Reads a save file front to back, in two separate passes over the same file. ReadSaveSetup takes
 * only the block after the version word; LoadSaveGame opens the file again, skips that block and
 * reads the rest in file order. Both start with OpenSaveGame, so the version is checked each time.
 * The sections carry no offsets of their own, so the calls must keep the order in which they were
 * written.
 */
#include "app/saves/SaveGameLoader.h"

#include "foundation/Debugger.h"
#include "foundation/SaveGameFile.h"

#include <string>

namespace {

// Opens a save file and reads past its version word, which must be ours.
bool OpenSaveGame(SaveGameFile& file, std::string_view fileName) {
    if (!file.OpenForReading(fileName)) {
        LogPieces("Cannot open the saved game ", fileName);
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
    // Gives the string its full size first, since Read fills the buffer in place.
    players.bytes.assign(kPlayerRecordsSize, '\0');
    return file.Read(players.bytes.data(), players.bytes.size());
}

// One player takes 8 * 4 + 552 = 584 bytes, and eight of them make the 4672 bytes of
// kPlayerRecordsSize.
constexpr std::size_t kSavedPlayerSize = kSavedPlayerCount * 4 + kPlayerSetupRecordSize;

} // namespace

// Builds the little-endian word from its highest byte down. The word of player 2 toward player 3
// starts at 2 * 584 + 3 * 4 = 1180. On records that were not read yet, at() throws.
uint32_t SavedPlayerRecords::Alliance(int32_t player, int32_t toward) const {
    const std::size_t at = std::size_t(player) * kSavedPlayerSize + std::size_t(toward) * 4;
    uint32_t word = 0;
    for (int i = 3; i >= 0; --i)
        word = word << 8 | uint8_t(bytes.at(at + std::size_t(i)));
    return word;
}

// The record follows the player's eight alliance words, so player 2's starts at 2 * 584 + 32 =
// 1200. The pointer leads into `bytes` and is good only while that string lives unchanged. Call it
// only once the records have been read.
const uint8_t* SavedPlayerRecords::SetupRecord(int32_t player) const {
    const std::size_t at = std::size_t(player) * kSavedPlayerSize + kSavedPlayerCount * 4;
    return reinterpret_cast<const uint8_t*>(bytes.data()) + at;
}

bool ReadSaveSetup(std::string_view fileName, GameSetup& setup) {
    SaveGameFile file;
    SaveSetupBlock block;
    // The chain stops at the first failure, so only a completely read block is decoded.
    return OpenSaveGame(file, fileName) && file.Read(block.data(), block.size()) &&
           DecodeSaveSetup(block, setup);
}

bool LoadSaveGame(std::string_view fileName, SaveGameSections& sections, SavedGame& game) {
    SaveGameFile file;
    // Collected in a local, so `game` is unchanged when the load fails. Sections that have already
    // run are not undone by this.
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
    // Bytes left over are logged but do not fail the load.
    if (const uint64_t extra = file.GetRemaining()) {
        LogPieces(fileName, ": ", extra, " bytes after the last section are ignored");
    }
    game = loaded;
    return true;
}
