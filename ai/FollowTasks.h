#pragma once
// Two small walks: Follow drives after an object until it touches it; Scatter runs the unit a
// distance away from the nearest creature (an enemy first), or off in a random direction.

#include "ai/MoveToPosition.h"

#include <memory>

class Follow : public Task {
public:
    Follow();
    Follow(int32_t unitId, int32_t targetId);

    int Update() override;
    const char* GetName() const override { return "Follow"; }
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;

    int32_t GetTargetId() const { return mTargetId; }

private:
    int32_t mTargetId = 0;
};

class Scatter : public Task {
public:
    static constexpr float kUnknownDistance = -1.0f; // a loaded scatter asks its controller

    Scatter();
    Scatter(int32_t unitId, float distance);

    int Update() override;
    void Abort() override;
    const char* GetName() const override { return "Scatter"; }
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;
    void SetOwner(UnitAI* owner) override;

    float GetDistance() const { return mDistance; }
    const MoveToPosition* GetSubTask() const { return mSubTask.get(); }

private:
    // The object to run from: the nearest enemy creature in sight, else the nearest creature.
    const GameThing* FindThreat(const GameThing& unit) const;

    float mDistance = kUnknownDistance;
    std::unique_ptr<MoveToPosition> mSubTask;
};

void RegisterFollowTasks();
