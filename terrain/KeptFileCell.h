#pragma once
// A cell of a terrain file kept by the one who asks: the file's serial and the cell's corner,
// worked out as the file's own look-up of a point on the map truncates its coordinates, so that
// a later point is known to lie in that cell without a look-up in the file.

#include "terrain/TerrainFormat.h"

#include <cstdint>

struct KeptFileCell {
    std::uint32_t file = 0;     // the serial of the file read; 0: nothing kept
    float x0 = 0.0f, y0 = 0.0f; // the cell's corner

    // Keeps the cell of a point on the map of the file with that serial.
    void KeepCell(std::uint32_t serial, float x, float y) {
        constexpr float side = terrain_format::kCellSize;
        file = serial;
        x0 = float(int(x * (1.0f / side))) * side;
        y0 = float(int(y * (1.0f / side))) * side;
    }
    bool InCell(std::uint32_t currentFile, float x, float y) const {
        return file != 0 && currentFile == file && x >= x0 && y >= y0 &&
               x < x0 + terrain_format::kCellSize && y < y0 + terrain_format::kCellSize;
    }
};
