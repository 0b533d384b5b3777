#pragma once
// The running game's part of a save: the players, the script, the terrain, the objects and
// the interface, each written and read by the subsystem that owns it.

#include "app/saves/SaveGameSections.h"

class ApplicationSaveSections : public SaveGameSections {
public:
    // Objects in one save at most; a larger count in a file is refused.
    static constexpr uint32_t kMaxSavedObjects = 65536;
    static constexpr uint32_t kSavedObjectSize = 8;
    // The world's objects section at most, in bytes.
    static constexpr uint32_t kMaxWorldObjectsSize = 64u << 20;
    // The loading screen's stage for restoring a save.
    static constexpr int32_t kLoadingStage = 3;

    bool SavePlayerRecords(SaveGameFile& file) override;
    bool SaveScriptingState(SaveGameFile& file) override;
    bool SaveTerrainState(SaveGameFile& file) override;
    bool SaveObjects(SaveGameFile& file) override;
    bool SaveInterfaceState(SaveGameFile& file) override;

    bool LoadScriptingState(SaveGameFile& file) override;
    bool LoadTerrainState(SaveGameFile& file) override;
    bool LoadObjects(SaveGameFile& file) override;
    bool LoadInterfaceState(SaveGameFile& file) override;

    void ReportLoadingProgress(float progress) override;
};

// The one set of sections, backed by the Application's running game.
ApplicationSaveSections& GetApplicationSaveSections();
