/*
 * Keeps doubly linked lists whose links sit inside the objects, in the slot for the list's kind.
 * The owner pointer in a link decides membership, so no search is needed. Because neighbours are
 * reached through the objects, an object must leave its lists before it is deleted.
 */
#include "world/ObjectList.h"

#include "world/GameThing.h"

ObjectListLink& ObjectList::Link(GameThing* object) const {
    return object->mListLinks[int(mKind)];
}

const ObjectListLink& ObjectList::Link(const GameThing* object) const {
    return object->mListLinks[int(mKind)];
}

bool ObjectList::Contains(const GameThing* object) const {
    return object && Link(object).mOwner == this;
}

GameThing* ObjectList::GetNext(const GameThing* object) const {
    return Contains(object) ? Link(object).mNext : nullptr;
}

bool ObjectList::Prepend(GameThing* object) {
    // Any owner refuses the object, even another list of the same kind, since they would share one
    // link.
    if (!object || Link(object).mOwner)
        return false;
    ObjectListLink& link = Link(object);
    link = {nullptr, mHead, this};
    if (mHead)
        Link(mHead).mPrev = object;
    else
        mTail = object;
    mHead = object;
    ++mCount;
    return true;
}

bool ObjectList::Append(GameThing* object) {
    if (!object || Link(object).mOwner)
        return false;
    ObjectListLink& link = Link(object);
    link = {mTail, nullptr, this};
    if (mTail)
        Link(mTail).mNext = object;
    else
        mHead = object;
    mTail = object;
    ++mCount;
    return true;
}

bool ObjectList::Remove(GameThing* object) {
    if (!Contains(object))
        return false;
    ObjectListLink& link = Link(object);
    if (link.mNext)
        Link(link.mNext).mPrev = link.mPrev;
    else
        mTail = link.mPrev;
    if (link.mPrev)
        Link(link.mPrev).mNext = link.mNext;
    else
        mHead = link.mNext;
    // Clearing the owner lets the object join a list of this kind again.
    link = {};
    --mCount;
    return true;
}

void ObjectList::RemoveAll() {
    while (mHead)
        Remove(mHead);
}
