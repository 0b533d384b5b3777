#include "world/GameThingArena.h"

#include "world/GameThing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {

bool OnALine(const void* block) {
    return reinterpret_cast<std::uintptr_t>(block) % GameThingArena::kBlockAlignment == 0;
}

struct Held {
    std::byte* block;
    std::size_t size;
};

// Blocks of many sizes, each on a cache line, none overlapping another, every byte writable;
// those given back are handed out again to the next blocks of their size class only.
TEST(GameThingArenaTest, BlocksLieOnLinesApartAndFreedOnesServeTheirOwnSizeClass) {
    GameThingArena arena;
    const std::size_t sizes[] = {0,    1,    63,   64,    65,    448,   944,
                                 1032, 1408, 4095, 16383, 16384, 16385, 40000};
    std::vector<Held> held;
    for (int round = 0; round < 300; ++round)
        for (std::size_t size : sizes) {
            auto* block = static_cast<std::byte*>(arena.Allocate(size));
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(OnALine(block)) << size;
            std::memset(block, round & 0xFF, size);
            held.push_back({block, size});
        }
    std::vector<Held> sorted = held;
    std::sort(sorted.begin(), sorted.end(),
              [](const Held& x, const Held& y) { return x.block < y.block; });
    for (size_t i = 1; i < sorted.size(); ++i)
        ASSERT_GE(sorted[i].block, sorted[i - 1].block + sorted[i - 1].size) << i;
    // Every block still holds what was written into it.
    for (size_t i = 0; i < held.size(); ++i) {
        const auto expected = std::byte(int(i / std::size(sizes)) & 0xFF);
        for (std::size_t b = 0; b < held[i].size; b += 61)
            ASSERT_EQ(held[i].block[b], expected) << i;
    }

    // The newest block given back of a class comes out first; a block of another class does not.
    void* first = arena.Allocate(1408);
    void* second = arena.Allocate(1400);
    arena.Release(first, 1408);
    arena.Release(second, 1400);
    void* other = arena.Allocate(448);
    EXPECT_NE(other, first);
    EXPECT_NE(other, second);
    EXPECT_EQ(arena.Allocate(1380), second); // 1380 .. 1408 share a class
    EXPECT_EQ(arena.Allocate(1408), first);
    arena.Release(nullptr, 64); // harmless
    for (const Held& h : held)
        arena.Release(h.block, h.size);
    arena.Release(other, 448);
}

// The world's objects come from the arena (or, under the address checker, the general heap):
// each starts on a cache line, whatever its class, and the form without exceptions works too.
TEST(GameThingArenaTest, ObjectsStartOnACacheLine) {
    std::vector<std::unique_ptr<GameThing>> objects;
    for (int i = 0; i < 100; ++i) {
        objects.emplace_back(new GameThing);
        objects.emplace_back(new (std::nothrow) GameThing);
    }
    for (const auto& object : objects) {
        ASSERT_NE(object, nullptr);
#if !defined(__SANITIZE_ADDRESS__)
        EXPECT_TRUE(OnALine(object.get()));
#endif
    }
}

} // namespace
