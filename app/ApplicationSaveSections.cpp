#include "app/ApplicationSaveSections.h"

#include "app/Application.h"
#include "app/frontend/LoadingScreen.h"
#include "app/saves/SaveGameFile.h"
#include "standins/GameServerStandin.h"
#include "standins/ObjectDatabaseStandin.h"
#include "standins/TerrainEngineStandin.h"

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
    ObjectDatabaseStandin* objects = gApplication.mObjects;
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
    // The world's own objects, framed by their length so that a reader can bound them.
    std::ostringstream world(std::ios::binary);
    if (objects && !objects->SaveObjects(world)) {
        file.Fail("the world's objects could not be saved");
        return false;
    }
    const std::string bytes = world.str();
    file.WriteU32(uint32_t(bytes.size()));
    file.Write(bytes.data(), bytes.size());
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
    uint32_t worldLength = 0;
    if (file.HasFailed() || !file.ReadLength(worldLength, kMaxWorldObjectsSize))
        return false;
    std::string world(worldLength, '\0');
    if (!file.Read(world.data(), world.size()))
        return false;
    ObjectDatabaseStandin* objects = gApplication.mObjects;
    if (!objects)
        return true;
    objects->mObjects = std::move(restored);
    std::istringstream stream(world, std::ios::binary);
    if (worldLength != 0 && !objects->LoadObjects(stream)) {
        file.Fail("the world's objects are damaged");
        return false;
    }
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
