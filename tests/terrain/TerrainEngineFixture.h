#pragma once
// An engine loaded from a terrain file, for the mesh, query, culling and drawing tests: small
// hand-made maps, or the fixture and demo maps the demo generator writes into the game folder.

#include "common/math/Matrix43.h"
#include "common/renderer/Renderer.h"
#include "terrain/TerrainEngine.h"
#include "tests/platform/TempDirectory.h"
#include "tests/terrain/TerrainTestMaps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

// The generated maps, found from the build folder the tests run in.
inline std::string GeneratedMap(const char* name) {
    return std::filesystem::absolute(std::string("game/Terrain/") + name).string();
}

// Loads the file into a fresh engine; null (with a test failure) when it does not load.
inline std::unique_ptr<TerrainEngine> LoadEngine(const std::string& path,
                                                 std::vector<std::uint8_t> textureMap = {},
                                                 int textureSide = 0) {
    auto engine = std::make_unique<TerrainEngine>();
    std::vector<TerrainTextureRecord> records;
    if (!textureMap.empty())
        records.resize(1);
    if (engine->Load(path.c_str(), std::move(textureMap), textureSide, records) != 0) {
        ADD_FAILURE() << "could not load " << path;
        return nullptr;
    }
    return engine;
}

// A view from eye towards target with z up, as the renderer's camera builds it.
inline Matrix44 LookAtView(const Vector3& eye, const Vector3& target) {
    Matrix43 view;
    view.LookAt(eye, target, Vector3(0.0f, 0.0f, 1.0f));
    return Matrix44(view);
}

// The projection the drawing tests look through, on a 640 x 480 window.
inline void UseTerrainTestProjection() {
    gRenderer.SetNearPlane(2.0f);
    gRenderer.SetFarPlane(1600.0f);
    gRenderer.SetFieldOfView(1.0f);
    gRenderer.SetAspectRatio(640.0f / 480.0f);
}
