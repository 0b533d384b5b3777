#pragma once
// A building that waits until something hits or touches it, plays its trigger animation and
// blows up: one damage value to everything within its blast radius, an optional effect, and its
// own removal.

#include "units/Building.h"

class Mine : public Building {
public:
    static constexpr int kExtraPartSize = 52;
    static constexpr int kStateFixedSize = 16;
    static constexpr int32_t kAnimTrigger = 2;
    static constexpr int32_t kMaxMineType = 3;
    static constexpr int32_t kMaxDamageType = 11;

    Mine();
    Mine(const Mine& other);
    GameThing* Clone() const override { return new Mine(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;
    // Its blast; a mine leaves no construction debris.
    void SpawnGibs() override;
    void StartDebris() override {}
    void StopDebris() override {}

    // Sets the mine off through its trigger animation (at once without one).
    void Trigger();
    // Once only: the damage to everything in the radius, the effect, the mine's removal.
    void Detonate();
    int32_t GetDamageValue() const { return (mDamageType & 255) | (mDamage << 8); }

    int32_t mMineType = 0;
    int32_t mDamageType = 0;
    int32_t mDamage = 0;
    float mBlastRadius = 0.0f;
    String mImpactEffectName;
    const GameThing* mImpactEffect = nullptr; // a template, not owned
    uint8_t mDetonated = 0;

private:
    bool ReadMineRecord(std::istream& file);
    bool ReadMineState(Buffer& buffer);
    void ResolveEffect();
};
