#include "app/ApplicationSaveSections.h"

#include "app/Application.h"
#include "app/frontend/LoadingScreen.h"
#include "foundation/SaveGameFile.h"
#include "standins/GameServerStandin.h"
#include "standins/ObjectDatabaseStandin.h"
#include "terrain/TerrainEngine.h"

#include <sstream>
#include <string>

ApplicationSaveSections& GetApplicationSaveSections() {
    static ApplicationSaveSections sections;
    return sections;
}

bool ApplicationSaveSections::SavePlayerRecords(SaveGameFile& file) {
    for (int32_t player = 0; player < kSavedPlayerCount; ++player) {
        for (int32_t toward = 0; toward < kSavedPlayerCount; ++toward)
            file.WriteU32(GetPlayerAlliance(player, toward));
        file.Write(GetPlayerSetup(player), kPlayerSetupRecordSize);
    }
    return !file.HasFailed();
}

// The scenario script keeps no state of its own yet.
bool ApplicationSaveSections::SaveScriptingState(SaveGameFile&) {
    return true;
}

bool ApplicationSaveSections::LoadScriptingState(SaveGameFile&) {
    return true;
}

bool ApplicationSaveSections::SaveTerrainState(SaveGameFile& file) {
    const TerrainEngine* terrain = gApplication.mTerrain;
    if (!terrain) {
        file.Fail("there is no terrain to save");
        return false;
    }
    return terrain->SaveState(file);
}

bool ApplicationSaveSections::LoadTerrainState(SaveGameFile& file) {
    TerrainEngine* terrain = gApplication.mTerrain;
    if (!terrain) {
        file.Fail("there is no terrain to restore");
        return false;
    }
    return terrain->LoadState(file);
}

bool ApplicationSaveSections::SaveObjects(SaveGameFile& file) {
    ObjectDatabaseStandin none{};
    ObjectDatabaseStandin* objects = gApplication.mObjects;
    return (objects ? *objects : none).SaveSection(file);
}

// Without a database the section is still read through, so the sections after it line up.
bool ApplicationSaveSections::LoadObjects(SaveGameFile& file) {
    ObjectDatabaseStandin none{};
    ObjectDatabaseStandin* objects = gApplication.mObjects;
    return (objects ? *objects : none).LoadSection(file);
}

// The interface keeps no state of its own yet.
bool ApplicationSaveSections::SaveInterfaceState(SaveGameFile&) {
    return true;
}

bool ApplicationSaveSections::LoadInterfaceState(SaveGameFile&) {
    return true;
}

void ApplicationSaveSections::ReportLoadingProgress(float progress) {
    SetLoadingProgress(kLoadingStage, progress);
}
