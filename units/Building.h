#pragma once
// The base of every structure of an army. A building rises while its owner pays its price in
// the three anima kinds, stores anima up to its capacities, produces creatures and runes for
// anima through its controller, and dies with its gibs. Its kinds add fountain tapping,
// storage, rune slots, detonation and a turret.

#include "foundation/String.h"
#include "server/ServerUnit.h"
#include "units/UnitController.h"
#include "world/Scenery.h"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>

class Buffer;
class Debugger;

inline float SumOfKinds(const float (&values)[kAnimaKinds]) {
    return values[0] + values[1] + values[2];
}

class Building : public Scenery, public ServerUnit {
public:
    static constexpr int kScenarioPartSize = 328;
    static constexpr int kStateBlockSize = 92;
    static constexpr int kSoundCount = 7;
    static constexpr float kCompleteProgress = 0.999f;
    static constexpr float kConstructedProgress = 1.1f;
    static constexpr float kPlacedProgress = 1.0f;
    static constexpr float kMaxAnimStartProgress = 0.99f;
    static constexpr float kPaidTolerance = 0.01f;
    static constexpr float kWastingPeriod = 1.5f;
    static constexpr int32_t kWastingDamageType = 9;
    static constexpr float kProducedSpookySeconds = 5.0f;
    static constexpr int kProductionTrigger = 7;
    // Object messages.
    static constexpr int kMsgConstructing = 93;
    static constexpr int kMsgConstructionPaused = 94;
    static constexpr int kMsgWasting = 103;
    static constexpr int kMsgSelected = 138;
    // What the building tells its controller through OnUnitMessage.
    static constexpr int kControllerBuildComplete = 4;
    static constexpr int kControllerDeath = 64;
    // Animation ids.
    static constexpr int32_t kAnimConstruction = 10;
    static constexpr int32_t kAnimProduction = 11;
    // The production-state game message: type, id, index, paid x 3, cost factor.
    static constexpr uint8_t kProductionStateMessage = 'i';
    static constexpr int kProductionStateSize = 1 + 4 + 2 + 12 + 4;

    // Sound slots in record order.
    enum SoundSlot {
        kHurtSound,
        kBuildSound,
        kCompleteSound,
        kDeathSound,
        kInterfaceSound,
        kProductionSound,
        kProductionDoneSound,
    };

    Building();
    Building(const Building& other);
    ~Building() override;

    GameThing* Clone() const override { return new Building(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;
    void AdvanceAnimation(float seconds) override;
    int GetIntAttribute() const override { return mIntAttribute; }
    float GetRequiredAnima(int index) const override;
    // ServerUnit
    AnimaStore* GetAnimaStore() override { return &mStore; }
    float GetBuildProgress() const override { return mBuildProgress; }
    void GetFullCost(float cost[kAnimaKinds]) const override;
    void StandComplete(float healthShare) override;
    int32_t GetRateContribution() const override { return mIntAttribute; }
    AI* GetAI() override { return mAI.get(); }
    UnitController* GetController() const { return mAI.get(); }

    // Construction debris while the building rises, and production sparks while it works
    // (the sparks are the host's, announced to the clients); each does nothing when already so.
    virtual void StartDebris();
    virtual void StopDebris();
    virtual void StartZots();
    virtual void StopZots();

    bool IsComplete() const { return mBuildProgress >= kCompleteProgress; }
    bool IsProducing() const { return mProductionPrototype != nullptr; }
    // Production of the template at that index of the object database; false when there is
    // no such template (logged).
    bool StartProduction(int32_t templateIndex);
    void CancelProduction();
    float GetProductionProgress() const;
    void SetFreeProduction() { mFreeProduction = 1; }
    float GetExperienceValue() const;
    // A building made by a player: progress 0, one hit point, the starting scale.
    void BeginConstruction();
    float OwnersCostFactor() const;
    // The client's side of the production-state message (after its type byte).
    bool SetProductionState(Buffer& message);
    std::unique_ptr<Buffer> MakeProductionStateMessage() const;

    // The building's cost of kind i with its cost factor applied.
    float GetBuildCost(int kind) const { return mCost[kind] * mBuildCostFactor; }

    float mCost[kAnimaKinds] = {};
    AnimaStore mStore; // capacity and stored anima per kind
    float mBuildProgress = kPlacedProgress;
    Vector3 mFullScale{1.0f, 1.0f, 1.0f};
    float mStartScaleFraction = 0.0f;
    float mAnimStartProgress = 0.0f;
    float mFullScaleProgress = 0.0f;
    float mBuildTime = 0.0f;
    int32_t mIntAttribute = 0;
    float mBuildCostFactor = 0.0f;
    float mProductionCostFactor = 0.0f;
    float mRecordValue1 = 0.0f, mRecordValue2 = 0.0f;
    uint8_t mFreeProduction = 0;
    String mNameKey;
    const GameThing* mProductionPrototype = nullptr; // a template, not owned
    int32_t mProductionIndex = -1;
    uint8_t mConstructing = 0;
    float mHitPointCarry = 0.0f;
    float mWastingTimer = -1.0f;
    float mPaid[kAnimaKinds] = {};
    std::array<uint16_t, kSoundCount> mSounds{};
    uint32_t mDebrisId = 0;
    uint32_t mZotsKind = 0;
    uint32_t mZotsId = 0;
    std::unique_ptr<UnitController> mAI; // never copied

protected:
    // The host's tick and the client's; `host` decides payment, wasting damage and thinking.
    void Tick(float seconds, bool host);
    void ConstructionStep(float seconds, bool host);
    void ProductionStep(float seconds);
    void CompleteProduction();
    void Waste(float seconds, bool host);
    void UpdateConstructionScale();
    bool ReadBuildingRecord(std::istream& file);
    void WriteState(Buffer& buffer) const;
    bool ReadState(Buffer& buffer);
    void SendProductionState() const;
    void PlaySound(SoundSlot slot) const;
    void MakeControllerIfMissing();
    // Makes the construction debris afresh; the attached debris goes first.
    void MakeDebris();
    void RemoveDebris();
    void Dump(Debugger& log) const;

private:
    void CompleteConstruction(float progress);
    void PlaceProducedCreature(GameThing& creature, const Vector3& direction);
    void PlaceProducedObject(const GameThing& prototype);
    void UnloadSounds();
};

// A wall section: its second radius is half its collision radius.
class Fence : public Building {
public:
    Fence();
    Fence(const Fence& other);
    GameThing* Clone() const override { return new Fence(*this); }
    float GetSecondRadius() const override { return 0.5f * s.mCollisionRadius; }
};

// A building of its own kind on the maps; it behaves as any building.
class RadarBuilding : public Building {
public:
    RadarBuilding();
    RadarBuilding(const RadarBuilding& other);
    GameThing* Clone() const override { return new RadarBuilding(*this); }
};

// Lets the scenario make buildings of every kind.
void RegisterBuildingClasses();

// Reads a production-state message (type byte included) and hands it to the building it names;
// false, logged, for a short message or an id that is no building.
bool ApplyProductionStateMessage(Buffer& message);
