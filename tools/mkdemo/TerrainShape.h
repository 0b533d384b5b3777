#pragma once
// The demo map's shape: 6 x 6 quadrants of rolling hills with a lake and a steep plateau, and
// room near each corner for an army. Heights live on the global vertex grid shared by the
// quadrants (a quadrant's edge samples repeat its neighbour's).

#include "common/math/Vector3.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace mkdemo {

struct DemoLayout {
    int quadrants = 6;
    float waterLevel = 50.0f;
    float lakeX = 3400.0f, lakeY = 2500.0f, lakeRadius = 420.0f;
    float plateauX = 2300.0f, plateauY = 3900.0f, plateauRadius = 380.0f;
    float plateauHeight = 230.0f;
    // Light directions 0..3 light the evening and the small hours, 4..7 the afternoon and the
    // hours after midnight (elevation, azimuth in degrees).
    float lightElevation[8] = {35.0f, 25.0f, 18.0f, 12.0f, 60.0f, 45.0f, 30.0f, 20.0f};
    float lightAzimuth[8] = {200.0f, 230.0f, 260.0f, 290.0f, 100.0f, 130.0f, 160.0f, 190.0f};

    int VerticesPerSide() const { return quadrants * 64 + 1; }
    float WorldSize() const { return float(quadrants) * 1024.0f; }
    Vector3 LightDirection(int k) const;
};

// Height bytes (units / 2) of the global grid, row by row from y = 0.
class HeightGrid {
public:
    explicit HeightGrid(const DemoLayout& layout);
    // Another map's shape: the height in world units at a world point.
    HeightGrid(const DemoLayout& layout, const std::function<float(float, float)>& shape);

    int Side() const { return mSide; }
    std::uint8_t Byte(int column, int row) const; // clamped to the grid
    float Height(int column, int row) const { return float(Byte(column, row)) * 2.0f; }
    // The height of the nearest vertex at a world point.
    float HeightAt(float x, float y) const;
    Vector3 Normal(int column, int row) const; // from central differences
    float MaxHeight() const { return mMaxHeight; }

private:
    int mSide;
    std::vector<std::uint8_t> mBytes;
    float mMaxHeight = 0.0f;
};

} // namespace mkdemo
