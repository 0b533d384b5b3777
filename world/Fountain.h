#pragma once
// An anima source: scenery that up to three creatures draw anima from. It erupts, stays active,
// collapses and lies dormant, with its pool either unlimited or finite; a cycling fountain may
// move to a free spawn point after each dormant spell. The host sends its state changes to the
// clients in a message of their own ('D').

#include "world/Scenery.h"

#include <memory>

class Buffer;

class Fountain : public Scenery {
public:
    static constexpr int kExtraPartSize = 80;
    static constexpr int kBlockSize = 52;
    static constexpr int kDrawerSlots = 3;
    static constexpr int kStateMessageSize = 26;
    static constexpr uint8_t kStateMessageType = 68; // 'D'
    static constexpr int kReadStateMessage = 68;     // Buffer* holding a 'D' message
    // Flag bits.
    static constexpr uint32_t kFinitePool = 0x2;
    static constexpr uint32_t kMoves = 0x8;
    static constexpr uint32_t kCycling = 0x10;
    enum StateId : uint32_t { Active = 0, Dormant = 1, Erupting = 2, Collapsing = 3 };

    Fountain();
    Fountain(const Fountain& other);
    ~Fountain() override;

    GameThing* Clone() const override { return new Fountain(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;
    void AdvanceAnimation(float seconds) override;
    int32_t GetFountainState() const override { return int32_t(mState); }
    void Render() override;

    // The anima given to the drawer: 0 outside the active state or with every slot taken.
    float DrawAnima(float amount, uint32_t drawerId);
    int CountDrawersOfPlayer(int player) const;
    bool HasFreeDrawerSlot() const;
    void SetState(uint32_t state);
    void SendState();
    // The 'D' message, type byte included.
    std::unique_ptr<Buffer> MakeStateMessage() const;
    // Takes a 'D' message; a short or malformed one is logged and changes nothing.
    bool ReadState(Buffer& message);

    // The 52-byte block, in this order.
    uint32_t mFountainFlags = 0;
    uint32_t mSprayColour = 0;
    uint32_t mFountainValue = 0;
    float mPoolSize = 0.0f;
    int32_t mDormantTime = 0;
    int32_t mDormantSpread = 0;
    int32_t mActiveTime = 0;
    int32_t mActiveSpread = 0;
    float mAnimTime = 0.0f;
    float mPool = 0.0f;
    float mTimer = 0.0f;
    uint32_t mState = Active;
    int32_t mSpawnPointId = -1;

    uint32_t mDrawers[kDrawerSlots] = {};
    uint16_t mEruptSound = 0;
    uint32_t mSprayId = 0;
    uint32_t mDebrisId = 0;
    // Read from a saved game's state record: the game's set-up takes its spell up again.
    bool mStateFromSave = false;

private:
    void Tick(float seconds, bool host);
    void StepTimerAndSpray(float seconds);
    void EndSpellIfDue(float seconds);
    // The saved state again, its animation started, the saved timer kept.
    void RestoreState();
    void MakeSprayIfMissing();
    void MakeDebrisIfMissing();
    void StopDebris();
    void RemoveEffect(uint32_t& id);
    void CheckDrawers();
    void Collapse();
    void TakePool(float amount);
    void MoveToNewPlace();
    int DrainByDamage(intptr_t arg1, intptr_t arg2);
    int ReadFountainPart(std::istream& file);
    void WriteBlock(Buffer& buffer) const;
    bool ReadBlock(Buffer& buffer);
};

// R(base, spread): base, or 2 x (r mod spread) + base - spread / 2 with r from the shared
// generator.
int32_t FountainSpell(int32_t base, int32_t spread);
