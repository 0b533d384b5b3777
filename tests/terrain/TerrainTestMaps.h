#pragma once
// Small hand-made terrain files for the terrain tests.

#include "terrain/TerrainFileBuilder.h"

#include <cstdint>
#include <cstring>
#include <vector>

// A columns x rows map, every height byte `height`, records at their origins, no water.
inline TerrainFileBuilder MakeFlatMap(int columns = 3, int rows = 3, std::uint8_t height = 10) {
    TerrainFileBuilder builder;
    builder.header = TerrainFileBuilder::MakeHeader(columns, rows);
    builder.records.resize(size_t(columns * rows));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            QuadrantRecord& record = builder.records[size_t(r * columns + c)];
            record.SetOrigin(float(c) * 1024.0f, float(r) * 1024.0f);
            for (int y = 0; y < 65; ++y)
                for (int x = 0; x < 65; ++x)
                    record.SetHeightByte(x, y, height);
        }
    }
    return builder;
}

// A region square with one square hole, and a graph of three linked nodes on the hole.
inline void AddSquareObstacles(ObstacleSet& set) {
    Polyline2 region;
    region.SetPoints({{100, 100}, {2900, 100}, {2900, 2900}, {100, 2900}, {100, 100}});
    region.mRegion = true;
    region.mChildren.Append(1);
    std::vector<VisibilityGraphNode> nodes = {{1, 0}, {1, 1}, {1, 2}};
    nodes[0].mLinks.Append({1, 10.0f});
    nodes[1].mLinks.Append({0, 10.0f});
    nodes[1].mLinks.Append({2, 12.5f});
    nodes[2].mLinks.Append({1, 12.5f});
    region.SetGraph(nodes);
    Polyline2 hole;
    hole.SetPoints({{1000, 1000}, {1200, 1000}, {1200, 1200}, {1000, 1200}, {1000, 1000}});
    set.mPolygons.Append(region);
    set.mPolygons.Append(hole);
    set.mRoots.Append(0);
}

inline void PutI32(std::vector<std::uint8_t>& bytes, size_t offset, std::int32_t value) {
    std::memcpy(&bytes[offset], &value, 4);
}
