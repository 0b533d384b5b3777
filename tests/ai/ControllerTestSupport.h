#pragma once
// Shared by the controller and task tests: a fixture with creatures on flat ground, each with
// its controller, a recorder of the host's task-list messages, and order and record helpers.

#include "ai/MoveToPosition.h"
#include "ai/SlaveCreatureAI.h"
#include "tests/world/CountingPathSearches.h"
#include "tests/world/MoverTestSupport.h"
#include "units/Creature.h"
#include "world/WorldSound.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

inline std::vector<std::pair<int32_t, std::string>> gMirrored;

inline void RecordMirror(int32_t player, std::unique_ptr<Buffer> message) {
    gMirrored.emplace_back(player, std::string(reinterpret_cast<const char*>(message->GetData()),
                                               message->GetOffset()));
}

inline std::string WrittenBy(const UnitAI& ai) {
    Buffer buffer(uint16_t(4096));
    ai.Save(buffer);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetOffset());
}

inline float FlatDistance(const Vector3& a, const Vector3& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

inline std::unique_ptr<Order> MakeOrder(uint32_t kind, const Vector3& point = Vector3::Zero()) {
    auto order = std::make_unique<Order>();
    order->mKind = kind;
    order->mPoint = point;
    return order;
}

// Flat ground that counts the route searches asked of it.
using CountingPlane = CountingPathSearches<PlaneGround>;

// Work that keeps a unit standing where it is.
class StandBusy : public Task {
public:
    explicit StandBusy(int32_t unit) : Task(Task::kHoldPosition, unit) {}
    int Update() override { return kRunning; }
    const char* GetName() const override { return "HoldPosition"; }
};

class ControllerTest : public MoverFixture {
protected:
    ControllerTest() {
        RegisterControllers();
        UnitAI::SetMirrorSender(RecordMirror);
        gMirrored.clear();
        sNow = 1000;
        SetMillisecondClock([] { return sNow; });
    }
    ~ControllerTest() override {
        SetMillisecondClock(nullptr);
        UnitAI::SetMirrorSender(nullptr);
        SetControllerMaker(nullptr);
    }

    // A creature of the player on flat ground, radius 5, top speed 100, with its controller.
    Creature* AddCreature(int32_t id, int32_t player, const Vector3& position,
                          int32_t moreCollisionBits = 0) {
        Creature* creature = MakeGrounded<Creature>(position);
        creature->s.mCollisionRadius = 5.0f;
        creature->ms.mAcceleration = 400.0f;
        creature->ms.mLateralGrip = 1.0f;
        creature->mTurnRate = 6.0f;
        creature->mSightRange = 200.0f;
        creature->s.mCollisionType =
            collision_bits::kCollidable | collision_bits::kSphere | moreCollisionBits;
        creature->s.mbTargetable = 1;
        Add(creature, id, player, position);
        int32_t newId = id;
        creature->HandleMessage(MsgSetId, reinterpret_cast<intptr_t>(&newId), 0);
        return creature;
    }
    // A still object of the given kind bits, collidable, radius 5.
    VObject* AddThing(int32_t id, int32_t player, const Vector3& position, uint32_t kindBits,
                      bool targetable = true) {
        auto* thing = new VObject;
        thing->ObjectTypeBits |= kindBits;
        thing->s.mCollisionRadius = 5.0f;
        thing->s.mCollisionType = collision_bits::kCollidable | collision_bits::kSphere;
        thing->s.mbTargetable = targetable ? 1 : 0;
        return Add(thing, id, player, position);
    }
    static SlaveCreatureAI& ControllerOf(Creature& creature) {
        return *static_cast<SlaveCreatureAI*>(creature.mAI.get());
    }
    // Ticks every object; the game clock moves with the ticks.
    void Run(float seconds, float step = 0.05f) {
        for (float t = 0.0f; t < seconds; t += step)
            Step(step);
    }
    void Step(float step = 0.05f) {
        sNow += uint32_t(step * 1000.0f + 0.5f);
        for (GameThing* object : mObjects.GetAllObjects())
            Tick(*object, step);
    }
    // Runs until the unit's controller has no task left; false when that takes too long.
    bool RunUntilIdle(Creature& unit, float limit) {
        for (float t = 0.0f; t < limit; t += 0.05f) {
            Step();
            if (!ControllerOf(unit).HasTasks())
                return true;
        }
        return false;
    }

    static inline uint32_t sNow = 0; // the game clock's milliseconds
};
