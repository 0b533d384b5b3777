#pragma once
// Keeps the unit where it stands and fights, by reach alone, whatever hostile target comes
// into its contacts; it lasts until another order replaces it.

#include "ai/AttackObject.h"

class HoldPosition : public Task {
public:
    static constexpr float kSwitchMargin = 2500.0f; // squared distance nearer to switch targets

    HoldPosition();
    explicit HoldPosition(int32_t unitId);

    int Update() override;
    const char* GetName() const override { return "HoldPosition"; }
    // Stops the unit and leaves the task unstarted, so that it runs again at every tick.
    bool Start() override;
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;
    void SetOwner(UnitAI* owner) override;

    const AttackObject* GetAttack() const { return mAttack.get(); }

private:
    void AttackTarget(int32_t targetId);

    std::unique_ptr<AttackObject> mAttack;
};
