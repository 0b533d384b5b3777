#include "app/ApplicationSaveSections.h"

#include "app/Application.h"
#include "app/frontend/LoadingScreen.h"
#include "foundation/SaveGameFile.h"
#include "server/ServerFront.h"
#include "standins/ObjectDatabaseStandin.h"
#include "terrain/TerrainEngine.h"

#include <sstream>
#include <string>

ApplicationSaveSections& GetApplicationSaveSections() {
    static ApplicationSaveSections sections;
    return sections;
}

// The host server writes its own records; only a game hosted here has them.
bool ApplicationSaveSections::SavePlayerRecords(SaveGameFile& file) {
    std::ostringstream records(std::ios::binary);
    ::SavePlayerRecords(records);
    const std::string bytes = records.str();
    if (bytes.empty()) {
        file.Fail("there are no player records to save");
        return false;
    }
    return file.Write(bytes.data(), bytes.size());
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
