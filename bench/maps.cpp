// Loading the campaign's missions and the network map: the scenario file read whole (its
// templates, objects and script) over its terrain, opened and checked. Run from the build
// folder: it reads game/. The models are the game's own and shared by every map, so they are
// left out here.

#include "foundation/Debugger.h"
#include "server/ScenarioScript.h"
#include "terrain/TerrainEngine.h"
#include "tests/tools/kavtool/GameWithoutModels.h"
#include "world/ObjectDatabase.h"
#include "world/ScenarioFile.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const bool kQuietLog = [] {
    gDebugger.SetDebugOutputEnabled(false);
    return true;
}();

void LoadMap(benchmark::State& state, const char* folder, const char* kav) {
    GameWithoutModels game;
    SetWorldGame(&game);
    ScenarioScript::InstallAsReader();
    size_t objects = 0;
    for (auto _ : state) {
        ObjectDatabase database;
        std::unique_ptr<TerrainEngine> terrain;
        std::unique_ptr<ScenarioScriptSection> script;
        ScenarioReadContext context;
        context.scenarioFolder = folder;
        context.terrainFolder = "game/Terrain/";
        if (ReadScenarioFile(kav, &database, terrain, &script, true, true, context) != 1) {
            state.SkipWithError("the map did not load: run from the build folder");
            break;
        }
        objects = size_t(database.GetAllObjects().GetCount());
    }
    state.counters["objects"] = double(objects);
    InstallScenarioScriptFactory(nullptr);
    SetWorldGame(nullptr);
}

void BM_LoadTellmar(benchmark::State& state) {
    LoadMap(state, "game/Campaign/", "Mission01.kav");
}
BENCHMARK(BM_LoadTellmar)->Unit(benchmark::kMillisecond);

void BM_LoadDrownedFountains(benchmark::State& state) {
    LoadMap(state, "game/Campaign/", "Mission02.kav");
}
BENCHMARK(BM_LoadDrownedFountains)->Unit(benchmark::kMillisecond);

void BM_LoadFourSprings(benchmark::State& state) {
    LoadMap(state, "game/Scenarios/", "Four_Springs.kav");
}
BENCHMARK(BM_LoadFourSprings)->Unit(benchmark::kMillisecond);

} // namespace
