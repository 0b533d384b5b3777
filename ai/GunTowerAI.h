#pragma once
// The defences' controllers: a gun tower's, which picks a target from the hostile units in
// range and attacks it, and a mine's, which sets the mine off when a hostile unit comes close.

#include "ai/UnitAI.h"

#include <cstdint>

class GunTowerAI : public UnitAI {
public:
    explicit GunTowerAI(int32_t unitId);

    void Think() override;
    bool AcceptsOrder(const Order& order) const override;
    void ScanContacts() override;
};

// A tower's attack: fires while the target stays in range and in sight.
class GunTowerAttack : public Task {
public:
    static constexpr uint16_t kType = 9;
    static constexpr std::size_t kOwnRecordSize = 16;
    static constexpr float kDefaultSight = 1000.0f;

    GunTowerAttack() : Task(kType, 0) {}
    GunTowerAttack(int32_t targetId, int32_t towerId, float rangeSquared);

    int Update() override;
    const char* GetName() const override { return "GunTowerAI::Attack"; }
    bool GetTargetPosition(Vector3& position) const override;
    String GetTargetIcon() const override { return IconOfObject(mTargetId); }
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;

    int32_t GetTargetId() const { return mTargetId; }

private:
    int32_t mTargetId = 0;
    int32_t mTowerId = 0;
    int32_t mRangeCentreId = 0;
    float mRangeSquared = 0.0f;
};

class MinePlantAI : public UnitAI {
public:
    explicit MinePlantAI(int32_t unitId);

    void Think() override;
    bool AcceptsOrder(const Order& order) const override { return (void)order, false; }
    void ScanContacts() override;
};
