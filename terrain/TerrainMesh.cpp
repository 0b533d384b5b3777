/*
 * Lays out a quadrant's quadtree in one flat array, fills it from a binary record and joins it to
 * the quadtrees beside it. The constructor places the nodes recursively, then finds neighbours
 * through temporary row-by-row grids. Build walks down from the root: texture codes pass to the
 * smallest cells, and the uniform and submerged flags come back up. It leaves links alone, so
 * LinkNeighbours has to run when the quadrants around a mesh change, or border nodes would keep
 * their former links.
 */
#include "terrain/TerrainMesh.h"

#include "terrain/Atlas.h"
#include "terrain/TerrainGeometry.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace terrain_format;

namespace {

// Nodes lie level by level, the children of node i at 4i to 4i + 3 of the next level. From the
// root, k = 2 gives index 2, column 1, row 1: side 32, corners (32, 32) to (64, 64).
void PlaceNode(TerrainNode* nodes, int level, int index, int column, int row,
               std::vector<std::vector<TerrainNode*>>& grids) {
    TerrainNode& node = nodes[kLevelStart[level] + index];
    const int side = 64 >> level;
    node.mLevel = std::uint8_t(level);
    const int x0 = column * side, y0 = row * side;
    const int corners[4][2] = {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
    for (int k = 0; k < 4; ++k) {
        node.mCorners[k][0] = std::uint8_t(corners[k][0]);
        node.mCorners[k][1] = std::uint8_t(corners[k][1]);
    }
    // Array order follows the quadtree, not rows, so the neighbour search needs each node by
    // column and row.
    grids[size_t(level)][size_t(row * (1 << level) + column)] = &node;
    if (level + 1 >= kLevels)
        return;
    node.mChildren = &nodes[kLevelStart[level + 1] + 4 * index];
    for (int k = 0; k < 4; ++k)
        PlaceNode(nodes, level + 1, 4 * index + k, column * 2 + TerrainNode::kChildOffset[k][0],
                  row * 2 + TerrainNode::kChildOffset[k][1], grids);
}

// Copied bytewise, as a record offset need not be aligned for a float; the bytes are taken in the
// machine's own order.
float ReadF32(const std::uint8_t* at) {
    float value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

std::uint16_t ReadU16(const std::uint8_t* at) {
    std::uint16_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

QuadrantGrid::QuadrantGrid(const std::uint8_t* r) : record(r) {
    if (record) {
        originX = ReadF32(record + kOriginX);
        originY = ReadF32(record + kOriginY);
    }
}

std::uint16_t QuadrantGrid::NormalIndex(int column, int row) const {
    // Rows hold 65 two-byte entries: column 2 of row 1 lies (65 + 2) * 2 = 134 bytes in.
    return ReadU16(record + kNormals + (std::size_t(row) * 65 + std::size_t(column)) * 2);
}

TerrainMesh::TerrainMesh() : mNodes(new TerrainNode[kNodeCount]) {
    for (int k = 0; k < kLevels; ++k)
        mLevels[k] = &mNodes[std::size_t(kLevelStart[k])];
    std::vector<std::vector<TerrainNode*>> grids(kLevels);
    for (int k = 0; k < kLevels; ++k)
        grids[size_t(k)].assign(size_t(1) << (2 * k), nullptr);
    PlaceNode(mNodes.get(), 0, 0, 0, 0, grids);
    for (int k = 0; k < kLevels; ++k) {
        const int n = 1 << k;
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                TerrainNode* node = grids[size_t(k)][size_t(r * n + c)];
                const auto at = [&](int cc, int rr) -> TerrainNode* {
                    return cc < 0 || rr < 0 || cc >= n || rr >= n
                               ? nullptr
                               : grids[size_t(k)][size_t(rr * n + cc)];
                };
                node->mNeighbours[0] = at(c, r - 1);
                node->mNeighbours[1] = at(c + 1, r);
                node->mNeighbours[2] = at(c, r + 1);
                node->mNeighbours[3] = at(c - 1, r);
            }
    }
}

void TerrainMesh::Build(const std::uint8_t* record, const Atlas* atlas, float waterLevel) {
    mGrid = QuadrantGrid(record);
    // The nodes keep their former contents here, so IsBuilt has to be asked before they are used.
    if (!record)
        return;
    BuildNode(*GetRoot(), 0, atlas, waterLevel);
}

void TerrainMesh::BuildNode(TerrainNode& node, std::int32_t parentCode, const Atlas* atlas,
                            float waterLevel) {
    // A node's place in the array is also its entry's place in the record.
    const std::size_t index = std::size_t(&node - mNodes.get());
    const std::uint8_t* entry = mGrid.record + kNodes + index * kNodeBytes;
    node.mNormalA = ReadU16(entry);
    node.mNormalB = ReadU16(entry + 2);
    node.mError = ReadF32(entry + 4);
    // Zero matches no frame's stamp, so a height or normal query goes past a refilled node to its
    // children.
    node.mStamp = 0;
    node.mDrawLevel = 0;
    Vector3 corners[4];
    for (int k = 0; k < 4; ++k)
        corners[k] = mGrid.Point(node.mCorners[k][0], node.mCorners[k][1]);
    if (node.mChildren) {
        int ids[4];
        for (int k = 0; k < 4; ++k) // a texture-map byte of 0 counts as the base set
            ids[k] = atlas ? std::max(0, atlas->GetTextureIndex(corners[k])) : 0;
        node.mTextureCode = PackCornerBytes(ids[0], ids[1], ids[2], ids[3]);
    } else {
        // Taking the parent's code makes every level 5 node uniform.
        node.mTextureCode = parentCode;
    }
    // Reads the texture code, so it has to follow the step above.
    node.mProjection = std::uint8_t(ChooseTextureProjection(node, corners));
    if (!node.mChildren) {
        node.mUniform = 1;
        node.mSubmerged = corners[0].z < waterLevel && corners[1].z < waterLevel &&
                          corners[2].z < waterLevel && corners[3].z < waterLevel;
        return;
    }
    bool uniform = true, submerged = true;
    for (int k = 0; k < 4; ++k) {
        TerrainNode& child = node.mChildren[k];
        // Called before the flags are tested, so that every child is refilled even once both are
        // false.
        BuildNode(child, node.mTextureCode, atlas, waterLevel);
        uniform = uniform && child.mUniform && child.mTextureCode == node.mTextureCode;
        submerged = submerged && child.mSubmerged;
    }
    node.mUniform = uniform;
    node.mSubmerged = submerged;
}

// Writes only this node's end of each link; the neighbour needs its own call.
void TerrainMesh::LinkNeighbours(TerrainNode* node, TerrainNode* const neighbours[4]) {
    for (int j = 0; j < 4; ++j)
        node->mNeighbours[j] = neighbours[j];
    if (!node->mChildren)
        return;
    const auto child = [&](int j, int k) -> TerrainNode* {
        return neighbours[j] && neighbours[j]->mChildren ? &neighbours[j]->mChildren[k] : nullptr;
    };
    TerrainNode* c = node->mChildren;
    // Only the outer sides of each border child are relinked; its inner links stay. A child off
    // the quadrant's border has only links inside the quadrant, fixed when the mesh was made:
    // relinking it would write the same links again, so it and its subtree are left alone.
    const auto relink = [](TerrainNode* target, int sideA, TerrainNode* a, int sideB,
                           TerrainNode* b) {
        if (!target->TouchesBorder())
            return;
        TerrainNode* links[4] = {target->mNeighbours[0], target->mNeighbours[1],
                                 target->mNeighbours[2], target->mNeighbours[3]};
        links[sideA] = a;
        links[sideB] = b;
        LinkNeighbours(target, links);
    };
    // Each child meets its mirror image across the shared edge: child 0 has the low-y neighbour's
    // child 3 and the low-x neighbour's child 1.
    relink(&c[0], 0, child(0, 3), 3, child(3, 1));
    relink(&c[1], 0, child(0, 2), 1, child(1, 0));
    relink(&c[2], 1, child(1, 3), 2, child(2, 1));
    relink(&c[3], 2, child(2, 0), 3, child(3, 2));
}

int ChooseTextureProjection(const TerrainNode& node, const Vector3 corners[4]) {
    if (TransitionCase(node.mTextureCode).transition > 0)
        return 0;
    const float s = corners[3].y - corners[0].y;
    const auto e = [&](int a, int b) {
        return (std::fabs(corners[a].z - corners[b].z) - s) * 0.5f;
    };
    // Starting from s, an edge wins only when its height difference exceeds 3s: with s = 16, a
    // difference of 50 gives (50 - 16) / 2 = 17 and wins, while 48 gives 16 and does not. On a tie
    // the earlier edge stays.
    float best = s;
    int result = 0;
    const int edges[4][3] = {{3, 0, 1}, {0, 1, 2}, {1, 2, 1}, {2, 3, 2}};
    for (const auto& edge : edges) {
        const float value = e(edge[0], edge[1]);
        if (value > best) {
            best = value;
            result = edge[2];
        }
    }
    return result;
}
