/*
 * Gives tasks their serials and turns them into records and back. Reading goes through a table of
 * makers indexed by type id: Create reads the id, has the maker build a blank task and lets its
 * Load fill in the rest. Sub-tasks take the same path behind a presence byte. The makers must
 * therefore be registered before a record is read. Object look-up by id and the choice of task
 * clock live here too.
 */
#include "ai/Task.h"

#include "ai/UnitAI.h"

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "world/BufferFields.h"
#include "world/ObjectDatabase.h"
#include "world/VObject.h"
#include "world/WorldGame.h"
#include "world/WorldSound.h"

#include <algorithm>

namespace {

uint32_t gNextSerial = 1;

Task::Maker gMakers[Task::kTypeCount] = {};

} // namespace

// A task built by a maker for loading uses up a serial as well; Load then replaces it with the
// saved one.
Task::Task(uint16_t type, int32_t unitId) : mType(type), mSerial(gNextSerial++), mUnitId(unitId) {}

GameThing* FindGameObject(int32_t id) {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    return objects && id ? objects->Find(id) : nullptr;
}

void Task::NoteSubTaskChanged() {
    if (mOwner)
        mOwner->ForgetCollisionTaker();
}

GameThing* Task::GetUnit() const {
    return FindGameObject(mUnitId);
}

// The cast gives null both for a missing object and for one that is no VObject, so either yields
// an empty icon name.
String Task::IconOfObject(int32_t id) {
    const auto* object = dynamic_cast<const VObject*>(FindGameObject(id));
    return object ? object->mIconName : String();
}

// The field order is the record format: 2 + 4 + 4 + 1 + 1 bytes make the 12 of kBaseRecordSize.
// The type must come first, because Create reads it to choose the maker.
void Task::Save(Buffer& buffer) const {
    buffer.WriteU16(mType);
    buffer.WriteU32(mSerial);
    buffer.WriteU32(uint32_t(mUnitId));
    buffer.WriteU8(mAborted);
    buffer.WriteU8(mStarted);
}

bool Task::Load(Buffer& buffer) {
    // Create has already consumed the two bytes of the type, which leaves 10 to read here.
    if (!CheckRecordRoom(buffer, kBaseRecordSize - 2, "Task", mUnitId))
        return false;
    uint32_t unit = 0;
    buffer.ReadU32(mSerial);
    buffer.ReadU32(unit);
    buffer.ReadU8(mAborted);
    buffer.ReadU8(mStarted);
    mUnitId = int32_t(unit);
    // Any non-zero byte counts as set, so the flags hold only 0 or 1 after loading.
    mAborted = mAborted ? 1 : 0;
    mStarted = mStarted ? 1 : 0;
    // New tasks must never take the serial of a loaded one.
    gNextSerial = std::max(gNextSerial, mSerial + 1);
    return true;
}

void Task::RegisterKind(uint16_t type, Maker maker) {
    if (type < kTypeCount)
        gMakers[type] = maker;
}

void Task::SaveSubTask(Buffer& buffer, const Task* task) {
    buffer.WriteU8(task ? 1 : 0);
    if (task)
        task->Save(buffer);
}

bool Task::LoadSubTask(Buffer& buffer, uint16_t type, std::unique_ptr<Task>& task,
                       const char* owner, int32_t unitId) {
    // The old sub-task goes first, so a failed load leaves the caller with null.
    task.reset();
    uint8_t present = 0;
    if (!CheckRecordRoom(buffer, 1, owner, unitId) || !buffer.ReadU8(present))
        return false;
    if (!present)
        return true;
    task = Create(buffer);
    if (!task)
        return false;
    // LoadSubTaskAs casts the result without a check and relies on this comparison.
    if (type != kAnyType && task->GetType() != type) {
        gDebugger << owner << " of object " << unitId << " holds a task of type " << task->GetType()
                  << " where type " << type << " belongs: refused\n"
                  << std::flush;
        gDebugger.Flush();
        task.reset();
        return false;
    }
    return true;
}

uint32_t Task::PeekNextSerial() {
    return gNextSerial;
}

std::unique_ptr<Task> Task::Create(Buffer& buffer) {
    if (!CheckRecordRoom(buffer, 2, "Task", 0))
        return nullptr;
    uint16_t type = 0;
    buffer.ReadU16(type);
    // The range is tested before the table is indexed; a kind in range but without a maker is
    // refused as well.
    if (type >= kTypeCount || !gMakers[type]) {
        gDebugger << "Task record of unknown type " << type << " refused\n" << std::flush;
        gDebugger.Flush();
        return nullptr;
    }
    std::unique_ptr<Task> task = gMakers[type]();
    if (!task || !task->Load(buffer))
        return nullptr;
    return task;
}

TaskClock task_clock::gInstalled = nullptr;

uint32_t task_clock::ProgramClock() {
    return GetProgramMilliseconds();
}

void SetTaskClock(TaskClock clock) {
    // With null, GetTaskClock falls back to ProgramClock.
    task_clock::gInstalled = clock;
}
