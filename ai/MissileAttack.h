#pragma once
// Fights one target with missiles: shoots while the target is in sight and in front, backs off
// from one that comes too close, and walks to a firing point when it cannot see the target or
// its shots do no good. SuckFountain aims the same way at a fountain until it runs dry.

#include "ai/MoveToPosition.h"

#include <memory>

class Creature;

class MissileAttack : public Task {
public:
    enum Phase : int32_t { kShooting = 0, kRepositioning = 1 };
    static constexpr int32_t kUselessSteps = 6;

    MissileAttack();
    MissileAttack(int32_t unitId, int32_t targetId, bool mayMove);

    int Update() override;
    int HandleEvent(const EventMsg& event) override;
    const char* GetName() const override { return "MissileAttack"; }
    bool Start() override;
    void Suspend() override;
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;
    void SetOwner(UnitAI* owner) override;

    int32_t GetTargetId() const { return mTargetId; }
    String GetTargetIcon() const override { return IconOfObject(mTargetId); }
    int32_t GetPhase() const { return mPhase; }
    int32_t GetSteps() const { return mSteps; }
    bool MayMove() const { return mMayMove != 0; }
    bool IsForcedMove() const { return mForcedMove != 0; }
    const MoveToPosition* GetMoveTask() const { return mMove.get(); }

    // Whether the unit sees the target: within its sight range and not behind the ground.
    static bool InSight(const GameThing& unit, const GameThing& target);

protected:
    MissileAttack(uint16_t type, int32_t unitId, int32_t targetId, bool mayMove);
    // The one step of the shooting phase.
    virtual int AttackStep(Creature& unit, GameThing* target);
    int Reposition();
    void SetPhase(int32_t phase);
    void MoveTo(const Vector3& point, bool forced);
    void MoveToFiringPoint(const Creature& unit, const GameThing& target, bool forced);
    // Turns the unit toward the target; false while it does not face it yet.
    static bool FaceTarget(Creature& unit, const GameThing& target);
    bool IsTooClose(const GameThing& unit, const GameThing& target) const;
    void MakeMoveTask(const GameThing& target);
    // Whether the walk just planned leads the unit away from where it stands: a back-off point
    // beyond a wall or the map's edge gives a route that ends at the unit's feet, and that walk
    // ends at once, is sent again the next step and leaves the unit neither backing off nor
    // shooting.
    bool WalkLeadsAway(const GameThing& unit) const;

    int32_t mPhase = kShooting;
    int32_t mTargetId = 0;
    float mRange = 0.0f;
    std::unique_ptr<MoveToPosition> mMove;
    int32_t mSteps = 0;
    uint8_t mMayMove = 1;
    uint8_t mForcedMove = 0; // walking to a chosen point; not saved
};

class SuckFountain : public MissileAttack {
public:
    SuckFountain();
    SuckFountain(int32_t unitId, int32_t fountainId, bool mayMove);
    const char* GetName() const override { return "SuckFountain"; }

protected:
    int AttackStep(Creature& unit, GameThing* fountain) override;
};
