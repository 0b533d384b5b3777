/*
 * Keeps the table of save slots in memory and on disk, and makes a save replace the save file and
 * the index together. Load first settles whatever an interrupted save left, then decodes the index
 * file into mEntries and clears slots whose save file cannot be opened. SaveGame builds a changed
 * copy of mEntries, WriteFiles carries the save file and that copy through temporary files and
 * renames, and mEntries changes only when it returns true. The existence of the decided index is
 * the one fact that tells FinishInterruptedSave whether to finish or drop a save.
 */
#include "app/saves/SaveIndex.h"

#include "foundation/Debugger.h"
#include "foundation/SaveGameBytes.h"
#include "foundation/SaveGameFile.h"
#include "foundation/String.h"
#include "platform/FileSystem.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Where each field lies in an entry.
constexpr std::size_t kUsed = 0;
constexpr std::size_t kName = 1;
constexpr std::size_t kReserved = kName + SaveIndexEntry::kNameSize;
constexpr std::size_t kSaveTime = 36;
// With a 32-byte name the fields start at 0, 1, 33 and 36 and the last ends at 40; the asserts
// stop a changed field size from shifting the file format unnoticed.
static_assert(kReserved + sizeof SaveIndexEntry::reserved == kSaveTime);
static_assert(kSaveTime + 4 == SaveIndex::kEntrySize);

constexpr std::size_t kEntriesSize = SaveIndex::kEntryCount * SaveIndex::kEntrySize;

// -1 for a slot or sub-slot out of range.
int32_t EntryNumber(int32_t slot, int32_t subSlot) {
    if (slot < 0 || slot >= SaveIndex::kSlotCount || subSlot < 0 ||
        subSlot >= SaveIndex::kSubSlotCount)
        return -1;
    // Slot 3, sub-slot 1 is entry 3 * 2 + 1 = 7; DropEntriesWithoutFiles divides by the same 2 to
    // get back.
    return slot * SaveIndex::kSubSlotCount + subSlot;
}

void EncodeEntry(const SaveIndexEntry& entry, uint8_t* bytes) {
    bytes[kUsed] = entry.used;
    std::memcpy(bytes + kName, entry.name, sizeof entry.name);
    std::memcpy(bytes + kReserved, entry.reserved, sizeof entry.reserved);
    StoreLe32(bytes + kSaveTime, entry.saveTime);
}

void DecodeEntry(const uint8_t* bytes, SaveIndexEntry& entry) {
    entry.used = bytes[kUsed];
    std::memcpy(entry.name, bytes + kName, sizeof entry.name);
    std::memcpy(entry.reserved, bytes + kReserved, sizeof entry.reserved);
    entry.saveTime = LoadLe32(bytes + kSaveTime);
}

void LogSlot(const char* what, int32_t slot, int32_t subSlot, const std::string& detail = {}) {
    LogPieces(what, " slot ", slot, ", sub-slot ", subSlot, detail);
}

// The complete new index, waiting to replace the old one; while it exists the save it belongs
// to counts as made.
const std::string kDecidedIndexName = std::string(SaveIndex::kFileName) + ".new";
// FinishInterruptedSave finds leftovers by this pattern and cuts off the suffix to get the target,
// so both must agree with the temporary names SaveGameFile uses.
constexpr const char* kTemporarySaveNames = "Save*.sav.tmp";
constexpr std::string_view kTemporarySuffix = ".tmp";

SaveStopHook gSaveStopHook;

bool StopsAt(SaveStep step) {
    return gSaveStopHook && gSaveStopHook(step);
}

} // namespace

void SetSaveStopHook(SaveStopHook hook) {
    gSaveStopHook = std::move(hook);
}

std::string FormatSaveFileName(std::string_view savePath, int32_t slot, int32_t subSlot) {
    // The sub-slot comes first: slot 3, sub-slot 1 is Save13.sav. The directory is joined without
    // a separator, so savePath has to end in one.
    char name[40];
    std::snprintf(name, sizeof name, "Save%d%d.sav", subSlot, slot);
    return std::string(savePath) + name;
}

SaveIndex::SaveIndex(std::string_view savePath) {
    CopyFieldText(mSavePath, savePath);
}

// A save cut short left its files as they lay. Once its new index was complete the save counts
// as made and is put in place; before that it is dropped. A save runs alone, so any temporary
// save file belongs to the save the index decides about.
void SaveIndex::FinishInterruptedSave() const {
    const bool decided = platform::PathExists(kDecidedIndexName);
    const std::string directory(mSavePath);
    for (const platform::FoundFile& found : platform::FindFiles(directory + kTemporarySaveNames)) {
        if (found.isDirectory)
            continue;
        const std::string temporary = directory + found.name;
        const std::string target = temporary.substr(0, temporary.size() - kTemporarySuffix.size());
        if (decided && platform::RenameFile(temporary, target)) {
            LogPieces("Finished the interrupted save of ", target);
        } else {
            platform::DeleteFile(temporary);
            LogPieces("Dropped the unfinished save ", temporary);
        }
    }
    // Only after the save files: if this run is cut short too, the decided index is still there
    // and the next Load carries on.
    if (decided && !platform::RenameFile(kDecidedIndexName, kFileName))
        LogPieces("Cannot put the index ", kDecidedIndexName, " in place of ", kFileName);
    // Left by a save stopped before its decision; deciding renames this file away.
    platform::DeleteFile(std::string(kFileName) + std::string(kTemporarySuffix));
}

bool SaveIndex::Load() {
    FinishInterruptedSave();
    // Emptied first, so each early return below leaves all slots empty and IsLoaded false.
    // SaveGame does not ask for a loaded index: the first save after a failed Load writes a new
    // one with just its own slot used.
    mEntries = {};
    mLoaded = 0;
    SaveGameFile file;
    if (!file.OpenForReading(kFileName)) {
        LogPieces("No save index ", kFileName, ": every save slot is empty");
        return false;
    }
    uint32_t version = 0;
    if (!file.ReadU32(version))
        return false;
    // A foreign index is left as it is; the next save writes ours over it.
    if (version != kVersion) {
        file.Fail("version " + std::to_string(version) + " is not the index version " +
                  std::to_string(kVersion) + "; every save slot is empty");
        return false;
    }
    std::array<uint8_t, kEntriesSize> bytes;
    if (!file.Read(bytes.data(), bytes.size()))
        return false;
    file.Close();
    for (int32_t number = 0; number < kEntryCount; ++number)
        DecodeEntry(bytes.data() + number * kEntrySize, mEntries[number]);
    DropEntriesWithoutFiles();
    mLoaded = 1;
    return true;
}

void SaveIndex::DropEntriesWithoutFiles() {
    for (int32_t number = 0; number < kEntryCount; ++number) {
        SaveIndexEntry& entry = mEntries[number];
        if (!entry.used)
            continue;
        const int32_t slot = number / kSubSlotCount;
        const int32_t subSlot = number % kSubSlotCount;
        const std::string fileName = GetSaveFileName(slot, subSlot);
        SaveGameFile probe;
        if (!probe.OpenForReading(fileName)) {
            // Cleared in memory only; the index file keeps the old entry until the next save
            // writes the table. Name and time stay in the entry, so a caller of GetSlotInfo must
            // look at used first.
            entry.used = 0;
            LogSlot("Showing empty", slot, subSlot, ": its save file " + fileName + " is missing");
        }
    }
}

bool SaveIndex::WriteIndexFile(SaveGameFile& file, const Entries& entries) {
    std::array<uint8_t, kFileSize> bytes{};
    StoreLe32(bytes.data(), kVersion);
    // Entry 7 starts at 4 + 7 * 40 = 284, and the 20 entries end at 804, which is kFileSize.
    for (int32_t number = 0; number < kEntryCount; ++number)
        EncodeEntry(entries[number], bytes.data() + 4 + number * kEntrySize);
    return file.Write(bytes.data(), bytes.size());
}

bool SaveIndex::SaveGame(int32_t slot, int32_t subSlot, const char* name,
                         const SaveGameContent& game) {
    const int32_t number = EntryNumber(slot, subSlot);
    if (number < 0) {
        LogSlot("Cannot save into", slot, subSlot, ": no such slot");
        return false;
    }
    SaveIndexEntry entry;
    entry.used = 1;
    StoreFieldText(entry.name, sizeof entry.name, name ? std::string_view(name) : "");
    entry.saveTime = static_cast<uint32_t>(std::time(nullptr));

    Entries entries = mEntries;
    entries[number] = entry;
    if (!WriteFiles(slot, subSlot, entries, game))
        return false;
    mEntries[number] = entry;
    return true;
}

bool SaveIndex::WriteFiles(int32_t slot, int32_t subSlot, const Entries& entries,
                           const SaveGameContent& game) {
    SaveGameFile save;
    SaveGameFile index;
    // A stop leaves the files as a kill would; the next Load sorts them out.
    const auto stop = [&save, &index](SaveStep step) {
        if (!StopsAt(step))
            return false;
        save.Abandon();
        index.Abandon();
        return true;
    };
    const auto failed = [slot, subSlot] {
        LogSlot("Game not saved into", slot, subSlot, "; it keeps its previous save");
        return false;
    };
    // Each test runs the step first, and the stop hook only if it succeeded. Both files are
    // finished before the rename that decides, because the next Load takes a decided save as
    // complete.
    if (!save.Create(GetSaveFileName(slot, subSlot)) || stop(SaveStep::SaveFileCreated))
        return failed();
    if (!WriteSaveGame(save, game) || stop(SaveStep::SaveFileWritten))
        return failed();
    if (!save.Finish() || stop(SaveStep::SaveFileFinished))
        return failed();
    if (!index.Create(kFileName) || stop(SaveStep::IndexFileCreated))
        return failed();
    if (!WriteIndexFile(index, entries) || stop(SaveStep::IndexFileWritten))
        return failed();
    if (!index.Finish() || stop(SaveStep::IndexFileFinished))
        return failed();
    // The decision: from here on the save is finished, now or by the next Load.
    const std::string decidedFrom = index.GetTemporaryName();
    if (!platform::RenameFile(decidedFrom, kDecidedIndexName)) {
        LogPieces(kDecidedIndexName, ": cannot write it");
        return failed();
    }
    index.Abandon(); // its temporary file is now the decided index
    // Returns without the message of failed(), since the slot will not keep its previous save: the
    // next Load puts the new one in place.
    if (stop(SaveStep::SaveDecided))
        return false;
    if (!save.Commit()) {
        // The slot still has its old save, so the decision is taken back; if the decided index
        // stayed, the next Load would install an entry for a save that was not put there.
        platform::DeleteFile(kDecidedIndexName);
        return failed();
    }
    if (stop(SaveStep::SaveFileInPlace))
        return false;
    if (!platform::RenameFile(kDecidedIndexName, kFileName)) {
        // The save file is in place already; the next Load puts the index beside it.
        LogSlot("Game saved into", slot, subSlot,
                std::string(", but ") + kFileName + " could not be updated yet");
        return true;
    }
    StopsAt(SaveStep::IndexFileInPlace);
    return true;
}

bool SaveIndex::GetSlotInfo(int32_t slot, int32_t subSlot, uint8_t& used, String& name,
                            uint32_t& saveTime) const {
    const int32_t number = EntryNumber(slot, subSlot);
    if (number < 0)
        return false;
    const SaveIndexEntry& entry = mEntries[number];
    used = entry.used;
    // A 32-character name has no terminator, so the field is read with its size and passed through
    // a std::string to gain one.
    name = std::string(FieldText(entry.name, sizeof entry.name)).c_str();
    saveTime = entry.saveTime;
    return true;
}
