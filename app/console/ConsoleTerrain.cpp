// Console commands for the terrain engine's debug switches and the graphics detail settings.
// The terrain hands in its own commands for the clock, obstacle use and the detail table.
#include "app/Application.h"
#include "app/console/Console.h"
#include "app/console/ConsoleCommands.h"
#include "app/console/ConsoleSupport.h"
#include "app/settings/Settings.h"
#include "foundation/Debugger.h"
#include "terrain/TerrainEngine.h"

namespace console {

namespace {

// Runs an action on the terrain engine; false while there is none.
template <typename Action>
bool WithTerrain(Action action) {
    TerrainEngine* terrain = GetTerrain();
    if (!terrain)
        return false;
    action(*terrain);
    return true;
}

template <typename Action>
bool WithTerrainUnlessNetworked(Action action) {
    // The refusal is tested first, so in a networked game the action never runs.
    return !RefusedWhenNetworked() && WithTerrain(action);
}

// The pointer to member lets one function serve all the uint8_t switches in Settings. Each flip
// also marks the detail as custom, so a new switch that goes through here needs no extra step.
// Without settings nothing changes and the command fails.
bool ToggleDetailSwitch(uint8_t Settings::*flag) {
    Settings* settings = GetSettings();
    if (!settings)
        return false;
    Toggle(settings->*flag);
    MarkCustomDetail(*settings);
    return true;
}

// Reads one number and hands it to a settings operation.
template <typename Apply>
bool ApplyToSettings(Apply apply) {
    Settings* settings = GetSettings();
    int32_t value = 0;
    // Settings are tested before the word is read, and a missing number returns before apply runs,
    // so a failed command leaves the settings as they were.
    if (!settings || !NextInt(value))
        return false;
    apply(*settings, value);
    return true;
}

void MarkTerrainForRebuild() {
    // With no terrain engine there is nothing to rebuild, and the caller's settings change still
    // stands.
    if (TerrainEngine* terrain = GetTerrain())
        terrain->mRebuild = 1;
}

// The exclusive or flips just the given bits and keeps the other flags. There is no network test
// in here, so a caller that needs one, such as Fow, makes it first.
bool ToggleApplicationFlag(uint32_t flag) {
    gApplication.mFlags ^= flag;
    return true;
}

} // namespace

bool HandedIn() {
    return false; // runs only while the library that owns the command has not handed it in
}

bool Wire() {
    return WithTerrainUnlessNetworked([](TerrainEngine& terrain) { Toggle(terrain.mWireframe); });
}

bool CCM() {
    // The mode alternates between 0 and 1. A stray value also comes back into that range: 5 gives
    // 6 % 2 = 0.
    return WithTerrain(
        [](TerrainEngine& terrain) { terrain.mColorMode = uint8_t((terrain.mColorMode + 1) % 2); });
}

bool PickRay() {
    return WithTerrain([](TerrainEngine& terrain) { Toggle(terrain.mShowPickRay); });
}

bool TopDown() {
    return WithTerrainUnlessNetworked([](TerrainEngine& terrain) {
        // The switch is paired with a rebuild request, as a change of the terrain detail index is
        // in TerrainLOD.
        Toggle(terrain.mTopDown);
        terrain.mRebuild = 1;
    });
}

bool Transition() {
    return WithTerrainUnlessNetworked([](TerrainEngine& terrain) { terrain.ToggleTransitions(); });
}

bool BackCul() {
    return WithTerrain([](TerrainEngine& terrain) { terrain.ToggleBackfaceCulling(); });
}

bool Normals() {
    return WithTerrain([](TerrainEngine& terrain) { terrain.ToggleNormals(); });
}

bool Impasse() {
    return WithTerrainUnlessNetworked([](TerrainEngine& terrain) { terrain.ShowObstacleSetB(); });
}

bool Omberlin() {
    return WithTerrainUnlessNetworked([](TerrainEngine& terrain) { terrain.ShowObstacleSetA(); });
}

bool HorCul() {
    if (!ToggleDetailSwitch(&Settings::HorizonCullOn))
        return false;
    // GetSettings can be used without a test here, because ToggleDetailSwitch has just succeeded
    // and it fails without settings.
    gDebugger << "horizon culling set to " << (GetSettings()->HorizonCullOn ? "on" : "off") << '\n'
              << std::flush;
    gDebugger.Flush();
    return true;
}

bool Fog() {
    return ToggleDetailSwitch(&Settings::FogOn);
}

bool Water() {
    // The refusal comes first, so in a networked game neither the water switch nor the detail
    // level changes.
    return !RefusedWhenNetworked() && ToggleDetailSwitch(&Settings::WaterOn);
}

bool Clouds() {
    return ToggleDetailSwitch(&Settings::CloudsOn);
}

bool TerrainShadows() {
    return ToggleDetailSwitch(&Settings::TerrainShadowsOn);
}

bool ModelShadows() {
    return ToggleDetailSwitch(&Settings::ModelShadowsOn);
}

bool MipMap() {
    return ToggleDetailSwitch(&Settings::MipMapOn);
}

bool Gamma() {
    Settings* settings = GetSettings();
    float gamma = 0.0f;
    if (!settings || !NextFloat(gamma))
        return false;
    // Unlike the detail switches, this leaves DetailLevel alone, so changing gamma does not turn a
    // preset into custom detail.
    settings->Gamma = gamma;
    return true;
}

bool FogMin() {
    float distance = 0.0f;
    // The number is read before the terrain is looked up; without a number the lambda is never
    // reached and the old distance stays.
    return NextFloat(distance) &&
           WithTerrain([&](TerrainEngine& terrain) { terrain.mFogNear = distance; });
}

bool FogMax() {
    float distance = 0.0f;
    return NextFloat(distance) &&
           WithTerrain([&](TerrainEngine& terrain) { terrain.mFogFar = distance; });
}

bool NoObj() {
    return ToggleApplicationFlag(Application::kObjectsHidden);
}

bool Fow() {
    return !RefusedWhenNetworked() && ToggleApplicationFlag(Application::kFogOfWar);
}

bool Detail() {
    return ApplyToSettings(
        [](Settings& settings, int32_t level) { settings.DetailPresets(level); });
}

bool ResetDetail() {
    Settings* settings = GetSettings();
    if (!settings)
        return false;
    // Has the effect of the Detail command with the argument 7, but reads no word from the line.
    settings->DetailPresets(7);
    return true;
}

bool TerrainLOD() {
    return ApplyToSettings([](Settings& settings, int32_t index) {
        // The index is stored first and the rebuild requested after it. Without a terrain engine
        // the setting is still kept and the command succeeds.
        settings.SetTerrainLODIndex(index);
        MarkTerrainForRebuild();
    });
}

bool ModelLOD() {
    return ApplyToSettings([](Settings& settings, int32_t index) { settings.SetModelLOD(index); });
}

bool SFXLOD() {
    return ApplyToSettings(
        [](Settings& settings, int32_t index) { settings.SetSpecialFXIndex(index); });
}

bool Waves() {
    if (RefusedWhenNetworked())
        return false;
    // All six numbers are read before the terrain is touched, so a line with fewer changes
    // nothing. The words 1 2 3 4 5 6 give amplitudes 1 and 4, frequencies 2 and 5, and phases 3
    // and 6.
    float values[6] = {};
    for (float& value : values)
        if (!NextFloat(value))
            return false;
    // Amplitudes, frequencies and phases, each pair as the first and the fourth word onwards.
    const float pairs[3][2] = {
        {values[0], values[3]}, {values[1], values[4]}, {values[2], values[5]}};
    return WithTerrain(
        [&](TerrainEngine& terrain) { terrain.SetWaves(pairs[0], pairs[1], pairs[2]); });
}

bool ForceHi() {
    if (RefusedWhenNetworked())
        return false;
    float half = 64.0f;
    // The result is ignored on purpose: NextFloat leaves its output untouched when there is no
    // word, so the default of 64 stands.
    NextFloat(half);
    Vector3 point;
    if (!PickGroundPoint(point))
        return false;
    // The number is half the side of a square around the picked point. With 64 and a point at x
    // 100, y 200, the corners are (36, 136) and (164, 264), both at the point's own height.
    return WithTerrain([&](TerrainEngine& terrain) {
        terrain.ForceHighDetail(Vector3(point.x - half, point.y - half, point.z),
                                Vector3(point.x + half, point.y + half, point.z));
    });
}

bool DumpCull() {
    if (RefusedWhenNetworked())
        return false;
    // Without a prefix the command fails before any image is requested from the terrain.
    const char* prefix = NextConsoleWord();
    return prefix &&
           WithTerrain([&](TerrainEngine& terrain) { terrain.DumpCullingImages(prefix); });
}

} // namespace console
