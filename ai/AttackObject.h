#pragma once
// The order to attack one object. It does not fight itself: it picks a melee or a missile
// attack for its unit against the target, by reach or by the odds, runs it, and picks again
// when that attack gives up.

#include "ai/Task.h"

#include <memory>

class Creature;

class AttackObject : public Task {
public:
    AttackObject();
    // Aborted from the start when the target is gone or cannot be attacked.
    AttackObject(int32_t unitId, int32_t targetId, bool weighOdds);

    int Update() override;
    int HandleEvent(const EventMsg& event) override;
    Task* CollisionTaker() override { return mSubTask ? mSubTask->CollisionTaker() : nullptr; }
    void Abort() override;
    const char* GetName() const override { return "AttackObject"; }
    bool Start() override;
    bool End() override;
    void Suspend() override;
    bool GetTargetPosition(Vector3& position) const override;
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;
    void SetOwner(UnitAI* owner) override;

    // Ends the attack after the time (ms of game time) from its start.
    void SetTimeLimit(uint32_t milliseconds);
    int32_t GetTargetId() const { return mTargetId; }
    const Task* GetSubTask() const { return mSubTask.get(); }
    bool WeighsOdds() const { return mWeighOdds != 0; }

    // The attack the unit would choose against the target now; null when it has none.
    static std::unique_ptr<Task> ChooseAttack(Creature& unit, GameThing& target, bool weighOdds);

private:
    void ChooseSubTask();
    // The kept sub-task's update; a melee attack on this task's target takes the target just
    // looked up instead of looking it up again.
    int UpdateSubTask(GameThing& target);

    int32_t mTargetId = 0;
    int32_t mRangeCentreId = 0;
    float mRangeSquared = 0.0f;
    std::unique_ptr<Task> mSubTask;
    uint8_t mWeighOdds = 1; // a loaded attack weighs the odds
    uint8_t mTimeLimited = 0;
    Timer mTimer{0, 0xFFFFFFFFu};
};

// Lets the controllers make attacks and the saved combat tasks be read back.
void RegisterCombatTasks();
