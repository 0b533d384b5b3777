#pragma once
// The drawn piece of ground a height was last found on, kept by the one who asks: a later point
// well inside the same cell of the same mesh is on that piece too, for as long as the drawn
// levels and the meshes stand, and needs no search for it; one well inside another cell of
// that mesh needs no search through the meshes before it.

#include "terrain/DrawnLeaf.h"
#include "terrain/KeptFileHeight.h"

#include <cstdint>

// A leaf's square in world units and the heights at its corners, in a node's corner order.
struct LeafSquare {
    float x0 = 0.0f, y0 = 0.0f, side = 0.0f;
    float heights[4] = {};
};

// Points well inside a cell and on its leaf's square, in world units: a point in the box needs
// neither placing in the mesh's cells nor testing against the square. Empty until worked out.
struct InsideBox {
    float left = 1.0f, right = 0.0f, bottom = 1.0f, top = 0.0f;

    bool Holds(float x, float y) const {
        return x >= left && x <= right && y >= bottom && y <= top;
    }
};

struct KeptLeaf {
    std::uint32_t leaves = 0;     // the remembered leaves it was found in; 0: nothing kept
    bool beyondTheMeshes = false; // the last point lay off the loaded block
    std::uint64_t generation = 0;
    int slot = 0, cell = 0;
    DrawnLeaf leaf;
    LeafSquare square;   // the leaf's, read from the grid once
    InsideBox inside;    // of the cell and the square
    KeptFileHeight file; // off the loaded block
};
