#pragma once
// A patrol walks its unit along way points, as a ring or back and forth, and on the way lets it
// act on what it meets in the manner of its kind: fighters attack enemies, engineers gather
// crystals and heal their side, crawlers drain fountains and go to processors. A unit that
// strays far from its route while engaged is walked back first. A patrol never ends by itself.

#include "ai/MoveToPosition.h"

#include <memory>
#include <vector>

class Patrol : public Task {
public:
    enum Manner : int32_t { kGatherer = 0, kFighter = 1, kCrawler = 2 };
    static constexpr float kArrivalFactor = 1.25f;     // of the unit's collision radius
    static constexpr float kStraySquared = 1000000.0f; // 1000 units from the route
    static constexpr const char* kProcessorName = "Processor";
    static constexpr uint32_t kProcessorPauseMs = 5;

    Patrol();
    Patrol(int32_t unitId, const std::vector<Vector3>& points, bool loop);

    int Update() override;
    int HandleEvent(const EventMsg& event) override;
    const char* GetName() const override { return "Patrol"; }
    bool Start() override;
    bool GetTargetPosition(Vector3& position) const override;
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;
    void SetOwner(UnitAI* owner) override;

    // The manner of the unit's kind.
    static Manner MannerOf(const GameThing* unit);
    void AddWaypoint(const Vector3& point);
    // The way point after `current`: the next index and the direction (0 forward, 1 back).
    static void NextWaypoint(int32_t count, bool loop, int32_t& current, int32_t& previous,
                             int32_t& direction);

    // Taken from the unit each time (it is not saved).
    Manner GetManner() const { return MannerOf(GetUnit()); }
    int32_t GetCurrentWaypoint() const { return mCurrent; }
    int32_t GetWaypointCount() const { return int32_t(mWaypoints.size()); }
    const Task* GetEngagement() const { return mEngagement.get(); }
    // Whether the unit has left its route (far from the current way point, or from the leg
    // between the previous and the current one).
    bool HasStrayed() const;

private:
    Vector3 WaypointAt(int32_t index) const;
    bool LookForEngagement();
    bool EngageAsGatherer(const GameThing& unit);
    bool EngageAsCrawler(const GameThing& unit);
    // The nearest object of the unit's player among the ids that a gatherer may heal now.
    int32_t FindPatient(const GameThing& unit, const std::vector<int32_t>& ids,
                        bool buildings) const;
    void Engage(std::unique_ptr<Task> task);

    uint8_t mAtFountain = 0;
    uint8_t mAtProcessor = 0;
    int32_t mCurrent = 0;
    uint8_t mLoop = 0;
    int32_t mDirection = 0;
    int32_t mPrevious = -1;
    std::unique_ptr<Task> mEngagement;
    uint8_t mFlag = 0;
    std::vector<std::unique_ptr<MoveToPosition>> mWaypoints;
};
