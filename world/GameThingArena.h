#pragma once
// Where the world's objects live: blocks cut from runs of memory the system may back with large
// pages, each block starting on a cache line. Thousands of objects scattered through the general
// heap cost a page-table walk and often a split line at each touch; side by side in a few large
// pages they cost neither. A freed block waits for the next object of its size class.

#include <array>
#include <cstddef>
#include <mutex>
#include <vector>

class GameThingArena {
public:
    // Blocks larger than this come from the general heap.
    static constexpr std::size_t kLargestBlock = 16384;
    static constexpr std::size_t kBlockAlignment = 64;

    GameThingArena() = default;
    GameThingArena(const GameThingArena&) = delete;
    GameThingArena& operator=(const GameThingArena&) = delete;
    // Gives the runs back: every block goes with them.
    ~GameThingArena();

    // A block of at least `size` bytes, aligned to kBlockAlignment; never null (throws
    // std::bad_alloc when memory runs out). Safe from any thread.
    void* Allocate(std::size_t size);
    // Takes back a block from Allocate with the same size; null is ignored.
    void Release(void* block, std::size_t size) noexcept;

    // The arena of every world object. Under the address checker it hands each object to the
    // general heap, so that the checker sees every use of a freed object.
    static void* AllocateObject(std::size_t size);
    static void ReleaseObject(void* block, std::size_t size) noexcept;

private:
    static constexpr std::size_t kClassCount = kLargestBlock / kBlockAlignment;
    struct FreeBlock {
        FreeBlock* next;
    };
    void StartRun();

    std::mutex mLock;
    std::array<FreeBlock*, kClassCount> mFree{};
    std::vector<void*> mRuns;
    std::byte* mCursor = nullptr; // the unused rest of the newest run
    std::byte* mEnd = nullptr;
};
