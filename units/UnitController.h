#pragma once
// What a unit knows of the controller that turns its orders into tasks. The controllers live
// above the units; they hand in the maker that builds one for a unit.

#include "common/math/Vector3.h"
#include "server/Order.h"
#include "units/PooledWithObjects.h"
#include "world/GameThing.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class Buffer;

// It takes the orders the server hands to the unit.
class UnitController : public AI, public PooledWithObjects {
public:
    ~UnitController() override = default;
    // Once per host tick of the unit.
    virtual void Update(float seconds) = 0;
    virtual bool HasTasks() const = 0;
    // An accepted order waits for the controller's think, which comes later in the same tick.
    virtual bool HasOrderWaiting() const { return false; }
    // Puts a walk to the point in front of the current task.
    virtual void PushMoveFront(const Vector3& point) = 0;
    virtual void Save(Buffer& buffer) const = 0;
    // False, with a log line, when the record is cut short or malformed.
    virtual bool Load(Buffer& buffer) = 0;
    // The unit took a new id.
    virtual void SetUnitId(int32_t id) { (void)id; }
    // An order taken at the controller's next think, which comes at once.
    virtual void PostOrder(std::unique_ptr<Order> order) { QueueOrder(std::move(order)); }
    // The creatures the controller last saw around the unit; null while it keeps no list.
    virtual const std::vector<int32_t>* GetContactCreatures() const { return nullptr; }
    // The unit was told of a controller event (its task's trigger or arrival, message 139...).
    virtual void OnUnitMessage(int id, intptr_t arg1, intptr_t arg2) {
        (void)id, (void)arg1, (void)arg2;
    }
    // The unit's shortcut for its collisions, which a controller that knows where they end up
    // fills, and empties whenever that may change.
    void KeepCollisionShortcut(GameThing::CollisionShortcut* shortcut) {
        mCollisionShortcut = shortcut;
    }
    // What the controller's next update reads first (its current task), for the unit to ask for
    // ahead of it; null when there is nothing. Never read through.
    const void* GetUpdateHint() const { return mUpdateHint; }
    // What the current task's last update read apart from the tasks (a walk's route), for the
    // unit to ask for ahead of the next; null when there is nothing. Never read through.
    const void* GetDataHint() const { return mDataHint; }
    void NoteDataHint(const void* data) { mDataHint = data; }
    // The object the current task last looked up as its target, and the id it looked up, for
    // the unit to ask for at the start of its next tick, with what the look-up reads; it may be
    // gone by then. Never read through.
    const void* GetTargetHint() const { return mTargetHint; }
    int32_t GetTargetIdHint() const { return mTargetIdHint; }
    void NoteTargetHint(const void* object, int32_t id) {
        mTargetHint = object;
        mTargetIdHint = id;
    }

    // The walk the current task's last update ran, whether it is the task or one of its
    // sub-tasks (a chase's): the unit asks for all of its lines ahead of the next tick. Of a
    // size up to kWalkHintBytes. Never read through.
    static constexpr std::size_t kWalkHintBytes = 192;
    const void* GetWalkHint() const { return mWalkHint; }
    void NoteWalkHint(const void* walk) { mWalkHint = walk; }
    // The links of the current task's chain that its last update ran through between the task
    // and its walk (an attack's strike, the strike's chase): each lies apart from the others,
    // and the unit asks for their heads ahead of the next tick. Never read through.
    static constexpr int kChainHints = 2;
    const void* GetChainHint(int link) const { return mChainHints[link]; }
    void NoteChainHint(int link, const void* task) { mChainHints[link] = task; }
    // The units the current walk last touched and was held by, which its next update looks up
    // (by id) while the unit is held: asked for at the start of the unit's tick as the target
    // is. 0: none.
    int32_t GetTouchedIdHint() const { return mTouchedIdHint; }
    int32_t GetBlockerIdHint() const { return mBlockerIdHint; }
    void NoteWalkLookUps(int32_t touched, int32_t blocker) {
        mTouchedIdHint = touched;
        mBlockerIdHint = blocker;
    }

protected:
    // The hints a task noted, once it is no longer the current one.
    void ForgetTaskHints() {
        mDataHint = nullptr;
        mWalkHint = nullptr;
        for (const void*& link : mChainHints)
            link = nullptr;
        NoteTargetHint(nullptr, 0);
    }

    GameThing::CollisionShortcut* mCollisionShortcut = nullptr;
    const void* mUpdateHint = nullptr;
    const void* mDataHint = nullptr;
    const void* mTargetHint = nullptr;
    const void* mWalkHint = nullptr;
    const void* mChainHints[kChainHints] = {};
    int32_t mTargetIdHint = 0;
    int32_t mTouchedIdHint = 0;
    int32_t mBlockerIdHint = 0;
};

using ControllerMaker = std::unique_ptr<UnitController> (*)(GameThing& unit);

// Null makes no controllers (the units then act on nothing but their own drive orders).
void SetControllerMaker(ControllerMaker maker);
ControllerMaker GetControllerMaker();
std::unique_ptr<UnitController> MakeController(GameThing& unit);
