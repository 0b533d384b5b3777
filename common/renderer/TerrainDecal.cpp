/*
 * Lays a textured grid over the terrain cells between two corners and draws it as triangle strips.
 * Build snaps the corners to the cell grid, samples the heights, fills mVertices and notes the
 * terrain quadrants at the four corners of the extent, leaving mQuadrantsPending set.
 * UpdateQuadrants passes the extent to those quadrants and clears the flag; CheckQuadrants
 * recomputes it from the terrain's cache. The material is independent of the mesh, so SetMaterial
 * and Build may come in either order before Draw.
 */
#include "common/renderer/TerrainDecal.h"

#include "common/renderer/AnimatedSprite.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/TerrainHeight.h"
#include "platform/graphics/Device3D.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kFloorMargin = 1.0f;
constexpr float kLift = 1.0f;
// Cell indices beyond this are no terrain's: such corners make an empty decal.
constexpr float kMaxCellIndex = 1.0e6f;

// The nearest cell corner (halves to even); false for a coordinate no terrain has.
bool NearestCorner(float coordinate, std::int32_t& index) {
    const float cell = std::nearbyint(coordinate / kTerrainCellSize);
    // Written as a negated test so that NaN fails it too. It must precede the cast, which is
    // undefined for values an integer cannot hold.
    if (!(std::fabs(cell) <= kMaxCellIndex))
        return false;
    index = static_cast<std::int32_t>(cell);
    return true;
}

} // namespace

TerrainDecal::~TerrainDecal() {
    Clear();
}

// Drops the mesh but keeps the material, so a decal can be rebuilt without loading its texture
// again.
void TerrainDecal::Clear() {
    delete[] mVertices;
    mVertices = nullptr;
    mColumns = mRows = mVerticesPerStrip = mStripCount = 0;
}

bool TerrainDecal::SetMaterial(const String& name) {
    mMaterial = LoadSpriteMaterial(name, false);
    return mMaterial != nullptr;
}

void TerrainDecal::Build(const Vector3& firstCorner, const Vector3& secondCorner) {
    Clear();
    std::int32_t i0 = 0, j0 = 0, i1 = 0, j1 = 0;
    if (!NearestCorner(firstCorner.x, i0) || !NearestCorner(firstCorner.y, j0) ||
        !NearestCorner(secondCorner.x, i1) || !NearestCorner(secondCorner.y, j1))
        return;
    // Counts corners, not cells: indices 3 to 5 give 3 corners, and 0 to 30 give 31, cut to 18. A
    // second corner below the first gives less than 2 and leaves the decal empty.
    const std::int32_t columns = std::min(i1 - i0 + 1, kMaxCorners);
    const std::int32_t rows = std::min(j1 - j0 + 1, kMaxCorners);
    if (columns < 2 || rows < 2)
        return;

    mExtentMin = Vector3(kTerrainCellSize * static_cast<float>(i0),
                         kTerrainCellSize * static_cast<float>(j0), 0.0f);
    // Measured from the limited counts, so the extent matches the mesh even when the second corner
    // lies further out.
    mExtentMax = mExtentMin + Vector3(kTerrainCellSize * static_cast<float>(columns - 1),
                                      kTerrainCellSize * static_cast<float>(rows - 1), 0.0f);

    TerrainHeightQuery& terrain = GetTerrainHeightQuery();
    Vector3 grid[kMaxCorners * kMaxCorners]{};
    terrain.SampleHeightGrid(mExtentMin, columns, rows, grid);
    const float floor = terrain.GetFloorLevel() + kFloorMargin;
    // With a floor level of 0 the floor here is 1: a height of 5 becomes 6, while 0.5 is brought
    // up to 1, so the decal lies flat over low ground.
    for (int i = 0; i < columns * rows; ++i)
        grid[i].z = grid[i].z >= floor ? grid[i].z + kLift : floor;

    mColumns = columns;
    mRows = rows;
    // With 3 columns and 4 rows there are 6 vertices in each of 3 strips, 18 in all.
    mVerticesPerStrip = 2 * columns;
    mStripCount = rows - 1;
    mVertices = new Direct3DLitVertex[mVerticesPerStrip * mStripCount];
    // The check for at least two corners each way keeps both divisors above zero.
    const float uStep = 1.0f / static_cast<float>(columns - 1);
    const float vStep = 1.0f / static_cast<float>(rows - 1);
    Direct3DLitVertex* vertex = mVertices;
    for (int r = 0; r < mStripCount; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Alternates between this row and the next, the zigzag order a triangle strip needs.
            // Inner rows are therefore stored twice, once for each strip they border.
            for (int side = 0; side < 2; ++side, ++vertex) {
                const Vector3& corner = grid[(r + side) * columns + c];
                vertex->SetPosition(corner.x, corner.y, corner.z);
                vertex->SetTexCoords(static_cast<float>(c) * uStep,
                                     static_cast<float>(r + side) * vStep);
                vertex->SetColor(Color::White);
            }
        }
    }

    const auto quadrant = [&](float coordinate) {
        return static_cast<std::uint16_t>(terrain.WorldToQuadrant(coordinate));
    };
    mMinQuadrantColumn = quadrant(mExtentMin.x);
    mMinQuadrantRow = quadrant(mExtentMin.y);
    mMaxQuadrantColumn = quadrant(mExtentMax.x);
    mMaxQuadrantRow = quadrant(mExtentMax.y);
    mQuadrantsPending = true;
}

void TerrainDecal::Draw() {
    if (!mVertices || !mMaterial || !gRenderer.mDevice)
        return;
    gRenderer.SetMaterial(mMaterial);
    for (int strip = 0; strip < mStripCount; ++strip)
        gRenderer.mDevice->DrawPrimitive(platform::D3DPT_TRIANGLESTRIP, platform::D3DVT_LVERTEX,
                                         mVertices + strip * mVerticesPerStrip,
                                         static_cast<std::uint32_t>(mVerticesPerStrip), 0);
}

void TerrainDecal::UpdateQuadrants() {
    TerrainHeightQuery& terrain = GetTerrainHeightQuery();
    const auto force = [&](int column, int row) {
        terrain.ForceHighDetailInQuadrant(column, row, mExtentMin, mExtentMax);
    };
    force(mMinQuadrantColumn, mMinQuadrantRow);
    // The comparisons keep a quadrant from being told twice: a decal inside one quadrant makes one
    // call, one across a single border two, and one over a crossing four.
    if (mMaxQuadrantColumn != mMinQuadrantColumn)
        force(mMaxQuadrantColumn, mMinQuadrantRow);
    if (mMaxQuadrantRow != mMinQuadrantRow) {
        force(mMinQuadrantColumn, mMaxQuadrantRow);
        if (mMaxQuadrantColumn != mMinQuadrantColumn)
            force(mMaxQuadrantColumn, mMaxQuadrantRow);
    }
    mQuadrantsPending = false;
}

void TerrainDecal::CheckQuadrants() {
    const TerrainHeightQuery& terrain = GetTerrainHeightQuery();
    // A negative slot means that the quadrant is not cached. Repeated lookups of the same quadrant
    // change nothing, so no comparisons are needed here.
    mQuadrantsPending = terrain.GetQuadrantSlot(mMinQuadrantColumn, mMinQuadrantRow) < 0 ||
                        terrain.GetQuadrantSlot(mMaxQuadrantColumn, mMinQuadrantRow) < 0 ||
                        terrain.GetQuadrantSlot(mMinQuadrantColumn, mMaxQuadrantRow) < 0 ||
                        terrain.GetQuadrantSlot(mMaxQuadrantColumn, mMaxQuadrantRow) < 0;
}
