// The three water bodies, one per tile size, animated and drawn at every visible patch of the
// cached quadrants.

#include "common/renderer/Renderer.h"
#include "foundation/Random.h"
#include "terrain/TerrainEngine.h"
#include "terrain/TerrainSettings.h"

#include <algorithm>
#include <cmath>

namespace {

// Cells along one side of each body's tile, by body index. At 16 units a cell the tiles are 128,
// 64 and 32 units wide.
constexpr int kTileCells[3] = {8, 4, 2};

float Random01() {
    return gPresentationRandom.Range(0.0f, 1.0f);
}

} // namespace

// The speeds reach the existing bodies at once, while the texture scale is only stored and shows
// after the next BuildWater. The bodies must already exist, as each is dereferenced.
void TerrainEngine::SetWaterSettings(float textureScale, float uSpeed, float vSpeed) {
    mWaterSettings[0] = textureScale;
    mWaterSettings[1] = uSpeed;
    mWaterSettings[2] = vSpeed;
    for (auto& body : mWaterBodies) {
        body->mUSpeed = uSpeed;
        body->mVSpeed = vSpeed;
    }
}

void TerrainEngine::SetWaves(const float amplitudes[2], const float frequencies[2],
                             const float phases[2]) {
    for (int i = 0; i < 2; ++i) {
        mWaveAmplitudes[i] = amplitudes[i];
        mWaveFrequencies[i] = frequencies[i];
        mWavePhases[i] = phases[i];
    }
    for (auto& body : mWaterBodies)
        body->SetWaves(amplitudes, frequencies, phases);
}

// Replaces all three bodies. For s = 4 the grid form has 5 by 5 vertices spanning 64 units, while
// the flat form is a single quad 68 units wide, with a texture step of twice the scale.
void TerrainEngine::BuildWater() {
    mWaterBuiltWithGrid = gTerrainSettings.waterOn;
    for (int k = 0; k < 3; ++k) {
        auto body = std::make_unique<WaterBody>();
        const int s = kTileCells[k];
        body->mUSpeed = mWaterSettings[1];
        body->mVSpeed = mWaterSettings[2];
        body->SetWaves(mWaveAmplitudes, mWaveFrequencies, mWavePhases);
        Material* const* materials = mWaterMaterials.empty() ? nullptr : mWaterMaterials.data();
        const int count = int(mWaterMaterials.size());
        if (mWaterBuiltWithGrid) {
            // Has to be set before BuildGrid, which works the texture coordinates out from it.
            body->mTextureStep = mWaterSettings[0];
            body->BuildGrid(s + 1, s + 1, 16.0f, 16.0f, count, materials, 0.0f, 0.0f);
        } else {
            body->mTextureStep = float(s / 2) * mWaterSettings[0];
            const float step = float(s) * 16.0f + 4.0f;
            body->BuildGrid(2, 2, step, step, count, materials, 0.0f, 0.0f);
        }
        mWaterBodies[size_t(k)] = std::move(body);
    }
}

void TerrainEngine::SetWaterTime(float elapsed) {
    if (gTerrainSettings.waterOn != mWaterBuiltWithGrid)
        BuildWater();
    mWaterTime = elapsed;
}

// Brightness follows the sky. Colour (150, 180, 210) averages 180 and gives a range of 45 to 180;
// (60, 90, 120) averages 90, is raised to 100 and gives 25 to 100. Without a sky colour the top is
// 255.
void TerrainEngine::UpdateWater() {
    const int* sky = mDayNight ? mDayNight->GetSkyColor() : nullptr;
    const int average =
        sky ? std::max(100, int(std::lround(float(sky[0] + sky[1] + sky[2]) / 3.0f))) : 255;
    // A zero last entry is taken to mean that the ramp is not filled, and the plain values are
    // used.
    const std::uint8_t* table = gRenderer.mGammaRamp[255] ? gRenderer.mGammaRamp : nullptr;
    for (auto& body : mWaterBodies) {
        body->mBrightnessMax = average;
        body->mBrightnessMin = int(std::lround(float(average) * 0.25f));
        body->Animate(mWaterTime, Random01, table);
    }
}

// A negative level means no water. The bodies are animated once per call, before any patch, so
// patches sharing a body show the same waves; an early return leaves the animation where it was.
void TerrainEngine::DrawWater() {
    const float level = GetWaterLevel();
    if (level < 0.0f || !mAtlas || !mAtlas->GetFile() || !gRenderer.mDevice)
        return;
    UpdateWater();
    RenderStates& states = gRenderer.mRenderStates;
    const RenderStateCull cull = states.mCull;
    states.SetCull(CullNone);
    for (int slot = 0; slot < Atlas::kSlots; ++slot) {
        if (!mMeshes[slot]->IsBuilt())
            continue;
        int column = 0, row = 0;
        mAtlas->GetSlotQuadrant(slot, column, row);
        const DynamicArray<WaterPatch>* patches =
            mAtlas->GetFile()->GetWaterPatches(row * mAtlas->GetQuadrantsPerSide() + column);
        if (!patches)
            continue;
        for (int i = 0; i < patches->GetCount(); ++i) {
            const WaterPatch& patch = patches->GetData()[i];
            if (patch.body > 2) // a body index from the file that names no body
                continue;
            // Bodies 0, 1 and 2 are looked up in culling images 3, 4 and 5.
            if (IsCornerVisible(patch.body + 3, patch.x, patch.y))
                mWaterBodies[patch.body]->DrawAt(patch.x, patch.y, level);
        }
    }
    // CullReset is not passed back to SetCull; CullNone takes its place.
    states.SetCull(cull == CullReset ? CullNone : cull);
}
