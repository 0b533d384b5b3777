#pragma once
// A file normal kept with the triangle it belongs to: a later point inside that triangle of
// that cell of the same file has the same normal, and the test needs no look-up in the file.

#include "common/math/Vector3.h"
#include "terrain/KeptFileCell.h"

struct KeptFileNormal : KeptFileCell {
    bool lowY = false; // the triangle below the cell's diagonal
    Vector3 normal = Vector3(0.0f, 0.0f, 1.0f);

    // The triangle follows from the point's offsets in the cell.
    bool Holds(std::uint32_t currentFile, float x, float y) const {
        return InCell(currentFile, x, y) && (x - x0 > y - y0) == lowY;
    }
};
