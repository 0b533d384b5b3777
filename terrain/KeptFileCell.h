#pragma once
// A cell of the file kept with its corners' heights: a later point on the map inside that cell
// of the same file has its height from them, and the look-up needs no read of the file.

#include "terrain/TerrainFormat.h"

#include <cstdint>

// The same arithmetic as the file's own look-up of a point on the map: the cell is where the
// point's coordinates truncate to, its corner at (x0, y0).
inline bool IsInFileCell(float x0, float y0, float x, float y) {
    return x >= x0 && y >= y0 && x < x0 + terrain_format::kCellSize &&
           y < y0 + terrain_format::kCellSize;
}

struct KeptFileCell {
    std::uint32_t file = 0;     // the serial of the file read; 0: nothing kept
    float x0 = 0.0f, y0 = 0.0f; // the cell's corner
    // Corners (x0, y0), (x0 + side, y0), (x0 + side, y0 + side), (x0, y0 + side).
    float heights[4] = {};

    bool Holds(std::uint32_t currentFile, float x, float y) const {
        return file != 0 && currentFile == file && IsInFileCell(x0, y0, x, y);
    }
};
