#include "world/CollisionPool.h"

CollisionPool& CollisionPool::Get() {
    // Never freed, so detectors that go at the program's exit still find it.
    static CollisionPool* const pool = new CollisionPool;
    return *pool;
}

CollisionPool::CollisionPool() {
    mEntries.reserve(kInitialEntries);
    Grow();
}

// Doubles the pool (to the initial size the first time) and threads the new entries, in index
// order, onto the free list.
void CollisionPool::Grow() {
    const uint32_t oldSize = uint32_t(mEntries.size());
    const uint32_t newSize = oldSize == 0 ? kInitialEntries : oldSize * 2;
    mEntries.resize(newSize);
    for (uint32_t i = oldSize; i < newSize; ++i)
        mEntries[i].next = i + 1 < newSize ? i + 1 : mFirstFree;
    mFirstFree = oldSize;
}

void CollisionPool::Push(uint32_t& head, GameThing* object) {
    if (mFirstFree == kEnd)
        Grow();
    const uint32_t index = mFirstFree;
    Entry& entry = mEntries[index];
    mFirstFree = entry.next;
    entry.object = object;
    entry.next = head;
    head = index;
    if (++mInUse > mHighWaterMark)
        mHighWaterMark = mInUse;
}

void CollisionPool::Release(uint32_t& head) {
    while (head != kEnd) {
        Entry& entry = mEntries[head];
        const uint32_t next = entry.next;
        entry.object = nullptr;
        entry.next = mFirstFree;
        mFirstFree = head;
        head = next;
        --mInUse;
    }
}
