#pragma once
// Every object of the world by id, in 8191 chained buckets, and the list of all objects, newest
// first. The chains are linked through the objects, so an object leaves its bucket exactly,
// whatever other object shares its id.

#include "world/ObjectList.h"

#include <array>
#include <cstdint>

class ObjectIdHash {
public:
    static constexpr int32_t kBucketCount = 8191;

    ObjectIdHash() { mBuckets.fill(nullptr); }
    ObjectIdHash(const ObjectIdHash&) = delete;
    ObjectIdHash& operator=(const ObjectIdHash&) = delete;

    // |id| mod 8191, with INT_MIN inside the range too.
    static int32_t GetBucket(int32_t id);

    // Files the object under its id and puts it at the front of the list of all objects.
    // Refused (false) for null or an object already here.
    bool Insert(GameThing* object);
    // The first object filed under the id; null for id 0.
    GameThing* Find(int32_t id) const;
    // Takes the object out of its bucket and the list; false when it is not here.
    bool Remove(GameThing* object);
    // Forgets every object without touching them (they belong to the caller).
    void Clear();

    const ObjectList& GetAll() const { return mAll; }
    int32_t GetCount() const { return mAll.GetCount(); }

private:
    std::array<GameThing*, kBucketCount> mBuckets;
    ObjectList mAll{ObjectListKind::All};
};
