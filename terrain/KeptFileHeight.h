#pragma once
// A file cell kept with the heights at its corners: a later point of that cell of the same file
// has its height from them, with no look-up in the file.

#include "terrain/KeptFileCell.h"

struct KeptFileHeight : KeptFileCell {
    float heights[4] = {}; // at (0, 0), (1, 0), (1, 1) and (0, 1) of the cell

    bool Holds(std::uint32_t currentFile, float x, float y) const {
        return InCell(currentFile, x, y);
    }
};
