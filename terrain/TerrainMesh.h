#pragma once
// The quadtree over one cached quadrant: level 0 is the whole quadrant, level 6 one 16-unit
// cell. Children and the links between neighbours inside the quadrant are fixed when the mesh
// is made; Build refills the nodes from a quadrant record whenever the slot is reloaded.

#include "common/math/Vector3.h"
#include "terrain/TerrainFormat.h"

#include <cstdint>
#include <memory>

class Atlas;

struct TerrainNode {
    std::uint16_t mNormalA = 0; // triangle corner 0, 2, 3 (high y)
    std::uint16_t mNormalB = 0; // triangle corner 0, 1, 2 (low y)
    float mError = 0.0f;
    // Grid column and row of corner 0 (low x, low y), 1 (high x, low y), 2 (high x, high y),
    // 3 (low x, high y).
    std::uint8_t mCorners[4][2] = {};
    // Across edge 0-1 (low y), 1-2 (high x), 2-3 (high y), 3-0 (low x).
    TerrainNode* mNeighbours[4] = {};
    TerrainNode* mChildren = nullptr; // four, null at level 6
    std::int16_t mStamp = 0;
    std::uint8_t mDrawLevel = 0;
    std::uint8_t mUniform = 0;
    std::uint8_t mSubmerged = 0;
    std::uint8_t mProjection = 0; // 0 x-y, 1 x-z, 2 z-y
    std::uint8_t mLevel = 0;
    std::int32_t mTextureCode = 0;

    // Child k covers corner k of its node: its corner 0 lies these halves of a side from the
    // node's corner 0.
    static constexpr int kChildOffset[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

    std::uint8_t IsUniform() const { return mUniform; }
    std::uint8_t IsSubmerged() const { return mSubmerged; }
    std::uint8_t GetClass() const { return mProjection; }
    int Side() const { return mCorners[1][0] - mCorners[0][0]; }
    bool TouchesBorder() const {
        return mCorners[0][0] == 0 || mCorners[0][1] == 0 || mCorners[2][0] == 64 ||
               mCorners[2][1] == 64;
    }
};

// One quadrant record seen as grid points.
struct QuadrantGrid {
    const std::uint8_t* record = nullptr;
    float originX = 0.0f, originY = 0.0f;

    explicit QuadrantGrid(const std::uint8_t* r = nullptr);
    float Height(int column, int row) const {
        return float(
                   record[terrain_format::kHeights + std::size_t(row) * 65 + std::size_t(column)]) *
               terrain_format::kHeightStep;
    }
    Vector3 Point(int column, int row) const {
        return Vector3(originX + 16.0f * float(column), originY + 16.0f * float(row),
                       Height(column, row));
    }
    std::uint16_t NormalIndex(int column, int row) const;
    std::uint8_t LightMask(int column, int row) const {
        return record[terrain_format::kLightMasks + std::size_t(row) * 65 + std::size_t(column)];
    }
};

class TerrainMesh {
public:
    TerrainMesh();
    TerrainMesh(const TerrainMesh&) = delete;
    TerrainMesh& operator=(const TerrainMesh&) = delete;

    TerrainNode* GetRoot() { return mNodes.get(); }
    const TerrainNode* GetRoot() const { return mNodes.get(); }
    TerrainNode* GetLevel(int level) { return mLevels[level]; }
    TerrainNode& GetNode(int index) { return mNodes[std::size_t(index)]; }

    // Refills every node from the record: normals, errors, texture codes (from the atlas's
    // texture map), projections, uniform and submerged flags.
    void Build(const std::uint8_t* record, const Atlas* atlas, float waterLevel);
    // Cross-quadrant links of a node and its descendants along the shared edges; a null
    // neighbour clears the link on that side.
    static void LinkNeighbours(TerrainNode* node, TerrainNode* const neighbours[4]);

    const QuadrantGrid& GetGrid() const { return mGrid; }
    bool IsBuilt() const { return mGrid.record != nullptr; }

private:
    void BuildNode(TerrainNode& node, std::int32_t parentCode, const Atlas* atlas,
                   float waterLevel);

    std::unique_ptr<TerrainNode[]> mNodes;
    TerrainNode* mLevels[terrain_format::kLevels] = {};
    QuadrantGrid mGrid;
};

int ChooseTextureProjection(const TerrainNode& node, const Vector3 corners[4]);
