#pragma once
// The node that answers for the points of each cell of the nine meshes, for the levels drawn
// now: the descent from a mesh's root is made once a cell instead of once a question. Forgotten
// as a whole whenever the drawn levels or the meshes change; a slot's cells are cleared when
// that slot is next asked.

#include "terrain/Atlas.h"
#include "terrain/DrawnLeaf.h"
#include "terrain/TerrainFormat.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

class DrawnLeaves {
public:
    static constexpr int kCells = terrain_format::kQuadrantCells * terrain_format::kQuadrantCells;

    using Leaf = DrawnLeaf;

    DrawnLeaves() : mEntries(std::size_t(Atlas::kSlots) * kCells, kUnknown) {}

    void Forget() { ++mGeneration; }
    // What a kept leaf names: these leaves (no two share a serial) as they stand now.
    std::uint32_t GetSerial() const { return mSerial; }
    std::uint64_t GetGeneration() const { return mGeneration; }
    bool Find(int slot, int cell, Leaf& leaf) {
        if (mSlotGeneration[slot] != mGeneration) {
            std::fill_n(mEntries.begin() + std::ptrdiff_t(slot) * kCells, kCells, kUnknown);
            mSlotGeneration[slot] = mGeneration;
        }
        const std::uint32_t entry = mEntries[std::size_t(slot) * kCells + std::size_t(cell)];
        if (entry == kUnknown)
            return false;
        leaf.node = int(entry & 0x1fff);
        leaf.column = int(entry >> 13 & 0x3f);
        leaf.row = int(entry >> 19 & 0x3f);
        leaf.level = int(entry >> 25 & 0x7);
        return true;
    }
    void Keep(int slot, int cell, const Leaf& leaf) {
        mEntries[std::size_t(slot) * kCells + std::size_t(cell)] =
            std::uint32_t(leaf.node) | std::uint32_t(leaf.column) << 13 |
            std::uint32_t(leaf.row) << 19 | std::uint32_t(leaf.level) << 25;
    }

private:
    static constexpr std::uint32_t kUnknown = 0xffffffffu;
    static_assert(terrain_format::kNodeCount <= 0x2000 && terrain_format::kQuadrantCells == 64 &&
                  terrain_format::kLevels <= 8);

    std::vector<std::uint32_t> mEntries;
    std::uint64_t mSlotGeneration[Atlas::kSlots] = {};
    std::uint64_t mGeneration = 1; // never wraps: a stale cell never looks current
    static inline std::atomic<std::uint32_t> sSerials{0};
    std::uint32_t mSerial = ++sSerials;
};
