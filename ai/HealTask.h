#pragma once
// A healer walks to its patient and restores its hit points at the healer's heal rate, paid in
// anima by the healer's player: for each hit point, half of what that point cost the patient.
// Small amounts are held back until they make a worthwhile chunk.

#include "ai/MoveToObject.h"

#include <array>
#include <memory>

class HealTask : public Task {
public:
    static constexpr float kArrivalFactor = 2.0f; // of the two collision radii together
    static constexpr int32_t kLeastChunk = 4;     // hit points healed at once, unless the last
    static constexpr float kCostShare = 0.5f;     // of a hit point's share of the patient's cost
    static constexpr float kNoCost = 0.0001f;

    HealTask();
    HealTask(int32_t unitId, int32_t patientId, bool stopWhenUnaffordable = false);

    int Update() override;
    int HandleEvent(const EventMsg& event) override;
    void Abort() override;
    const char* GetName() const override { return "Heal"; }
    bool Start() override;
    bool GetTargetPosition(Vector3& position) const override;
    String GetTargetIcon() const override { return IconOfObject(mPatientId); }
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;
    void SetOwner(UnitAI* owner) override;

    // The hit points healed after `elapsedMs` at the rate, at most the missing ones; 0 while
    // they make less than a chunk and are not the last.
    static int32_t ChunkToHeal(float rate, uint32_t elapsedMs, int32_t missing);
    // What healing `amount` of `total` hit points costs, per anima kind, for a patient that
    // cost `required`.
    static std::array<float, 3> CostOf(const std::array<float, 3>& required, int32_t total,
                                       int32_t amount);

    int32_t GetPatientId() const { return mPatientId; }
    bool IsHealing() const { return mHealing != 0; }

private:
    std::unique_ptr<MoveToObject> mWalk;
    int32_t mPatientId = 0;
    Timer mTimer{0, 0xFFFFFFFFu};
    uint8_t mHealing = 0;
    uint8_t mStopWhenUnaffordable = 0;
};
