#pragma once
// Drives a unit to a point along the route the ground's path search finds, one way point at a
// time; done when the unit stands within the arrival radius.

#include "ai/Task.h"

#include <vector>

class Actor;

class MoveToPosition : public Task {
public:
    static constexpr float kArrivalFactor = 1.15f; // of the unit's collision radius

    MoveToPosition();
    MoveToPosition(int32_t unitId, const Vector3& destination, bool usePath);

    int Update() override;
    int HandleEvent(const EventMsg& event) override;
    void Abort() override;
    const char* GetName() const override { return "MoveToPosition"; }
    bool Start() override;
    void Suspend() override;
    bool GetTargetPosition(Vector3& position) const override;
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;

    // Sets the destination and plans anew; a route that cannot be found aborts the task.
    void RequestRoute(const Vector3& destination, bool withPath);
    void SetArrivalRadius(float radius) { mArrivalRadius = radius; }
    const std::vector<Vector3>& GetRoute() const { return mRoute; }

    // The way-point rule: whether way point `index` is driven to exactly (it is the last, or
    // the leg after it turns back from the unit's approach).
    static bool IsSharpWaypoint(const std::vector<Vector3>& route, std::size_t index,
                                const Vector3& unit);

private:
    Actor* GetActor() const;
    void DriveToWaypoint(Actor& actor);
    int TakeNextWaypoint(Actor& actor);
    bool HasArrived(const Actor& actor) const;

    Vector3 mDestination = Vector3::Zero();
    float mArrivalRadius = 0.0f;
    std::vector<Vector3> mRoute;
    uint32_t mWaypoint = 0;
    uint8_t mWaypointReached = 0;
    uint8_t mUsePath = 1;
};
