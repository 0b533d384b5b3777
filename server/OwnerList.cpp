/*
 * Keeps three containers in step: the whole list, the buildings' list and a map from object to
 * list nodes. PushFront and Remove must change them together, as the map holds iterators into the
 * list.
 */
#include "server/OwnerList.h"

#include "world/GameThing.h"
#include "world/ObjectTypeBits.h"

namespace {

bool IsBuilding(const GameThing& object) {
    return (object.ObjectTypeBits & type_bits::kBuilding) != 0;
}

} // namespace

OwnerList::OwnerList(const OwnerList& other) {
    // Backwards, so that each entry goes in front of those after it.
    for (auto it = other.mItems.rbegin(); it != other.mItems.rend(); ++it)
        PushFront(*it);
}

OwnerList& OwnerList::operator=(const OwnerList& other) {
    // The temporary's nodes are moved in, so its stored iterators stay valid for this list.
    if (this != &other)
        *this = OwnerList(other);
    return *this;
}

void OwnerList::PushFront(GameThing* object) {
    mItems.push_front(object);
    mPlaces.emplace(object, mItems.begin());
    if (IsBuilding(*object))
        mBuildings.push_front(object);
}

std::size_t OwnerList::Remove(GameThing* object) {
    const auto [first, last] = mPlaces.equal_range(object);
    std::size_t removed = 0;
    for (auto place = first; place != last; ++place, ++removed)
        mItems.erase(place->second);
    mPlaces.erase(first, last);
    // The object is read here, so it must still exist when it is taken out.
    if (removed != 0 && IsBuilding(*object))
        mBuildings.remove(object);
    return removed;
}
