/*
 * Serves blocks by size class: a freed block of the class first, else the next piece of the newest
 * run. A freed block holds the link to the next one in its own first bytes, so the free lists need
 * no memory of their own. One lock guards the lists and the cursor, and runs go back only with the
 * arena.
 */
#include "world/GameThingArena.h"

#include "platform/PhysicalMemory.h"

#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kRunBytes = std::size_t(2) << 20; // one large page

// Sizes 1 to 64 give class 0, 65 gives class 1 and 16384 gives class 255, the last. Zero is caught
// first because size - 1 would wrap round.
std::size_t ClassOf(std::size_t size) {
    return size == 0 ? 0 : (size - 1) / GameThingArena::kBlockAlignment;
}

} // namespace

GameThingArena::~GameThingArena() {
    for (void* run : mRuns)
        std::free(run);
}

void GameThingArena::StartRun() {
    mRuns.reserve(mRuns.size() + 1); // a failure here leaves nothing unowned
    void* run = std::aligned_alloc(kRunBytes, kRunBytes);
    if (!run)
        throw std::bad_alloc();
    mRuns.push_back(run);
    // Only a hint: without large pages the blocks still lie side by side.
    platform::AdviseLargePages(run, kRunBytes);
    mCursor = static_cast<std::byte*>(run);
    mEnd = mCursor + kRunBytes;
}

void* GameThingArena::Allocate(std::size_t size) {
    // Release picks heap or free list by the size alone, so it must be given the size asked for
    // here.
    if (size > kLargestBlock)
        return ::operator new(size, std::align_val_t(kBlockAlignment));
    const std::size_t sizeClass = ClassOf(size);
    const std::size_t bytes = (sizeClass + 1) * kBlockAlignment;
    const std::lock_guard<std::mutex> hold(mLock);
    if (FreeBlock* block = mFree[sizeClass]) {
        mFree[sizeClass] = block->next;
        return block;
    }
    // Both pointers start null, so the first call lands here too. What is left of the old run is
    // not cut up any more.
    if (std::size_t(mEnd - mCursor) < bytes)
        StartRun();
    void* block = mCursor;
    mCursor += bytes;
    return block;
}

void GameThingArena::Release(void* block, std::size_t size) noexcept {
    if (!block)
        return;
    if (size > kLargestBlock) {
        ::operator delete(block, std::align_val_t(kBlockAlignment));
        return;
    }
    const std::size_t sizeClass = ClassOf(size);
    const std::lock_guard<std::mutex> hold(mLock);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = mFree[sizeClass];
    mFree[sizeClass] = freed;
}

#if defined(__SANITIZE_ADDRESS__)

void* GameThingArena::AllocateObject(std::size_t size) {
    return ::operator new(size);
}

void GameThingArena::ReleaseObject(void* block, std::size_t) noexcept {
    ::operator delete(block);
}

#else

namespace {

GameThingArena& ObjectArena() {
    // Never destroyed: objects may still be freed while other statics go.
    static GameThingArena* arena = new GameThingArena;
    return *arena;
}

} // namespace

void* GameThingArena::AllocateObject(std::size_t size) {
    return ObjectArena().Allocate(size);
}

void GameThingArena::ReleaseObject(void* block, std::size_t size) noexcept {
    ObjectArena().Release(block, size);
}

#endif
