#include "app/ApplicationSaveSections.h"

#include "app/Application.h"
#include "app/ApplicationInterface.h"
#include "app/GameScenario.h"
#include "app/frontend/LoadingScreen.h"
#include "foundation/SaveGameFile.h"
#include "server/ScenarioScript.h"
#include "server/ServerFront.h"
#include "terrain/TerrainEngine.h"
#include "ui/GameIntf.h"
#include "ui/GameIntfHost.h"
#include "ui/InterfaceWorld.h"
#include "ui/MapKnowledge.h"
#include "ui/MessageList.h"
#include "world/ObjectDatabase.h"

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

namespace {

// The running scenario's script; a loaded game has read its scenario, and so its script, again.
ScenarioScript* CurrentScript() {
    return gApplication.mScenario ? gApplication.mScenario->GetScript() : nullptr;
}

} // namespace

bool ApplicationSaveSections::SaveScriptingState(SaveGameFile& file) {
    ScenarioScript* script = CurrentScript();
    return !script || script->Save(file);
}

bool ApplicationSaveSections::LoadScriptingState(SaveGameFile& file) {
    ScenarioScript* script = CurrentScript();
    if (script && !script->Load(file)) {
        file.Fail("the scenario script's state does not fit its script");
        return false;
    }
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

// The world's objects, framed by their length so that a reader can bound them.
bool ApplicationSaveSections::SaveObjects(SaveGameFile& file) {
    std::ostringstream world(std::ios::binary);
    if (ObjectDatabase* objects = gApplication.mObjects; objects && !objects->SaveObjects(world)) {
        file.Fail("the world's objects could not be saved");
        return false;
    }
    const std::string bytes = world.str();
    file.WriteU32(uint32_t(bytes.size()));
    file.Write(bytes.data(), bytes.size());
    return !file.HasFailed();
}

// Without a database the section is still read through, so the sections after it line up.
bool ApplicationSaveSections::LoadObjects(SaveGameFile& file) {
    uint32_t length = 0;
    if (!file.ReadLength(length, kMaxObjectsSize))
        return false;
    std::string world(length, '\0');
    if (!file.Read(world.data(), world.size()))
        return false;
    ObjectDatabase* objects = gApplication.mObjects;
    std::istringstream stream(world, std::ios::binary);
    if (objects && length != 0 && !objects->LoadObjects(stream)) {
        file.Fail("the world's objects are damaged");
        return false;
    }
    return true;
}

// The game interface's map knowledge and message list, after the objects they name. Without an
// interface the section is what a fresh one on this world holds (nothing explored, no lines),
// so that the save loads in a game that has one; loading without one reads it through.
namespace {

MapKnowledge UnexploredMap() {
    GameIntfHost& host = GetApplicationInterfaceHost();
    return MapKnowledge(host, GetInterfaceWorld(), host.GetWorldSize());
}

} // namespace

bool ApplicationSaveSections::SaveInterfaceState(SaveGameFile& file) {
    if (gGameIntf)
        return gGameIntf->Save(file);
    return UnexploredMap().Save(file) && MessageList().Save(file);
}

bool ApplicationSaveSections::LoadInterfaceState(SaveGameFile& file) {
    if (gGameIntf)
        return gGameIntf->Load(file);
    MessageList ignored;
    return UnexploredMap().Load(file) && ignored.Load(file);
}

void ApplicationSaveSections::ReportLoadingProgress(float progress) {
    SetLoadingProgress(kLoadingStage, progress);
}
