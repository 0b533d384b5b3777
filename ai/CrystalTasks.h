#pragma once
// Crystal collection: a walk to an anima crystal and a pick-up whose trigger turns the crystal
// into anima for the unit's player. Only a crystal still in the game pays, so two units taking
// one crystal are paid once.

#include "ai/TaskQueue.h"

class CollectCrystal : public TaskQueue {
public:
    static constexpr float kSearchRadius = 200.0f;
    static constexpr float kCrystalRadiusShare = 1.25f;

    CollectCrystal();
    // Collects that crystal; an id that names no crystal gives a task that fails at once.
    CollectCrystal(int32_t unitId, int32_t crystalId);
    // Collects the crystal nearest the unit within the search radius.
    static std::unique_ptr<CollectCrystal> Nearest(int32_t unitId);
    // The crystal nearest the point within the radius; 0 when there is none.
    static int32_t FindNearestCrystal(const Vector3& point, float radius);

    const char* GetName() const override { return "CollectCrystal"; }
    void AddCrystal(int32_t crystalId);
};

class PickupObject : public Task {
public:
    static constexpr int32_t kPickupAnimation = 12;

    PickupObject();
    PickupObject(int32_t unitId, int32_t crystalId);

    int Update() override;
    int HandleEvent(const EventMsg& event) override;
    const char* GetName() const override { return "CollectCrystals::PickupObject"; }
    bool Start() override;
    bool GetTargetPosition(Vector3& position) const override;
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;

    int32_t GetCrystalId() const { return mCrystalId; }
    bool IsDone() const { return mDone != 0; }

private:
    // At the pick-up's trigger: the crystal, while it is still in the game, becomes anima.
    void TakeCrystal();

    int32_t mCrystalId = 0;
    uint8_t mAnimFinished = 0;
    uint8_t mDone = 0;
};

// The animation a task plays; without one to play (no model, no such motion) its trigger and
// end reach the task at once.
void PlayTaskAnimation(Task& task, int32_t animation);
