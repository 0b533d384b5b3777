#pragma once
// Game objects lie scattered in memory: a pass over many of them asks for the next ones ahead of
// use, so that it does not wait on each in turn.

#include <cstdint>

// Asks for an object's first two cache lines (its id, position and collision filing). A null
// object is harmless: a fetch never faults.
inline void FetchObjectHead(const void* object) {
    const auto at = reinterpret_cast<std::uintptr_t>(object);
    __builtin_prefetch(reinterpret_cast<const void*>(at));
    __builtin_prefetch(reinterpret_cast<const void*>(at + 64));
}
