#pragma once
// A player's listed objects, newest addition first, as a list others walk. Each entry's place
// is kept by object, so that taking an object out does not walk thousands of scattered nodes.
// The buildings' entries are kept apart as well, in the same order: the walks for the anima
// stores, which only buildings hold, pass over no crowd of creatures.

#include <cstddef>
#include <list>
#include <unordered_map>

class GameThing;

class OwnerList {
public:
    using Items = std::list<GameThing*>;

    OwnerList() = default;
    OwnerList(const OwnerList& other);
    OwnerList& operator=(const OwnerList& other);
    // A move keeps the nodes, and with them the places.
    OwnerList(OwnerList&&) noexcept = default;
    OwnerList& operator=(OwnerList&&) noexcept = default;

    void PushFront(GameThing* object);
    // Takes out every entry of the object (an object may be listed more than once); how many.
    std::size_t Remove(GameThing* object);
    bool Contains(const GameThing* object) const { return mPlaces.contains(object); }

    const Items& GetItems() const { return mItems; }
    // The entries of buildings, as they stand in the whole list.
    const Items& GetBuildings() const { return mBuildings; }
    Items::const_iterator begin() const { return mItems.begin(); }
    Items::const_iterator end() const { return mItems.end(); }
    bool empty() const { return mItems.empty(); }
    std::size_t size() const { return mItems.size(); }

private:
    Items mItems;
    Items mBuildings;
    std::unordered_multimap<const GameThing*, Items::iterator> mPlaces;
};
