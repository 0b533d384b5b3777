#pragma once
// The drawn piece of ground a height was last found on, kept by the one who asks: a later point
// well inside the same cell of the same mesh is on that piece too, for as long as the drawn
// levels and the meshes stand, and needs no search for it.

#include "terrain/DrawnLeaf.h"

#include <cstdint>

struct KeptLeaf {
    std::uint32_t leaves = 0;     // the remembered leaves it was found in; 0: nothing kept
    bool beyondTheMeshes = false; // the last point lay off the loaded block
    std::uint64_t generation = 0;
    int slot = 0, cell = 0;
    DrawnLeaf leaf;
};
