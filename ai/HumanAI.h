#pragma once
// The controller of the humans the game itself plays (player 5): they wander, run from every
// other side's creatures, gather round their own kind and leave the map by their shelters or
// its southern edge. A lord keeps to its home and seeks out a "MindLord" that comes near.

#include "ai/UnitAI.h"

class HumanAI : public UnitAI {
public:
    static constexpr float kScanRadius = 500.0f;
    static constexpr float kMindLordReachSquared = 140625.0f; // three quarters of the scan, squared
    static constexpr float kExitSlack = 3.0f;
    static constexpr float kCompanionNearSquared = 100.0f;
    static constexpr float kStayOnCourse = 0.7f; // the chance to keep heading for the edge
    static constexpr int kMostWalkPoints = 8;
    static constexpr float kWalkStep = 50.0f;
    static constexpr uint32_t kFirstRenewalMs = 1000;
    static constexpr uint32_t kRenewalMs = 5000;
    static constexpr std::size_t kOwnRecordSize = 3 + 12 + 4 + 4;

    HumanAI(int32_t unitId, bool lord, const Vector3& home);

    void Think() override;
    // Only attacks and the rune effects; none of them makes a task here.
    bool AcceptsOrder(const Order& order) const override;
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;

    bool IsLord() const { return mLord != 0; }
    bool IsWandering() const { return mWandering != 0; }
    bool IsMindLordNear() const { return mMindLordNear != 0; }
    int32_t GetGatheringTarget() const { return mGatheringTarget; }
    const Vector3& GetHome() const { return mHome; }

    // Whether the object's class makes a human controller, and whether that one is a lord.
    static bool IsHumanClass(const GameThing& unit, bool* lord = nullptr);

private:
    struct Surroundings {
        GameThing* exit = nullptr;
        GameThing* companion = nullptr;
        GameThing* threat = nullptr;
        GameThing* mindLord = nullptr;
    };
    Surroundings Look(const GameThing& unit);
    // True when the unit has left the game.
    bool Leave(GameThing& unit, const GameThing& exit);
    void FleeFrom(const GameThing& unit, const GameThing& threat);
    void WalkAbout(const GameThing& unit);
    int32_t ChooseGatheringTarget(const GameThing& unit);

    uint8_t mWandering = 1;
    uint8_t mLord = 0;
    uint8_t mMindLordNear = 0;
    Vector3 mHome = Vector3::Zero();
    int32_t mGatheringTarget = 0;
    uint32_t mTargetRenewal = 0;
};
