#pragma once
// The object database's lists of objects. The links live in the objects themselves, one pair
// per list kind, so adding and removing cost the same whatever the number of objects and no
// list allocates. An object is in at most one list of each kind; every list keeps its order.
//
// A walk that may remove the current object takes the next one first:
//   for (GameThing* o = list.GetHead(); o; o = next) { next = list.GetNext(o); ... }

#include <cstdint>
#include <iterator>

class GameThing;

// The kind's number is the place of its link in the object. The colliders' link comes first: the
// collision pass walks that list every frame, and the link then shares a line with what the pass
// reads of each collider beside it (GameThing's collision shortcut).
enum class ObjectListKind : uint8_t {
    Colliders,   // active collider, not a Spectre
    All,         // every object, newest first (owned through the id hash)
    Visible,     // VObject class bit
    Fountains,   // Fountain class bit
    Creatures,   // Creature class bit
    Actors,      // Actor class bit
    Collidables, // collidable when added, not a Spectre
    Removal,     // marked for removal, in marking order
    SecondPass,  // hears the frame's second pass (GameThing::HearsSecondPass), newest first
};
constexpr int kObjectListKinds = 9;

class ObjectList;

struct ObjectListLink {
    GameThing* mPrev = nullptr;
    GameThing* mNext = nullptr;
    const ObjectList* mOwner = nullptr; // the list holding the object, or null
};

class ObjectList {
public:
    explicit ObjectList(ObjectListKind kind) : mKind(kind) {}
    ObjectList(const ObjectList&) = delete;
    ObjectList& operator=(const ObjectList&) = delete;
    ~ObjectList() { RemoveAll(); }

    // Both refuse an object already in a list of this kind.
    bool Prepend(GameThing* object);
    bool Append(GameThing* object);
    // Unlinks the object when it is in this list; false otherwise.
    bool Remove(GameThing* object);
    void RemoveAll();
    bool Contains(const GameThing* object) const;

    GameThing* GetHead() const { return mHead; }
    GameThing* GetTail() const { return mTail; }
    GameThing* GetNext(const GameThing* object) const;
    int32_t GetCount() const { return mCount; }
    bool IsEmpty() const { return mCount == 0; }

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = GameThing*;
        using difference_type = std::ptrdiff_t;
        using pointer = GameThing**;
        using reference = GameThing*;
        Iterator() = default;
        Iterator(const ObjectList* list, GameThing* object) : mList(list), mObject(object) {}
        GameThing* operator*() const { return mObject; }
        Iterator& operator++() {
            mObject = mList->GetNext(mObject);
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return mObject == other.mObject; }

    private:
        const ObjectList* mList = nullptr;
        GameThing* mObject = nullptr;
    };
    Iterator begin() const { return {this, mHead}; }
    Iterator end() const { return {this, nullptr}; }

private:
    ObjectListLink& Link(GameThing* object) const;
    const ObjectListLink& Link(const GameThing* object) const;

    ObjectListKind mKind;
    GameThing* mHead = nullptr;
    GameThing* mTail = nullptr;
    int32_t mCount = 0;
};
