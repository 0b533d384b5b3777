#pragma once
// The save slots: ten slots of two sub-slots each, every one either empty or holding a save
// with the name the player gave it and the time it was made. The index lives in "QT.svs" in
// the working directory; each save is a file of its own in the save directory.
//
// A save is all or nothing. The save file and the index are both written in full beside
// their targets first and then put in place, save first: a failed save leaves the previous
// save of the slot and the index as they were, and a used entry always has its file.

#include "app/saves/SaveGameWriter.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class SaveGameFile;
class String;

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

    // Reads the index file; slots whose save file has gone show as empty. False when there is
    // no usable index file, which leaves every slot empty.
    bool Load();
    // Saves the game into the slot under the name (its first 32 bytes; null for none). False
    // (logged) when the save could not be made, and the slot keeps what it had; also false when
    // the save is in place but the index file could not be updated.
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
    void DropEntriesWithoutFiles();

    Entries mEntries{};
    uint8_t mLoaded = 0;
    char mSavePath[kPathSize] = {};
};
