#include "app/ApplicationSaveSections.h"

#include "app/Application.h"
#include "app/frontend/LoadingScreen.h"
#include "foundation/SaveGameFile.h"
#include "standins/GameServerStandin.h"
#include "standins/ObjectDatabaseStandin.h"
#include "standins/TerrainEngineStandin.h"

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
    file.WriteF32(terrain->mTimeOfDay);
    file.WriteF32(terrain->mCloudOffsetX);
    file.WriteF32(terrain->mCloudOffsetY);
    return !file.HasFailed();
}

bool ApplicationSaveSections::LoadTerrainState(SaveGameFile& file) {
    TerrainEngine* terrain = gApplication.mTerrain;
    if (!terrain) {
        file.Fail("there is no terrain to restore");
        return false;
    }
    float values[3] = {};
    for (float& value : values)
        file.ReadF32(value);
    if (file.HasFailed())
        return false;
    terrain->mTimeOfDay = values[0];
    terrain->mCloudOffsetX = values[1];
    terrain->mCloudOffsetY = values[2];
    return true;
}

bool ApplicationSaveSections::SaveObjects(SaveGameFile& file) {
    const ObjectDatabase* objects = gApplication.mObjects;
    const uint32_t count = objects ? uint32_t(objects->mObjects.size()) : 0;
    if (count > kMaxSavedObjects) {
        file.Fail("too many objects to save");
        return false;
    }
    file.WriteU32(count);
    for (uint32_t i = 0; i < count; ++i) {
        file.WriteI32(objects->mObjects[i].army);
        file.WriteI32(objects->mObjects[i].typeValue);
    }
    return !file.HasFailed();
}

bool ApplicationSaveSections::LoadObjects(SaveGameFile& file) {
    uint32_t count = 0;
    if (!file.ReadLength(count, kMaxSavedObjects, kSavedObjectSize))
        return false;
    std::vector<StandinObject> restored(count);
    for (StandinObject& object : restored) {
        file.ReadI32(object.army);
        file.ReadI32(object.typeValue);
    }
    if (file.HasFailed())
        return false;
    if (gApplication.mObjects)
        gApplication.mObjects->mObjects = std::move(restored);
    return true;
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
