#pragma once
// What ground-hugging geometry (ground sprites, shadows, decals) asks of the terrain. The terrain
// sits above the renderer, so it implements this interface and registers itself; until one is
// registered the ground is flat at height 0 with its floor at 0.

#include "common/math/Vector3.h"

// Terrain cells are this many world units on a side; decals follow their corners.
inline constexpr float kTerrainCellSize = 16.0f;

class TerrainHeightQuery {
public:
    virtual ~TerrainHeightQuery() = default;

    // The ground height under (point.x, point.y).
    virtual float GetHeight(const Vector3& point) const = 0;
    // Ground-following things are kept above this level.
    virtual float GetFloorLevel() const = 0;

    // Fills `out` row by row with columns x rows cell corners, kTerrainCellSize apart, from the
    // corner nearest `minCorner`: x grows along a row, y from row to row, z is the height.
    // Nothing is written when columns or rows is below 1. By default each corner is one
    // GetHeight.
    virtual void SampleHeightGrid(const Vector3& minCorner, int columns, int rows,
                                  Vector3* out) const;

    // The decals' quadrant bookkeeping. By default the terrain is one quadrant, always cached,
    // and needs no telling.
    virtual int WorldToQuadrant(float coordinate) const;
    // The cache slot of a quadrant, or -1 when it is outside the map or not cached.
    virtual int GetQuadrantSlot(int column, int row) const;
    virtual void ForceHighDetailInQuadrant(int column, int row, const Vector3& extentMin,
                                           const Vector3& extentMax);
};

// Not owned; null goes back to the flat ground.
void SetTerrainHeightQuery(TerrainHeightQuery* query);
// The registered terrain, or the flat ground; never null.
TerrainHeightQuery& GetTerrainHeightQuery();
