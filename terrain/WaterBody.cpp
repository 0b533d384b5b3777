/*
 * Keeps one rectangular water tile as a grid of lit vertices, animates it and draws copies of it
 * wherever asked. BuildGrid lays out the vertices around a local origin and must come first, since
 * Animate and DrawAt work on its result. Animate changes heights, colours and texture coordinates
 * in the kept vertices, using the waves given to SetWaves. DrawAt shifts a copy into place, so a
 * single animated tile can serve many patches.
 */
#include "terrain/WaterBody.h"

#include "common/renderer/Renderer.h"
#include "foundation/Debugger.h"
#include "platform/graphics/Device3D.h"

#include <algorithm>
#include <cmath>

void WaterBody::BuildGrid(int columns, int rows, float stepX, float stepY, int materialCount,
                          Material* const* materials, float uOffset, float vOffset) {
    if (materialCount > kMaxMaterials) {
        gDebugger << "hey! i can only handle " << kMaxMaterials << " water materials..." << '\n'
                  << std::flush;
        gDebugger.Flush();
        materialCount = kMaxMaterials;
    }
    // A null materials pointer is fine as long as the count is zero or less.
    mMaterials.assign(materials, materials + std::max(0, materialCount));
    mColumns = std::max(columns, 0);
    mRows = std::max(rows, 0);
    mVertices.clear();
    mIndices.clear();
    // Vertices are stored row by row, and Animate relies on this to get column and row back from
    // the index.
    for (int j = 0; j < mRows; ++j)
        for (int i = 0; i < mColumns; ++i) {
            Direct3DLitVertex v{};
            v.Set(float(i) * stepX, float(j) * stepY, 0.0f, float(i) * mTextureStep + uOffset,
                  float(j) * mTextureStep + vOffset);
            v.SetColor(Color(255, 255, 255, 255));
            v.SetSpecular(Color(255, 255, 255, 255));
            mVertices.push_back(v);
        }
    for (int j = 0; j + 1 < mRows; ++j)
        for (int i = 0; i + 1 < mColumns; ++i) {
            const auto at = [&](int c, int r) { return std::uint16_t(r * mColumns + c); };
            // Two triangles per cell. With 3 columns the first cell gives 0, 1, 4 and 0, 4, 3.
            // Indices are 16 bits wide, so the grid may not exceed 65536 vertices.
            for (std::uint16_t index : {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j),
                                        at(i + 1, j + 1), at(i, j + 1)})
                mIndices.push_back(index);
        }
    mPlaced = mVertices;
}

void WaterBody::SetWaves(const float amplitudes[2], const float frequencies[2],
                         const float phases[2]) {
    for (int i = 0; i < 2; ++i) {
        mAmplitude[i] = amplitudes[i];
        mFrequency[i] = frequencies[i];
        mPhase[i] = phases[i];
    }
}

void WaterBody::Animate(float seconds, float (*random01)(), const std::uint8_t* brightness) {
    random01(); // a draw the amplitudes do not use
    // Each amplitude flickers between 90 and 100 percent of its setting on every call.
    const float a1 = (0.9f + 0.1f * random01()) * mAmplitude[0];
    const float a2 = (0.9f + 0.1f * random01()) * mAmplitude[1];
    const float sum = a1 + a2;
    mTime += seconds;
    for (int k = 0; k < int(mVertices.size()); ++k) {
        Direct3DLitVertex& v = mVertices[size_t(k)];
        const int i = k % std::max(mColumns, 1), j = k / std::max(mColumns, 1);
        // Border vertices stay at their built height, so neighbouring tiles meet without gaps. A 2
        // by 2 grid has only border vertices and remains flat.
        if (i > 0 && j > 0 && i < mColumns - 1 && j < mRows - 1)
            v.z = a1 * std::cos((float(k) + mTime) * mFrequency[0] + mPhase[0]) +
                  a2 * std::cos((float(k % 10) + mTime) * mFrequency[1] + mPhase[1]);
        // Flat water (no amplitude) stays at the middle of the brightness range.
        const float level = sum > 0.0f ? (sum + v.z) / (2.0f * sum) : 0.5f;
        // Maps a height between -sum and sum to the brightness range. With sum 2, z = 1 and a
        // range of 45 to 180, level is 0.75 and the index is 101 + 45 = 146.
        int index = int(std::lround(std::clamp(level, 0.0f, 1.0f) *
                                    float(mBrightnessMax - mBrightnessMin))) +
                    mBrightnessMin;
        index = std::clamp(index, 0, 255);
        const int g = brightness ? brightness[index] : index;
        v.SetColor(Color(g, g, g, 255));
        v.SetSpecular(Color(g, g, g, 255));
        v.tu += mUSpeed * seconds;
        v.tv += mVSpeed * seconds;
    }
}

void WaterBody::DrawAt(float x, float y, float z) {
    if (mVertices.empty() || mIndices.empty() || !gRenderer.mDevice)
        return;
    // Starts afresh from the unplaced vertices each time; adding to the kept ones would pile up
    // the offsets of successive patches.
    mPlaced = mVertices;
    for (Direct3DLitVertex& v : mPlaced) {
        v.x += x;
        v.y += y;
        v.z += z;
    }
    // Only the first material is drawn with.
    if (mMaterials.empty() || !mMaterials[0])
        gRenderer.SetTexture(nullptr);
    else
        gRenderer.SetMaterial(mMaterials[0]);
    gRenderer.DrawIndexedTriangles(mPlaced.data(), std::uint32_t(mPlaced.size()), mIndices.data(),
                                   std::uint32_t(mIndices.size()), 0);
}
