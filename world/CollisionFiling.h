#pragma once
// Where the collision detector keeps an object: its cell of the detector's grid and its place in
// that cell's list, its strips and its place in the order of the last rebuild. Only the detector
// writes it; the object tells the detector when it moves, when its collidability may have changed
// and when it goes.

#include <cstdint>

class CollisionDetector;
class GameThing;

struct CollisionFiling {
    // What a search for partners reads first.
    int32_t order = 0; // rank in the list of all objects at the rebuild; chains run highest first
    int32_t bottomStrip = 0;
    int32_t topStrip = -1;
    int32_t cell = -1;                  // in the grid's cells of its size: its copy's, always
    CollisionDetector* owner = nullptr; // null while not filed
    int32_t place = 0;                  // in the cell's list
    int32_t index = 0;                  // place in the detector's list of filed objects
    uint32_t pass = 0;                  // the refiling that filed it last
    // The detector of the object's world, told of its moves and changes whether filed or not,
    // and the object's place in that detector's list of objects to look at again (-1: not listed).
    CollisionDetector* tracker = nullptr;
    int32_t recheck = -1;
    bool wide = false; // reaches farther than the grid's search margin: tried by every collider
    bool big = false;  // reaches farther than the small objects' margin: in the grid's big cells
};
