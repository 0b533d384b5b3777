#pragma once
// A death played out: it takes over a dead object's look and place, plays the death animation,
// then shrinks the body away (or hides it) over the rest of its life, may burst into explosion
// and blood, and leaves an object behind once, on the machine that decides the game.

#include "world/VObject.h"

class DyingThing : public VObject {
public:
    static constexpr int kExtraPartSize = 32;
    static constexpr int kStateBlockSize = 24;
    static constexpr int32_t kDeathAnimation = 8;
    static constexpr float kInvulnerableSeconds = 10000.0f;

    DyingThing();
    DyingThing(const DyingThing& other);

    GameThing* Clone() const override { return new DyingThing(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;
    void Render() override;

    // Starts the death of the object; without one the DyingThing removes itself.
    void StartFrom(GameThing* dead);

    String mSpawnClass; // the template left behind; empty: none
    float mStartDuration = 0.0f;
    Vector3 mStartScale{1.0f, 1.0f, 1.0f};
    uint8_t mDying = 0;
    uint32_t mDeadId = 0;
    uint8_t mHidden = 0;
    uint8_t mShrink = 1;
    uint8_t mExplode = 0;
    uint8_t mSpawned = 0;
    int16_t mLeftoverAnima = 0; // given to a leftover crystal; 0 keeps the crystal's own

private:
    void TakeOverLook(const GameThing& dead);
    void ShrinkStep();
    void AnimationEnded();
    // The leftover is made at most once.
    void SpawnLeftoverOnce();
    void SpawnLeftover();
    void WriteDyingRecord(Buffer& buffer) const;
    bool ReadDyingRecord(Buffer& buffer);
};
