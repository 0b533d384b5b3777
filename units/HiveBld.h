#pragma once
// A player's central building. Beyond a building it keeps three rune slots: runes delivered by
// creatures or produced by the hive wait there, and rune effects are paid with their charges.

#include "units/Building.h"

#include <memory>

class HiveBld : public Building {
public:
    static constexpr int kRuneSlots = 3;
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

    // False for null or with every slot taken; true when the rune is (already) stored.
    bool AddRune(GameThing* rune);
    void RemoveRune(int32_t runeId);
    // The host's slot layout; runes that left are detached, new ones attached.
    void SetRuneSlots(const uint32_t (&ids)[kRuneSlots]);
    void SendRuneSlots() const;
    std::unique_ptr<Buffer> MakeRuneSlotsMessage() const;
    uint32_t GetRuneSlot(int slot) const;
    int CountStoredRunes() const;

    uint32_t mRuneSlots[kRuneSlots] = {};

private:
    void ReleaseRunes();
};
