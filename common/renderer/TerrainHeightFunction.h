#pragma once
// A terrain stand-in: ground heights from a function of x and y over a fixed floor level, for
// tests, demos and tools that have no terrain file.

#include "common/renderer/TerrainHeight.h"

#include <functional>
#include <utility>

class TerrainHeightFunction : public TerrainHeightQuery {
public:
    using HeightFunction = std::function<float(float x, float y)>;

    TerrainHeightFunction(HeightFunction height, float floorLevel)
        : mHeight(std::move(height)), mFloorLevel(floorLevel) {}

    float GetHeight(const Vector3& point) const override { return mHeight(point.x, point.y); }
    float GetFloorLevel() const override { return mFloorLevel; }

private:
    HeightFunction mHeight;
    float mFloorLevel;
};
