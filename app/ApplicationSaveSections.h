#pragma once
// The running game's part of a save: the players, the script, the terrain, the objects and
// the interface, in the file's order. Each section is written and read by the subsystem that
// owns its data (TerrainEngine::SaveState, ObjectDatabase::SaveObjects, ...); the shell only
// puts them in order and says when there is nothing to write.

#include "app/saves/SaveGameSections.h"

class ApplicationSaveSections : public SaveGameSections {
public:
    // The loading screen's stage for restoring a save.
    static constexpr int32_t kLoadingStage = 3;
    // A longer objects section in a file is refused.
    static constexpr uint32_t kMaxObjectsSize = 64u << 20;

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
