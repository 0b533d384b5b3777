/*
 * Files each object in three places at once: the list of all objects, an array in insertion order,
 * and a chain for its id. Insert and Remove keep these in step through the slot and bucket numbers
 * stored in the object. An object whose id changes stays in its old chain until it is removed and
 * inserted again.
 */
#include "world/ObjectIdHash.h"

#include "world/GameThing.h"

bool ObjectIdHash::Insert(GameThing* object) {
    if (!object || !mAll.Prepend(object))
        return false;
    object->mOldestFirstSlot = mOldestFirst.size();
    mOldestFirst.push_back(object);
    object->mHashBucket = GetBucket(object->s.mId);
    Bucket& bucket = mBuckets[size_t(object->mHashBucket)];
    object->mHashNext = bucket.first;
    bucket.second = bucket.first;
    bucket.first = object;
    return true;
}

// Ids 5, -5 and 8196 share bucket 5, so the id itself is compared; among equal ids the newest
// filed wins.
GameThing* ObjectIdHash::Find(int32_t id) const {
    if (id == 0)
        return nullptr;
    const Bucket& bucket = mBuckets[uint32_t(GetBucket(id))];
    GameThing* const first = bucket.first;
    GameThing* const second = bucket.second;
    if (second)
        __builtin_prefetch(&second->s.mId);
    if (!first || first->s.mId == id)
        return first;
    for (GameThing* object = second; object; object = object->mHashNext) {
        if (object->s.mId == id)
            return object;
    }
    return nullptr;
}

bool ObjectIdHash::Remove(GameThing* object) {
    if (!mAll.Remove(object))
        return false;
    // The slot is emptied, not erased, so other objects' slots and a walk under way stay valid.
    mOldestFirst[object->mOldestFirstSlot] = nullptr;
    ++mHoles;
    // The bucket it was filed in: its id may have changed since (messages 2, 76 and 87).
    Bucket& bucket = mBuckets[size_t(object->mHashBucket)];
    for (GameThing** link = &bucket.first; *link; link = &(*link)->mHashNext) {
        if (*link == object) {
            *link = object->mHashNext;
            break;
        }
    }
    bucket.second = bucket.first ? bucket.first->mHashNext : nullptr;
    object->mHashNext = nullptr;
    object->mHashBucket = 0;
    return true;
}

void ObjectIdHash::Clear() {
    while (GameThing* object = mAll.GetHead())
        Remove(object);
}

void ObjectIdHash::Compact() {
    std::size_t kept = 0;
    for (GameThing* object : mOldestFirst) {
        if (object) {
            object->mOldestFirstSlot = kept;
            // Writing in place is safe for the loop because `kept` never passes the slot being
            // read.
            mOldestFirst[kept++] = object;
        }
    }
    mOldestFirst.resize(kept);
    mHoles = 0;
}
