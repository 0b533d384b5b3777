#pragma once
// What the server asks of the objects its players own, beyond GameThing: an anima store, how
// far a building is built, the rate contribution and the unit's controller. Units, buildings
// and the viewpoint implement it; objects without it have no store, no rate and no controller.

#include "common/math/Quat.h"
#include "common/math/Vector3.h"

#include <cstdint>

class AI;
class GameThing;

constexpr int kAnimaKinds = 3;

struct AnimaStore {
    float mStored[kAnimaKinds] = {0.0f, 0.0f, 0.0f};
    float mCapacity[kAnimaKinds] = {0.0f, 0.0f, 0.0f};
    float Room(int kind) const { return mCapacity[kind] - mStored[kind]; }
};

class ServerUnit {
public:
    virtual ~ServerUnit() = default;
    virtual AnimaStore* GetAnimaStore() { return nullptr; }
    virtual float GetBuildProgress() const { return 1.0f; } // 1 = complete
    // Growth may stop just short of 1.
    bool IsBuilt() const { return GetBuildProgress() >= 0.999f; }
    virtual int32_t GetRateContribution() const { return 0; }
    virtual AI* GetAI() { return nullptr; }
    // A store of runes (a hive) takes the rune into a free slot; false for anything else.
    virtual bool StoreRune(GameThing* rune) { return (void)rune, false; }
    // What standing complete costs in each anima kind; nothing for objects that are not built.
    virtual void GetFullCost(float cost[kAnimaKinds]) const {
        for (int kind = 0; kind < kAnimaKinds; ++kind)
            cost[kind] = 0.0f;
    }
    // Paid for in full elsewhere (a hive's upgrade): stands complete at once, with this share of
    // its full hit points.
    virtual void StandComplete(float healthShare) { (void)healthShare; }
};

// A player's viewpoint as the server places and ticks it.
class ServerViewpoint : public ServerUnit {
public:
    // The four start view values: minimum x, minimum y, maximum x, maximum y.
    virtual void SetStartView(const float bounds[4]) = 0;
    virtual void SetPlacement(const Vector3& position, const Quat& orientation) = 0;
    virtual void LookAtObject(GameThing& object) = 0;
};
