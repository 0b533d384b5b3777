#pragma once
// The parts of a save game that other subsystems write about themselves, and the file's fixed
// layout around them. A save file holds, in this order:
//
//   offset 0     u32 version, 3
//   offset 4     the game set-up block (632 bytes)
//   offset 636   u32 game time in milliseconds
//   offset 640   the 8 players: 8 u32 alliance words each, then the 552-byte set-up record
//   offset 5312  the scenario script state
//   then         the terrain state (12 bytes), the objects (u32 length, then the world's
//                objects), the game interface state
//
// The Application plugs the subsystems in through SaveGameSections. Each section writes or
// reads exactly its own bytes; the sections of fixed size are checked for it, so one that
// writes too little or too much fails the save instead of shifting everything after it.

#include "app/saves/SaveGameSetup.h"

#include <cstddef>
#include <cstdint>

class SaveGameFile;

// 2: the objects section holds the world's objects alone, and a creature controller's record
// has its infidel flag before home-stale; a version 1 save would load wrong and is refused.
// 3: the viewpoint's state carries the pitch of its view.
constexpr uint32_t kSaveGameVersion = 3;
constexpr uint64_t kSaveSetupOffset = 4;
constexpr uint64_t kGameTimeOffset = kSaveSetupOffset + kSaveSetupSize;
constexpr uint64_t kPlayerRecordsOffset = kGameTimeOffset + 4;

constexpr int kSavedPlayerCount = 8;
constexpr std::size_t kPlayerSetupRecordSize = 552;
constexpr std::size_t kPlayerRecordsSize =
    kSavedPlayerCount * (kSavedPlayerCount * 4 + kPlayerSetupRecordSize);
constexpr uint64_t kScriptStateOffset = kPlayerRecordsOffset + kPlayerRecordsSize;
constexpr std::size_t kTerrainStateSize = 12; // f32 time of day, two f32 cloud offsets

static_assert(kGameTimeOffset == 636 && kPlayerRecordsOffset == 640);
static_assert(kScriptStateOffset == 5312);

class SaveGameSections {
public:
    virtual ~SaveGameSections() = default;

    // In file order. False fails the save.
    virtual bool SavePlayerRecords(SaveGameFile& file) = 0; // kPlayerRecordsSize bytes
    virtual bool SaveScriptingState(SaveGameFile& file) = 0;
    virtual bool SaveTerrainState(SaveGameFile& file) = 0; // kTerrainStateSize bytes
    virtual bool SaveObjects(SaveGameFile& file) = 0;
    virtual bool SaveInterfaceState(SaveGameFile& file) = 0;

    // In the same order; the player records are read by the loader itself, because they are
    // applied only once the game has been hosted. False fails the load.
    virtual bool LoadScriptingState(SaveGameFile& file) = 0;
    virtual bool LoadTerrainState(SaveGameFile& file) = 0;
    virtual bool LoadObjects(SaveGameFile& file) = 0;
    virtual bool LoadInterfaceState(SaveGameFile& file) = 0;

    // How far a load has come, 0..1, for the loading screen.
    virtual void ReportLoadingProgress(float progress) { (void)progress; }
};

// Runs one section and checks that it left the file sound, and, when `expectedSize` is not
// zero, that it wrote or read exactly that many bytes. `name` goes into the log on failure.
bool RunSaveSection(SaveGameFile& file, SaveGameSections& sections,
                    bool (SaveGameSections::*section)(SaveGameFile&), const char* name,
                    std::size_t expectedSize = 0);
