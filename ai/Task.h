#pragma once
// One step of a unit's behaviour: walking somewhere, attacking, guarding... A controller keeps
// a list of them and runs the front one each tick. Every task has a serial number, unique in
// the process, by which the host and the clients name it.

#include "common/math/Vector3.h"
#include "foundation/String.h"
#include "units/PooledWithObjects.h"

#include <cstdint>
#include <memory>
#include <vector>

class Buffer;
class GameThing;
class UnitAI;
struct EventMsg;

class Task : public PooledWithObjects {
public:
    enum Status : int { kDone = 0, kFailed = 1, kRunning = 2, kAborted = 4 };
    static constexpr int kTypeCount = 26;
    static constexpr std::size_t kBaseRecordSize = 12;
    // Type ids of the kinds, as records name them.
    static constexpr uint16_t kFollow = 0;
    static constexpr uint16_t kScatter = 1;
    static constexpr uint16_t kHeal = 2;
    static constexpr uint16_t kAcquireRune = 3;
    static constexpr uint16_t kAttackObject = 4;
    static constexpr uint16_t kPickupRune = 5;
    static constexpr uint16_t kDeliverRune = 6;
    static constexpr uint16_t kBuildCreature = 7;
    static constexpr uint16_t kPickupObject = 8;
    static constexpr uint16_t kTowerAttack = 9;
    static constexpr uint16_t kBuildObject = 10;
    static constexpr uint16_t kGuardObject = 11;
    static constexpr uint16_t kMissileAttack = 12;
    static constexpr uint16_t kMeleeAttack = 13;
    static constexpr uint16_t kCollectCrystal = 14;
    static constexpr uint16_t kGuardPosition = 15;
    static constexpr uint16_t kMoveToObject = 16;
    static constexpr uint16_t kMoveToPosition = 17;
    static constexpr uint16_t kPatrol = 18;
    static constexpr uint16_t kDistracted = 19;
    static constexpr uint16_t kFrozen = 20;
    static constexpr uint16_t kTraitor = 21;
    static constexpr uint16_t kTerrified = 22;
    static constexpr uint16_t kTerrify = 23;
    static constexpr uint16_t kHoldPosition = 24;
    static constexpr uint16_t kSuckFountain = 25;

    // A span of game time; a duration of -1 never ends.
    struct Timer {
        uint32_t start = 0;
        uint32_t duration = 0;
        void Start(uint32_t now, uint32_t length) { start = now, duration = length; }
        bool IsEndless() const { return duration == 0xFFFFFFFFu; }
        bool HasExpired(uint32_t now) const {
            return !IsEndless() && int32_t(now - start) > int32_t(duration);
        }
    };

    Task(uint16_t type, int32_t unitId);
    virtual ~Task() = default;

    virtual int Update() = 0;
    virtual int HandleEvent(const EventMsg& event) { return (void)event, 0; }
    // The task whose HandleEvent a collision handed to this one ends in: this one, unless it
    // only passes events on to its one sub-task (then that one's, or null while it has none).
    // The controller keeps the answer, so that the many collisions skip the walk down.
    virtual Task* CollisionTaker() { return this; }
    virtual void Abort() { mAborted = 1; }
    virtual const char* GetName() const = 0;
    virtual bool Start() { return mStarted = 1, true; }
    virtual bool End() { return true; }
    // The controller drops the task from its list: what the task set going stops with it.
    virtual void Drop() {}
    // Makes the task start again when it is next the current one.
    virtual void Suspend() { mStarted = 0; }
    virtual bool GetTargetPosition(Vector3& position) const { return (void)position, false; }
    // The icon file of the object the task is about (the patient, the target); empty when it
    // has none or the object is gone.
    virtual String GetTargetIcon() const { return String(); }
    // The points a task walks round (a patrol's); empty for the others.
    virtual std::vector<Vector3> GetRoutePoints() const { return {}; }
    virtual void Save(Buffer& buffer) const;
    // Reads what Save wrote after the type id; false, with a log line, on a bad record.
    virtual bool Load(Buffer& buffer);

    uint16_t GetType() const { return mType; }
    uint32_t GetSerial() const { return mSerial; }
    int32_t GetUnitId() const { return mUnitId; }
    bool IsAborted() const { return mAborted != 0; }
    bool HasStarted() const { return mStarted != 0; }
    GameThing* GetUnit() const;
    // The controller whose list holds the task (or whose task owns it); set when it is listed.
    UnitAI* GetOwner() const { return mOwner; }
    virtual void SetOwner(UnitAI* owner) { mOwner = owner; }

    // A task of the record's kind read from the buffer; null, with a log line, for an unknown
    // or unbuilt kind or a bad record.
    static std::unique_ptr<Task> Create(Buffer& buffer);
    using Maker = std::unique_ptr<Task> (*)();
    static void RegisterKind(uint16_t type, Maker maker);
    // A task's owned sub-task in a record: u8 1 and its whole record, or u8 0 without one.
    static void SaveSubTask(Buffer& buffer, const Task* task);
    // Reads what SaveSubTask wrote into task (null for u8 0); false, with a log line, for a bad
    // record or one of another type than `type` (kAnyType takes every kind).
    static constexpr uint16_t kAnyType = 0xFFFF;
    static bool LoadSubTask(Buffer& buffer, uint16_t type, std::unique_ptr<Task>& task,
                            const char* owner, int32_t unitId);
    template <typename T>
    static bool LoadSubTaskAs(Buffer& buffer, uint16_t type, std::unique_ptr<T>& task,
                              const char* owner, int32_t unitId) {
        std::unique_ptr<Task> loaded;
        if (!LoadSubTask(buffer, type, loaded, owner, unitId))
            return false;
        task.reset(static_cast<T*>(loaded.release()));
        return true;
    }
    // The serial the next task gets; loading moves it past every loaded serial.
    static uint32_t PeekNextSerial();

protected:
    // The icon file of a live visible object; empty otherwise.
    static String IconOfObject(int32_t id);
    // Tells the owner that the sub-task this one passes its events to has changed.
    void NoteSubTaskChanged();

    uint16_t mType;
    uint32_t mSerial;
    int32_t mUnitId;
    uint8_t mAborted = 0;
    uint8_t mStarted = 0;
    UnitAI* mOwner = nullptr;
};

// The object of the id in the running game's database; null when it is gone (or for id 0).
GameThing* FindGameObject(int32_t id);

// Milliseconds of game time, as the tasks' timers count them. The running game installs its
// game clock, so that timers follow the time scale, stop while paused and mean the same after a
// saved game loads; without one they count the program's milliseconds. Null puts that back.
using TaskClock = uint32_t (*)();
void SetTaskClock(TaskClock clock);
namespace task_clock {
extern TaskClock gInstalled;
uint32_t ProgramClock();
} // namespace task_clock
// Asked at every contact a walker hears and several times a tick: inline, not a call that
// only calls on.
inline uint32_t GetTaskClock() {
    return task_clock::gInstalled ? task_clock::gInstalled() : task_clock::ProgramClock();
}
