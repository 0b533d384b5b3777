#pragma once
// A file cell kept with the heights at its corners: a later point of that cell of the same file
// has its height from them, with no look-up in the file.

#include "terrain/TerrainFormat.h"

#include <cstdint>

struct KeptFileHeight {
    std::uint32_t file = 0;     // the serial of the file read; 0: nothing kept
    float x0 = 0.0f, y0 = 0.0f; // the cell's corner
    float heights[4] = {};      // at (0, 0), (1, 0), (1, 1) and (0, 1) of the cell

    // The same arithmetic as the file's own look-up of a point on the map (see KeptFileNormal).
    bool Holds(std::uint32_t currentFile, float x, float y) const {
        return file != 0 && currentFile == file && x >= x0 && y >= y0 &&
               x < x0 + terrain_format::kCellSize && y < y0 + terrain_format::kCellSize;
    }
};
