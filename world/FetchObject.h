#pragma once
// Game objects lie scattered in memory: a pass over many of them asks for the next ones ahead of
// use, so that it does not wait on each in turn.
//
// Every function that only asks for lines, here and wherever one is written, is always inlined.
// Its fetches change nothing the compiler can see: left to itself, GCC may find such a function
// pure and drop a call to it as unused before it is ever inlined (as it did the filing's and the
// contacts' fetches ahead), and the pass waits again without a word.

#include <cstddef>
#include <cstdint>

// Asks for an object's first two cache lines (its id, position and collision filing). A null
// object is harmless: a fetch never faults.
[[gnu::always_inline]] inline void FetchObjectHead(const void* object) {
    const auto at = reinterpret_cast<std::uintptr_t>(object);
    __builtin_prefetch(reinterpret_cast<const void*>(at));
    __builtin_prefetch(reinterpret_cast<const void*>(at + 64));
}

// Asks for every line of an object of `kSize` bytes. The count is known when compiled: the
// fetches are laid out one after another, with no loop to step through. An object that does
// not start on a line reaches one line further, fetched last.
template <std::size_t kSize>
[[gnu::always_inline]] inline void FetchObjectBody(const void* object) {
    const auto at = reinterpret_cast<std::uintptr_t>(object);
    const std::uintptr_t first = at & ~std::uintptr_t(63);
#pragma GCC unroll 64
    for (std::size_t line = 0; line < (kSize + 63) / 64; ++line)
        __builtin_prefetch(reinterpret_cast<const void*>(first + 64 * line));
    __builtin_prefetch(reinterpret_cast<const void*>((at + kSize - 1) & ~std::uintptr_t(63)));
}

// The lines of an object that starts on a line lying wholly within its bytes [begin, end):
// bit n for line n.
constexpr std::uint64_t LinesWithin(std::size_t begin, std::size_t end) {
    std::uint64_t lines = 0;
    for (std::size_t line = (begin + 63) / 64; 64 * (line + 1) <= end; ++line)
        lines |= std::uint64_t(1) << line;
    return lines;
}

// Asks for every line of an object of `kSize` bytes that starts on a line, but those whose bit is
// set in `kSkip` (bit n: line n): lines a pass never reads would only crowd out those it does.
template <std::size_t kSize, std::uint64_t kSkip>
[[gnu::always_inline]] inline void FetchObjectBodyBut(const void* object) {
    static_assert((kSize + 63) / 64 <= 64);
    const auto at = reinterpret_cast<std::uintptr_t>(object);
#pragma GCC unroll 64
    for (std::size_t line = 0; line < (kSize + 63) / 64; ++line)
        if (!(kSkip >> line & 1))
            __builtin_prefetch(reinterpret_cast<const void*>(at + 64 * line));
}
