#pragma once
// One water tile size: a small grid of lit vertices with its material, drawn at every patch of
// that size, with two cosine waves moving its inner vertices, a grey shade following the
// height, and a scrolling texture.

#include "common/renderer/Direct3DLitVertex.h"

#include <cstdint>
#include <vector>

class Material;

class WaterBody {
public:
    static constexpr int kMaxMaterials = 3;

    // Logs "hey! i can only handle 3 water materials..." for more than 3 materials.
    void BuildGrid(int columns, int rows, float stepX, float stepY, int materialCount,
                   Material* const* materials, float uOffset, float vOffset);
    void SetWaves(const float amplitudes[2], const float frequencies[2], const float phases[2]);
    // random01 gives values in [0, 1) for the amplitude jitter; brightness maps grey levels.
    void Animate(float seconds, float (*random01)(), const std::uint8_t* brightness);
    void DrawAt(float x, float y, float z);

    float mTime = 0.0f;
    float mAmplitude[2] = {1.0f, 1.0f};
    float mFrequency[2] = {2.9f, 1.5f};
    float mPhase[2] = {0.0f, 0.5f};
    float mUSpeed = 0.125f, mVSpeed = 0.125f;
    float mTextureStep = 0.5f;
    int mColumns = 0, mRows = 0;
    int mBrightnessMin = 55, mBrightnessMax = 255;
    std::vector<Material*> mMaterials;
    std::vector<Direct3DLitVertex> mVertices; // grid positions relative to the tile corner
    std::vector<std::uint16_t> mIndices;

private:
    std::vector<Direct3DLitVertex> mPlaced;
};
