#pragma once
// Every object of the world by id, in 8191 chained buckets, and the list of all objects, newest
// first. The chains are linked through the objects, so an object leaves its bucket exactly,
// whatever other object shares its id. Each bucket also names its second object: with more
// objects than buckets a look-up often passes a newer object first, and it then asks for both
// objects' ids at once instead of waiting on the first one's link.

#include "world/FetchObject.h"
#include "world/GameThing.h"
#include "world/ObjectList.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class ObjectIdHash {
public:
    static constexpr int32_t kBucketCount = 8191;

    ObjectIdHash() = default;
    ObjectIdHash(const ObjectIdHash&) = delete;
    ObjectIdHash& operator=(const ObjectIdHash&) = delete;

    // |id| mod 8191, with INT_MIN inside the range too.
    static int32_t GetBucket(int32_t id) {
        // The magnitude in unsigned arithmetic: |INT_MIN| does not fit an int.
        const uint32_t magnitude = id < 0 ? 0u - uint32_t(id) : uint32_t(id);
        // The quotient is the high half of the product with 2^64 / 8191 rounded up, exact for
        // every 32-bit magnitude. The compiler's own division by 8191 takes twice the steps, and
        // every look-up waits on them before it can read its bucket.
        constexpr uint64_t kReciprocal = UINT64_MAX / uint64_t(kBucketCount) + 1;
        const auto quotient = uint32_t((unsigned __int128)magnitude * kReciprocal >> 64);
        return int32_t(magnitude - quotient * uint32_t(kBucketCount));
    }

    // Files the object under its id and puts it at the front of the list of all objects.
    // Refused (false) for null or an object already here.
    bool Insert(GameThing* object);
    // The first object filed under the id; null for id 0.
    GameThing* Find(int32_t id) const;
    // For a look-up of the id to come: asks for its bucket, and once that has come, for the
    // first line (the id) of each object the look-up compares; this reads the bucket. Each
    // look-up can otherwise wait on both in turn. The first step hands the bucket to the
    // second, which need not work it out again.
    struct BucketAhead {
        int32_t bucket;
    };
    [[gnu::always_inline]] BucketAhead FetchBucket(int32_t id) const {
        return FetchBucketAt({GetBucket(id)});
    }
    // The same first step for a bucket already worked out (see KeptBucket), or for the one an
    // object was filed in (its own id's, unless its id has changed since).
    [[gnu::always_inline]] BucketAhead FetchBucketAt(BucketAhead ahead) const {
        __builtin_prefetch(&mBuckets[uint32_t(ahead.bucket)]);
        return ahead;
    }
    static BucketAhead FiledBucket(const GameThing& object) { return {object.mHashBucket}; }
    [[gnu::always_inline]] void FetchBucketObjects(BucketAhead ahead) const {
        const Bucket& bucket = mBuckets[uint32_t(ahead.bucket)];
        __builtin_prefetch(bucket.first); // a fetch of null is harmless
        __builtin_prefetch(bucket.second);
    }
    // The bucket of an id a caller asks ahead for again and again, kept with the id and worked
    // out again only when the id changes: working it out is most of the asking.
    struct KeptBucket {
        int32_t id = 0;
        uint16_t bucket = 0; // of id 0
        [[gnu::always_inline]] BucketAhead For(int32_t newId) {
            if (newId != id) {
                id = newId;
                bucket = uint16_t(GetBucket(newId));
            }
            return Ahead();
        }
        BucketAhead Ahead() const { return {bucket}; }
    };
    static_assert(kBucketCount <= 65536);

    // Takes the object out of its bucket and the list; false when it is not here.
    bool Remove(GameThing* object);
    // Forgets every object without touching them (they belong to the caller).
    void Clear();

    const ObjectList& GetAll() const { return mAll; }
    int32_t GetCount() const { return mAll.GetCount(); }

    // Calls `visit` on every object in the order of the list of all objects, newest first.
    // Objects added on the way are not visited, nor those removed before their turn. The walk
    // reads the objects from an array in that order, not through their links, and asks for
    // the next ones from memory while the visit runs: a walk of thousands of objects scattered
    // in memory otherwise waits on each in turn.
    template <typename Visit>
    void ForEachNewestFirst(Visit&& visit) {
        ForEachNewestFirstAhead<0>(visit, [](GameThing&, int) {});
    }
    // As ForEachNewestFirst, and `ahead(object, stage)` for each of the next `kStages` objects
    // before each visit: stage s comes s + 1 visits before the object's own, highest first, so
    // that a stage may read what the one before it asked for.
    template <int kStages, typename Visit, typename Ahead>
    void ForEachNewestFirstAhead(Visit&& visit, Ahead&& ahead);

private:
    struct WalkGuard {
        explicit WalkGuard(int32_t& walks) : walks(walks) { ++walks; }
        ~WalkGuard() { --walks; }
        int32_t& walks;
    };
    // Closes the array's holes; never while a walk is under way.
    void Compact();

    struct Bucket {
        GameThing* first = nullptr;
        GameThing* second = nullptr; // always the first one's link
    };
    std::array<Bucket, kBucketCount> mBuckets;
    ObjectList mAll{ObjectListKind::All};
    // Every object, oldest first (the list backwards); null where one has left.
    std::vector<GameThing*> mOldestFirst;
    std::size_t mHoles = 0;
    int32_t mWalks = 0;
};

template <int kStages, typename Visit, typename Ahead>
void ObjectIdHash::ForEachNewestFirstAhead(Visit&& visit, Ahead&& ahead) {
    static_assert(kStages >= 0 && kStages < 8);
    if (mWalks == 0 && mHoles > mOldestFirst.size() / 4)
        Compact();
    const WalkGuard walking(mWalks);
    constexpr std::size_t kAhead = 8; // far enough for short visits to hide the fetches
    // The stages of the objects from `i` on down, those that there are.
    const auto stagesFrom = [&](std::size_t i, int highest) {
        for (int stage = highest; stage >= 0; --stage)
            if (GameThing* next = mOldestFirst[i - 1 - std::size_t(stage)])
                ahead(*next, stage);
    };
    for (std::size_t i = mOldestFirst.size(); i-- > 0;) {
        if (i >= kAhead)
            FetchObjectHead(mOldestFirst[i - kAhead]);
        // All but the last few objects have every stage's object after them: their stages
        // need no count of those left.
        if (i >= std::size_t(kStages)) [[likely]]
            stagesFrom(i, kStages - 1);
        else
            stagesFrom(i, int(i) - 1);
        if (GameThing* object = mOldestFirst[i])
            visit(object);
    }
}
