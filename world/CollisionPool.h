#pragma once
// The one pool of chain entries shared by every collision detector: the strips' chains of
// objects and the hit chains of the area queries. Chains are singly linked by entry index and
// grow at the front. The pool starts with room for 10000 entries and grows when they are all in
// use, so no object or hit is ever left out.

#include <cstdint>
#include <vector>

class GameThing;

class CollisionPool {
public:
    static constexpr uint32_t kEnd = 0xFFFFFFFFu; // no entry: the end of a chain
    static constexpr uint32_t kInitialEntries = 10000;

    struct Entry {
        GameThing* object = nullptr;
        uint32_t next = kEnd;
    };

    static CollisionPool& Get();

    // Puts the object at the front of the chain.
    void Push(uint32_t& head, GameThing* object);
    // Gives every entry of the chain back; the head becomes kEnd.
    void Release(uint32_t& head);

    const Entry& operator[](uint32_t index) const { return mEntries[index]; }
    uint32_t GetInUse() const { return mInUse; }
    uint32_t GetHighWaterMark() const { return mHighWaterMark; }
    void ResetHighWaterMark() { mHighWaterMark = mInUse; }
    uint32_t GetCapacity() const { return uint32_t(mEntries.size()); }

private:
    CollisionPool();
    void Grow();

    std::vector<Entry> mEntries;
    uint32_t mFirstFree = kEnd;
    uint32_t mInUse = 0;
    uint32_t mHighWaterMark = 0;
};

// A chain of query hits; gives its entries back when it goes.
class CollisionHits {
public:
    CollisionHits() = default;
    CollisionHits(const CollisionHits&) = delete;
    CollisionHits& operator=(const CollisionHits&) = delete;
    ~CollisionHits() { Release(); }

    void Release() { CollisionPool::Get().Release(mHead); }
    bool IsEmpty() const { return mHead == CollisionPool::kEnd; }
    uint32_t& Head() { return mHead; }

    // Walks the hits in chain order (the newest first).
    template <typename Visit>
    void ForEach(Visit visit) const {
        const CollisionPool& pool = CollisionPool::Get();
        for (uint32_t i = mHead; i != CollisionPool::kEnd; i = pool[i].next)
            visit(pool[i].object);
    }

private:
    uint32_t mHead = CollisionPool::kEnd;
};
