#pragma once
// What a unit knows of the controller that turns its orders into tasks. The controllers live
// above the units; they hand in the maker that builds one for a unit.

#include "common/math/Vector3.h"
#include "server/Order.h"
#include "units/PooledWithObjects.h"
#include "world/GameThing.h"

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

protected:
    GameThing::CollisionShortcut* mCollisionShortcut = nullptr;
    const void* mUpdateHint = nullptr;
    const void* mDataHint = nullptr;
    const void* mTargetHint = nullptr;
    int32_t mTargetIdHint = 0;
};

using ControllerMaker = std::unique_ptr<UnitController> (*)(GameThing& unit);

// Null makes no controllers (the units then act on nothing but their own drive orders).
void SetControllerMaker(ControllerMaker maker);
ControllerMaker GetControllerMaker();
std::unique_ptr<UnitController> MakeController(GameThing& unit);
