#pragma once
// The two buildings of the anima economy. An anima plant taps a fountain near it and turns what
// it draws into anima for its owner; a part of its model grows while it is built. A storage
// building adds to its owner's capacity and swells a part of its model as it fills.

#include "units/Building.h"

class Fountain;

class AnimaPlant : public Building {
public:
    static constexpr int kExtraPartSize = 76;
    static constexpr int kSaveRecordSize = 12;
    static constexpr int kMsgPlantState = 106;
    static constexpr int32_t kAnimHurt = 6;
    // A fountain whose value gives no rate is drawn at this many units a second.
    static constexpr float kDefaultDrawRate = 5.0f;

    AnimaPlant();
    AnimaPlant(const AnimaPlant& other);
    ~AnimaPlant() override;
    GameThing* Clone() const override { return new AnimaPlant(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;
    void AdvanceAnimation(float seconds) override;

    // The host's collection step: tap, draw whole units, credit the owner.
    void Collect(float seconds);
    void UpdateGrowingPart();
    Fountain* FindTappedFountain();

    float mTapRadius = 0.0f;
    float mDrawAccumulator = 0.0f;
    int32_t mFountainId = 0; // 0 none, -1 after losing it
    float mNodeStartScale = 1.0f;
    float mNodeEndScale = 1.0f;
    String mNodeName;
    float mNodeScale = 1.0f;
    int32_t mAnimaKind = 0;
    uint32_t mBurstId = 0;
    int32_t mLastFrame = 0;
    uint8_t mBursting = 0;
    uint8_t mCollecting = 0;
    uint16_t mCollectSound = 0;

    // The spray of anima over a working plant: made when missing, else burst again; removed.
    void StartBurst();
    void StopBurst();

private:
    void StopCollecting();
    void ApplyState(intptr_t state, intptr_t bursting);
};

class StorageBldg : public Building {
public:
    static constexpr int kExtraPartSize = 36;

    StorageBldg();
    StorageBldg(const StorageBldg& other);
    GameThing* Clone() const override { return new StorageBldg(*this); }
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override;

    // The part's scale for how full the building is: 1 empty, mMaxNodeScale full.
    float FillScale() const;
    void UpdateFill();

    float mMaxNodeScale = 2.0f;
    String mNodeName;
    float mNodeScale = 1.0f;
};

// Scales the named part of the object's animated model; false without a model or name.
bool ScaleModelPart(VObject& object, const String& part, float scale);
