#pragma once
// Game objects lie scattered in memory: a pass over many of them asks for the next ones ahead of
// use, so that it does not wait on each in turn.

#include <cstddef>
#include <cstdint>

// Asks for an object's first two cache lines (its id, position and collision filing). A null
// object is harmless: a fetch never faults.
inline void FetchObjectHead(const void* object) {
    const auto at = reinterpret_cast<std::uintptr_t>(object);
    __builtin_prefetch(reinterpret_cast<const void*>(at));
    __builtin_prefetch(reinterpret_cast<const void*>(at + 64));
}

// Asks for every line of an object of `size` bytes.
inline void FetchObjectBody(const void* object, std::size_t size) {
    const auto at = reinterpret_cast<std::uintptr_t>(object);
    for (std::uintptr_t line = at & ~std::uintptr_t(63); line < at + size; line += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(line));
}
