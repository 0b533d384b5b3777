/*
 * Answers ground queries through the registered terrain, or through a flat-ground object when none
 * is registered. The grid sampler is built on the virtual GetHeight, so a terrain that supplies
 * only heights can still fill whole grids.
 */
#include "common/renderer/TerrainHeight.h"

#include <cmath>

namespace {

class FlatGround final : public TerrainHeightQuery {
public:
    float GetHeight(const Vector3&) const override { return 0.0f; }
    float GetFloorLevel() const override { return 0.0f; }
};

FlatGround gFlatGround;
TerrainHeightQuery* gTerrainHeightQuery = nullptr;

} // namespace

void TerrainHeightQuery::SampleHeightGrid(const Vector3& minCorner, int columns, int rows,
                                          Vector3* out) const {
    if (columns < 1 || rows < 1)
        return;
    // Rounds to the nearest corner rather than down: with 16-unit cells, a minCorner.x of 25 gives
    // 1.56, which rounds to 2, so x0 is 32.
    const float x0 = std::nearbyint(minCorner.x / kTerrainCellSize) * kTerrainCellSize;
    const float y0 = std::nearbyint(minCorner.y / kTerrainCellSize) * kTerrainCellSize;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            Vector3& corner = *out++;
            corner = Vector3(x0 + static_cast<float>(column) * kTerrainCellSize,
                             y0 + static_cast<float>(row) * kTerrainCellSize, 0.0f);
            corner.z = GetHeight(corner);
        }
    }
}

int TerrainHeightQuery::WorldToQuadrant(float) const {
    return 0;
}

int TerrainHeightQuery::GetQuadrantSlot(int, int) const {
    return 0;
}

void TerrainHeightQuery::ForceHighDetailInQuadrant(int, int, const Vector3&, const Vector3&) {}

void SetTerrainHeightQuery(TerrainHeightQuery* query) {
    // Only the pointer is kept, so the object must outlive its registration.
    gTerrainHeightQuery = query;
}

TerrainHeightQuery& GetTerrainHeightQuery() {
    return gTerrainHeightQuery ? *gTerrainHeightQuery : gFlatGround;
}
