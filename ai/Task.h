#pragma once
// One step of a unit's behaviour: walking somewhere, attacking, guarding... A controller keeps
// a list of them and runs the front one each tick. Every task has a serial number, unique in
// the process, by which the host and the clients name it.

#include "common/math/Vector3.h"

#include <cstdint>
#include <memory>

class Buffer;
class GameThing;
struct EventMsg;

class Task {
public:
    enum Status : int { kDone = 0, kFailed = 1, kRunning = 2, kAborted = 4 };
    static constexpr int kTypeCount = 26;
    static constexpr std::size_t kBaseRecordSize = 12;
    // Type ids of the kinds built so far.
    static constexpr uint16_t kFollow = 0;
    static constexpr uint16_t kScatter = 1;
    static constexpr uint16_t kMoveToObject = 16;
    static constexpr uint16_t kMoveToPosition = 17;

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
    virtual void Abort() { mAborted = 1; }
    virtual const char* GetName() const = 0;
    virtual bool Start() { return mStarted = 1, true; }
    virtual bool End() { return true; }
    // Makes the task start again when it is next the current one.
    virtual void Suspend() { mStarted = 0; }
    virtual bool GetTargetPosition(Vector3& position) const { return (void)position, false; }
    virtual void Save(Buffer& buffer) const;
    // Reads what Save wrote after the type id; false, with a log line, on a bad record.
    virtual bool Load(Buffer& buffer);

    uint16_t GetType() const { return mType; }
    uint32_t GetSerial() const { return mSerial; }
    int32_t GetUnitId() const { return mUnitId; }
    bool IsAborted() const { return mAborted != 0; }
    bool HasStarted() const { return mStarted != 0; }
    GameThing* GetUnit() const;

    // A task of the record's kind read from the buffer; null, with a log line, for an unknown
    // or unbuilt kind or a bad record.
    static std::unique_ptr<Task> Create(Buffer& buffer);
    using Maker = std::unique_ptr<Task> (*)();
    static void RegisterKind(uint16_t type, Maker maker);
    // The serial the next task gets; loading moves it past every loaded serial.
    static uint32_t PeekNextSerial();

protected:
    uint16_t mType;
    uint32_t mSerial;
    int32_t mUnitId;
    uint8_t mAborted = 0;
    uint8_t mStarted = 0;
};

// Milliseconds of game time, as the tasks' timers count them.
uint32_t GetTaskClock();
