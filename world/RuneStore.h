#pragma once
// A building that keeps runes in three slots and pays for rune effects with their charges (the
// hive). The world's runes reach their store only through this interface; the building class
// that implements it lives with the other buildings.

#include <cstdint>

class GameThing;

class RuneStore {
public:
    static constexpr int kRuneSlots = 3;

    virtual ~RuneStore() = default;
    // The id of the rune held in the slot (0..2); 0 when the slot is empty.
    virtual uint32_t GetRuneSlot(int slot) const = 0;
    // Spends `charges` charges from the stored runes of the type; false when together they hold
    // fewer.
    virtual bool UseRuneCharges(uint32_t runeType, int32_t charges) = 0;
    // Clears the slot holding the rune's id.
    virtual void RemoveRune(const GameThing& rune) = 0;
};

// The object as a rune store; null for null and for objects that store no runes.
RuneStore* AsRuneStore(GameThing* object);
