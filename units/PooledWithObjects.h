#pragma once
// A base for what the units' controllers keep and touch every tick (the controllers themselves,
// their tasks): made in the world objects' arena, beside the units, rather than scattered
// through the general heap where each first touch of a tick costs a page walk.

#include "world/GameThingArena.h"

#include <cstddef>

struct PooledWithObjects {
    static void* operator new(std::size_t size) { return GameThingArena::AllocateObject(size); }
    // Sized: a class deleted through its base must have a virtual destructor, so that the size
    // is the whole object's.
    static void operator delete(void* block, std::size_t size) noexcept {
        GameThingArena::ReleaseObject(block, size);
    }
};
