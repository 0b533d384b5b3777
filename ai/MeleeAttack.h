#pragma once
// Fights one target hand to hand: walks into reach (unless told to stay), turns to face it and
// strikes when the reload allows; done when the target is gone.

#include "ai/MoveToObject.h"

#include <memory>

class Creature;

class MeleeAttack : public Task {
public:
    MeleeAttack();
    MeleeAttack(int32_t unitId, int32_t targetId, bool stayInPlace);

    int Update() override;
    // Update, with the target its owner has just looked up by this attack's target id.
    int UpdateOn(GameThing* target);
    int HandleEvent(const EventMsg& event) override;
    Task* CollisionTaker() override { return mApproach ? mApproach->CollisionTaker() : nullptr; }
    const char* GetName() const override { return "MeleeAttack"; }
    bool Start() override;
    void Suspend() override;
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;
    void SetOwner(UnitAI* owner) override;

    int32_t GetTargetId() const { return mTargetId; }
    String GetTargetIcon() const override { return IconOfObject(mTargetId); }
    bool MayChase() const { return mMayChase != 0; }
    const MoveToObject* GetApproach() const { return mApproach.get(); }

private:
    void MakeApproach(const Creature& unit, const GameThing& target);

    int32_t mTargetId = 0;
    std::unique_ptr<MoveToObject> mApproach;
    uint8_t mFirstStrike = 0;
    uint8_t mMayChase = 1;
};
