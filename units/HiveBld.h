#pragma once
// A player's central building. Beyond a building it keeps three rune slots: runes delivered by
// creatures or produced by the hive wait there, and rune effects are paid with their charges.

#include "units/Building.h"
#include "world/RuneStore.h"

#include <memory>

class Rune;

class HiveBld : public Building, public RuneStore {
public:
    static constexpr int kRuneSlots = RuneStore::kRuneSlots;
    static constexpr uint8_t kRuneSlotsMessage = 0x60;
    static constexpr int kRuneSlotsMessageSize = 1 + 4 + 4 * kRuneSlots;
    static constexpr float kBlastScale = 0.8f;

    HiveBld();
    HiveBld(const HiveBld& other);
    GameThing* Clone() const override { return new HiveBld(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;
    void StartDebris() override;
    // The yellow blast, then the scenery's gibs.
    void SpawnGibs() override;

    // False for null or with every slot taken; true when the rune is (already) stored. A stored
    // rune takes the hive as its store and the hive's player.
    bool AddRune(GameThing* rune);
    bool StoreRune(GameThing* rune) override { return AddRune(rune); }
    void RemoveRune(int32_t runeId);
    // The host's slot layout; runes that left are detached, new ones attached. An id naming an
    // object that is not a rune leaves its slot empty.
    void SetRuneSlots(const uint32_t (&ids)[kRuneSlots]);
    void SendRuneSlots() const;
    std::unique_ptr<Buffer> MakeRuneSlotsMessage() const;
    int CountStoredRunes() const;

    // RuneStore
    uint32_t GetRuneSlot(int slot) const override;
    // Takes the charges from the stored runes of the type in slot order; a rune that gives all it
    // has is detached, removed from the world and its slot cleared. Nothing is spent when the
    // runes of the type hold fewer than asked.
    bool UseRuneCharges(uint32_t runeType, int32_t charges) override;
    void RemoveRune(const GameThing& rune) override { RemoveRune(rune.s.mId); }

    uint32_t mRuneSlots[kRuneSlots] = {};

private:
    Rune* StoredRune(int slot) const;
    void ReleaseRunes();
};

// A client's copy of the host's slot message (0x60); false, with a log line, for a short or
// foreign message or an id that names no hive.
bool ApplyRuneSlotsMessage(Buffer& message);
