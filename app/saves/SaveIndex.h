#pragma once
// The save slots: ten slots of two sub-slots each, every one either empty or holding a save
// with the name the player gave it and the time it was made. The index lives in "QT.svs" in
// the working directory; each save is a file of its own in the save directory.
//
// A save is all or nothing. The save file and the index are both written in full beside
// their targets first. The complete new index then takes a name of its own ("QT.svs.new"):
// from that moment the save counts as made, and the save file and the index are put in place.
// A save that fails before leaves the previous save of the slot and the index as they were;
// one killed part way is finished or undone by the next Load, so a slot shows either its old
// save under its old entry or its new save under its new entry, never a mix.

#include "app/saves/SaveGameWriter.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <functional>

class SaveGameFile;
class String;

// The steps of a save, in order; after each one a test may stop the save as a kill would.
enum class SaveStep {
    SaveFileCreated,   // the save's temporary file exists, empty
    SaveFileWritten,   // every section is written, not yet flushed
    SaveFileFinished,  // the temporary save file is complete and closed
    IndexFileCreated,  // the index's temporary file exists, empty
    IndexFileWritten,  // the new index is written, not yet flushed
    IndexFileFinished, // the temporary index file is complete and closed
    SaveDecided,       // the new index took its own name: the save counts as made
    SaveFileInPlace,   // the save file replaced the slot's old one
    IndexFileInPlace,  // the index replaced the old one: the save is done
};
// True stops the save at that step, leaving every file as it lies. Null removes it.
using SaveStopHook = std::function<bool(SaveStep)>;
void SetSaveStopHook(SaveStopHook hook);

// One slot's entry, as it lies in the index file (40 bytes).
struct SaveIndexEntry {
    static constexpr std::size_t kNameSize = 32;

    uint8_t used = 0;          // 1 when the slot holds a save
    char name[kNameSize] = {}; // NUL-padded, not terminated when 32 long
    uint8_t reserved[3] = {};  // zero
    uint32_t saveTime = 0;     // seconds since 1970-01-01 00:00 UTC
};

// "%sSave%d%d.sav" with the save directory, the sub-slot and the slot: every reader and writer
// of save files names them this way.
std::string FormatSaveFileName(std::string_view savePath, int32_t slot, int32_t subSlot);

class SaveIndex {
public:
    static constexpr int32_t kSlotCount = 10;
    static constexpr int32_t kSubSlotCount = 2;
    static constexpr int32_t kEntryCount = kSlotCount * kSubSlotCount;
    static constexpr std::size_t kEntrySize = 40;
    static constexpr uint32_t kVersion = 2;
    static constexpr std::size_t kFileSize = 4 + kEntryCount * kEntrySize;
    static constexpr const char* kFileName = "QT.svs";
    static constexpr std::size_t kPathSize = 260;

    // All slots empty, not loaded. `savePath` is the save directory setting, e.g. ".\Save\".
    explicit SaveIndex(std::string_view savePath);

    // Finishes or undoes a save that was cut short, removing its temporary files, then reads
    // the index file; slots whose save file has gone show as empty. False when there is no
    // usable index file, which leaves every slot empty.
    bool Load();
    // Saves the game into the slot under the name (its first 32 bytes; null for none). False
    // (logged) when the save could not be made, and the slot keeps what it had. A save whose
    // index could not replace the old one yet counts as made: the next Load completes it.
    bool SaveGame(int32_t slot, int32_t subSlot, const char* name, const SaveGameContent& game);
    // False, with nothing copied, for a slot or sub-slot out of range.
    bool GetSlotInfo(int32_t slot, int32_t subSlot, uint8_t& used, String& name,
                     uint32_t& saveTime) const;

    bool IsLoaded() const { return mLoaded != 0; }
    std::string GetSaveFileName(int32_t slot, int32_t subSlot) const {
        return FormatSaveFileName(mSavePath, slot, subSlot);
    }

private:
    using Entries = std::array<SaveIndexEntry, kEntryCount>;

    static bool WriteIndexFile(SaveGameFile& file, const Entries& entries);
    void FinishInterruptedSave() const;
    bool WriteFiles(int32_t slot, int32_t subSlot, const Entries& entries,
                    const SaveGameContent& game);
    void DropEntriesWithoutFiles();

    Entries mEntries{};
    uint8_t mLoaded = 0;
    char mSavePath[kPathSize] = {};
};
