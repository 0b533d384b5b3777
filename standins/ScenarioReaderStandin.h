#pragma once
// Stand-in for the scenario reader until the world subsystem lands: any named scenario "loads"
// as a flat terrain without a script.

#include "standins/TerrainEngineStandin.h"

class ObjectDatabaseStandin;
class ScenarioScript;

// False for a missing name; otherwise replaces the terrain with a new one.
inline bool ReadScenarioFile(const char* fileName, ObjectDatabaseStandin* objects,
                             TerrainEngine*& terrain, ScenarioScript*& script, bool loadScript,
                             int flags) {
    (void)objects, (void)loadScript, (void)flags;
    if (!fileName || !*fileName)
        return false;
    delete terrain;
    terrain = new TerrainEngine();
    script = nullptr;
    return true;
}
