#include "app/saves/SaveIndex.h"

#include "foundation/SaveGameBytes.h"
#include "foundation/SaveGameFile.h"
#include "foundation/SaveGameLog.h"
#include "foundation/String.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Where each field lies in an entry.
constexpr std::size_t kUsed = 0;
constexpr std::size_t kName = 1;
constexpr std::size_t kReserved = kName + SaveIndexEntry::kNameSize;
constexpr std::size_t kSaveTime = 36;
static_assert(kReserved + sizeof SaveIndexEntry::reserved == kSaveTime);
static_assert(kSaveTime + 4 == SaveIndex::kEntrySize);

constexpr std::size_t kEntriesSize = SaveIndex::kEntryCount * SaveIndex::kEntrySize;

// -1 for a slot or sub-slot out of range.
int32_t EntryNumber(int32_t slot, int32_t subSlot) {
    if (slot < 0 || slot >= SaveIndex::kSlotCount || subSlot < 0 ||
        subSlot >= SaveIndex::kSubSlotCount)
        return -1;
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
    LogSaveRecord(what, " slot ", slot, ", sub-slot ", subSlot, detail);
}

} // namespace

std::string FormatSaveFileName(std::string_view savePath, int32_t slot, int32_t subSlot) {
    char name[40];
    std::snprintf(name, sizeof name, "Save%d%d.sav", subSlot, slot);
    return std::string(savePath) + name;
}

SaveIndex::SaveIndex(std::string_view savePath) {
    CopyFieldText(mSavePath, savePath);
}

bool SaveIndex::Load() {
    mEntries = {};
    mLoaded = 0;
    SaveGameFile file;
    if (!file.OpenForReading(kFileName)) {
        LogSaveRecord("No save index ", kFileName, ": every save slot is empty");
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
            entry.used = 0;
            LogSlot("Showing empty", slot, subSlot, ": its save file " + fileName + " is missing");
        }
    }
}

bool SaveIndex::WriteIndexFile(SaveGameFile& file, const Entries& entries) {
    std::array<uint8_t, kFileSize> bytes{};
    StoreLe32(bytes.data(), kVersion);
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

    // Both files are complete before either is put in place, the save first, so that the index
    // never names a save that is not there.
    SaveGameFile save;
    SaveGameFile index;
    Entries entries = mEntries;
    entries[number] = entry;
    if (!save.Create(GetSaveFileName(slot, subSlot)) || !WriteSaveGame(save, game) ||
        !index.Create(kFileName) || !WriteIndexFile(index, entries) || !save.Commit()) {
        LogSlot("Game not saved into", slot, subSlot, "; it keeps its previous save");
        return false;
    }
    mEntries[number] = entry;
    if (!index.Commit()) {
        LogSlot("Game saved into", slot, subSlot,
                std::string(", but ") + kFileName + " could not be updated");
        return false;
    }
    return true;
}

bool SaveIndex::GetSlotInfo(int32_t slot, int32_t subSlot, uint8_t& used, String& name,
                            uint32_t& saveTime) const {
    const int32_t number = EntryNumber(slot, subSlot);
    if (number < 0)
        return false;
    const SaveIndexEntry& entry = mEntries[number];
    used = entry.used;
    name = std::string(FieldText(entry.name, sizeof entry.name)).c_str();
    saveTime = entry.saveTime;
    return true;
}
