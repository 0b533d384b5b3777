#pragma once
// Stand-in for the scenario reader until the world subsystem lands: any named scenario "loads"
// as the demo terrain without a script. Where the game folder has no demo terrain the terrain
// stays empty (the engine has said why in the log), so that the shell still runs.

#include "standins/DemoTerrainScene.h"
#include "terrain/TerrainEngine.h"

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
    demo_scene::LoadDemoTerrain(*terrain);
    script = nullptr;
    return true;
}
