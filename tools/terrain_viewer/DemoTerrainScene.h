#pragma once
// The demo terrain as its scenario sets it up, for the terrain viewer and the terrain benchmark:
// run in the game folder. Loads "Terrain\demo.ter" with its texture map and the two texture
// sets, the day and night colours, the cloud layer and the lake's water, without reading the
// scenario: the cloud and water values live here.

#include "common/renderer/Renderer.h"
#include "foundation/FileFinder.h"
#include "terrain/TerrainEngine.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace demo_scene {

inline TerrainTextureRecord TextureRecord(const char* set) {
    TerrainTextureRecord record;
    for (int i = 0; i < 4; ++i)
        std::snprintf(record.names[i], sizeof record.names[i], "%s%d.bmp", set, i);
    for (int t = 1; t <= 8; ++t)
        std::snprintf(record.names[3 + t], sizeof record.names[3 + t], "%s_t%d.bmp", set, t);
    return record;
}

inline DayNightValues DemoDayNight() {
    DayNightValues v;
    v.dayLength = 1200;
    v.sunsetSeconds = 420;
    const int sky[4][3] = {{120, 160, 215}, {215, 130, 90}, {18, 22, 48}, {190, 150, 130}};
    const int light[4][3] = {{255, 248, 230}, {255, 170, 110}, {70, 80, 130}, {240, 190, 160}};
    for (int p = 0; p < 4; ++p)
        for (int c = 0; c < 3; ++c) {
            v.sky[p][c] = sky[p][c];
            v.light[p][c] = light[p][c];
        }
    v.dayAmbientFraction = 0.35f;
    v.dayAmbientScale = 1.0f;
    v.sunsetAmbientScale = 0.8f;
    v.nightAmbientFraction = 0.6f;
    v.nightAmbientScale = 0.7f;
    v.sunriseAmbientScale = 0.8f;
    return v;
}

// For programs without the shell's bitmap finder (the viewer, the benchmark), called once in the
// game folder: they look where the game keeps its bitmaps. The shell's own finder stays.
inline void FindBitmapsInTheGameFolder() {
    static FileFinder finder;
    if (gFileFinder)
        return;
    finder.AddPath(".\\bitmaps\\");
    gFileFinder = &finder;
}

// 0 on success, as the engine's Load. Textures load as 16-bit 565 (or 555) surfaces, which
// the software rasteriser samples.
inline int LoadDemoTerrain(TerrainEngine& engine) {
    if (!gRenderer.SetTextureFormat(2))
        gRenderer.SetTextureFormat(3);
    std::ifstream file("Terrain/demo.tmap", std::ios::binary);
    std::vector<std::uint8_t> textureMap{std::istreambuf_iterator<char>(file),
                                         std::istreambuf_iterator<char>()};
    const int result = engine.Load(".\\Terrain\\demo.ter", std::move(textureMap), 192,
                                   {TextureRecord("tgrass"), TextureRecord("trock")});
    if (result != 0)
        return result;
    if (engine.GetDayNight())
        engine.GetDayNight()->Setup(DemoDayNight());
    // Clouds 1200 units above the eye, one texture repeat every 1600 units, drifting slowly:
    // at that height the layer meets the horizon about as far away as it fades out
    // completely, so it thins into the sky instead of ending in an edge.
    engine.SetCloudMaterial("clouds.bmp", nullptr);
    engine.mCloudValues[2] = 1200.0f;
    engine.mCloudValues[1] = 1.0f / 1600.0f;
    engine.mCloudSpeed[0] = 0.02f;
    engine.mCloudSpeed[1] = 0.01f;
    engine.mFogNear = 900.0f;
    engine.mFogFar = 1500.0f;
    // The lake: gentle waves, a slowly scrolling texture tiling every two cells.
    const float amplitudes[2] = {0.8f, 0.5f}, frequencies[2] = {2.9f, 1.5f},
                phases[2] = {0.0f, 0.5f};
    engine.SetWaterSettings(0.5f, 0.05f, 0.03f);
    engine.SetWaves(amplitudes, frequencies, phases);
    const char* water[3] = {"water", "", ""};
    engine.SetWaterMaterials(3, water);
    return 0;
}

} // namespace demo_scene
