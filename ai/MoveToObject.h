#pragma once
// Follows a possibly moving object until the unit stands within the arrival distance of it, by
// keeping a walk to a point and routing it anew when the target has moved far enough.

#include "ai/MoveToPosition.h"

#include <memory>

class MoveToObject : public Task {
public:
    // How soon a target on low ground may be routed to again (ms).
    static constexpr uint32_t kLowTargetRerouteMs = 500;
    // How far apart two objects may stand and still count as touching: pushes leave a gap.
    static constexpr float kTouchSlack = 1.0f;
    enum Reroute : int { kKeepRoute = 0, kRouteWithPath = 1, kDriveStraight = 2 };

    MoveToObject();
    MoveToObject(int32_t unitId, int32_t targetId);

    int Update() override;
    // Update, with the unit and the target its owner has just looked up by this walk's ids.
    int UpdateOn(GameThing& unit, const GameThing& target);
    int HandleEvent(const EventMsg& event) override;
    Task* CollisionTaker() override { return mSubTask ? mSubTask->CollisionTaker() : nullptr; }
    void Abort() override;
    const char* GetName() const override { return "MoveToObject"; }
    bool Start() override;
    void Suspend() override;
    bool GetTargetPosition(Vector3& position) const override;
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;
    void SetOwner(UnitAI* owner) override;

    int32_t GetTargetId() const { return mTargetId; }
    void SetArrivalDistance(float distance) { mArrivalDistance = distance; }
    float GetArrivalDistance() const { return mArrivalDistance; }
    const MoveToPosition* GetSubTask() const { return mSubTask.get(); }

    // A walk that ends when the unit touches the target. A walk to its centre never ends: the
    // two shove each other, and whatever walks after the unit shoves it on.
    static std::unique_ptr<MoveToObject> UntilTouching(const GameThing& unit,
                                                       const GameThing& target);

    // Whether and how to route to the target again: moved is the squared distance the target
    // went since the last route, apart its squared distance from the unit (both in three
    // dimensions); a target on low ground is routed to with the path search.
    static Reroute DecideReroute(float moved, float apart, bool lowTarget);
    // Ground below half this height counts as low (the terrain's obstacle height value).
    static void SetObstacleHeightValue(float value);
    // The height below which ground counts as low (half the value, whole units 0..255).
    static float GetLowGroundHeight();
    static bool IsLowGround(const Vector3& position);

private:
    void RouteTo(const Vector3& target, bool withPath);
    // Whether the walk's unit is this chase's (a record may give it another): the walk is then
    // handed the unit the chase looked up.
    bool WalksUnit() const { return mSubTask->GetUnitId() == mUnitId; }
    int Chase(GameThing* unit, const GameThing* target);

    int32_t mTargetId = 0;
    float mArrivalDistance = 1.0f;
    std::unique_ptr<MoveToPosition> mSubTask;
    Vector3 mRoutedTarget = Vector3::Zero();
    uint32_t mRoutedAt = 0; // game ms of the last route; not saved
};
