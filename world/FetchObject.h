#pragma once
// Game objects lie scattered in memory: a pass over many of them asks for the next ones ahead of
// use, so that it does not wait on each in turn.

#include <cstddef>
#include <cstdint>
#include <utility>

// Asks for an object's first two cache lines (its id, position and collision filing). A null
// object is harmless: a fetch never faults.
inline void FetchObjectHead(const void* object) {
    const auto at = reinterpret_cast<std::uintptr_t>(object);
    __builtin_prefetch(reinterpret_cast<const void*>(at));
    __builtin_prefetch(reinterpret_cast<const void*>(at + 64));
}

// Asks for the lines from `first` on, one after another.
template <std::size_t... kLine>
inline void FetchLines(std::uintptr_t first, std::index_sequence<kLine...>) {
    (__builtin_prefetch(reinterpret_cast<const void*>(first + 64 * kLine)), ...);
}

// Asks for every line of an object of kSize bytes. Its size known, the fetches are laid out
// one after another: a loop costs more than the fetches of a tick's object.
template <std::size_t kSize>
inline void FetchObjectBody(const void* object) {
    const auto at = reinterpret_cast<std::uintptr_t>(object);
    const std::uintptr_t first = at & ~std::uintptr_t(63);
    constexpr std::size_t kLines = (kSize + 63) / 64; // the lines of one starting on a line
    FetchLines(first, std::make_index_sequence<kLines>());
    if (first + 64 * kLines < at + kSize) // one starting inside a line runs into one more
        __builtin_prefetch(reinterpret_cast<const void*>(first + 64 * kLines));
}
