#pragma once
// A file normal kept with the triangle it belongs to: a later point inside that triangle of
// that cell of the same file has the same normal, and the test needs no look-up in the file.

#include "common/math/Vector3.h"
#include "terrain/TerrainFormat.h"

#include <cstdint>

struct KeptFileNormal {
    std::uint32_t file = 0;     // the serial of the file read; 0: nothing kept
    bool lowY = false;          // the triangle below the cell's diagonal
    float x0 = 0.0f, y0 = 0.0f; // the cell's corner
    Vector3 normal = Vector3(0.0f, 0.0f, 1.0f);

    // The same arithmetic as the file's own look-up of a point on the map: the cell is where
    // the point's coordinates truncate to, and the triangle follows from its offsets in it.
    bool Holds(std::uint32_t currentFile, float x, float y) const {
        return file != 0 && currentFile == file && x >= x0 && y >= y0 &&
               x < x0 + terrain_format::kCellSize && y < y0 + terrain_format::kCellSize &&
               (x - x0 > y - y0) == lowY;
    }
};
