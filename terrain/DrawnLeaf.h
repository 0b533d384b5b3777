#pragma once
// A node of a mesh (its index) and its square in grid steps: what a cell's entry remembers of the
// ground drawn over it, so that a height reads no node.

#include "terrain/TerrainFormat.h"

struct DrawnLeaf {
    int node = 0;
    int column = 0, row = 0, level = 0;
    int Side() const { return terrain_format::kQuadrantCells >> level; }
};
