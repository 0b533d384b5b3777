/*
 * Runs a list of tasks in order as if it were a single task. Step starts and updates the front
 * one, removes it when it is done and lets OnFinished react; one failure fails the whole queue.
 * Events and aborts reach the front task only, while owner changes and suspension reach every
 * queued task. Saving nests the full record of each task behind a count.
 */
#include "ai/TaskQueue.h"

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "world/BufferFields.h"

namespace {

// The least a queued record takes: its type and the task's own fields.
constexpr std::size_t kLeastRecord = Task::kBaseRecordSize;

} // namespace

// A null task is ignored, so a maker's empty result can be passed straight in.
void TaskQueue::Append(std::unique_ptr<Task> task) {
    if (!task)
        return;
    task->SetOwner(mOwner);
    mQueue.push_back(std::move(task));
}

void TaskQueue::SetOwner(UnitAI* owner) {
    Task::SetOwner(owner);
    for (auto& task : mQueue)
        task->SetOwner(owner);
}

int TaskQueue::Step() {
    // Tested before emptiness, so an aborted queue reports failure even with nothing left in it.
    if (IsAborted())
        return kFailed;
    if (mQueue.empty())
        return kDone;
    Task& front = *mQueue.front();
    // A front task is started when it is new at the front or when Suspend has cleared its started
    // flag.
    if (&front != mLastStarted || !front.HasStarted()) {
        front.Start();
        mLastStarted = &front;
    }
    const int status = front.Update();
    if (status == kDone) {
        // The hook runs while the finished task is still alive and queued; popping it destroys it.
        OnFinished(front);
        front.End();
        mQueue.pop_front();
        mLastStarted = nullptr;
        // Finishing the last task still reports running; the next Step finds the queue empty and
        // returns kDone.
        return kRunning;
    }
    // Only kFailed ends the queue early. Any other status, kAborted included, keeps the front task
    // in place for the next Step.
    return status == kFailed ? kFailed : kRunning;
}

int TaskQueue::HandleEvent(const EventMsg& event) {
    return mQueue.empty() ? 0 : mQueue.front()->HandleEvent(event);
}

void TaskQueue::Abort() {
    if (!mQueue.empty())
        mQueue.front()->Abort();
    mAborted = 1;
}

void TaskQueue::Suspend() {
    mStarted = 0;
    for (auto& task : mQueue)
        task->Suspend();
}

// The target is that of the last task, where the whole chain ends, not that of the step under way.
bool TaskQueue::GetTargetPosition(Vector3& position) const {
    return !mQueue.empty() && mQueue.back()->GetTargetPosition(position);
}

void TaskQueue::Save(Buffer& buffer) const {
    Task::Save(buffer);
    SaveQueue(buffer);
}

bool TaskQueue::Load(Buffer& buffer) {
    return Task::Load(buffer) && LoadQueue(buffer);
}

void TaskQueue::SaveQueue(Buffer& buffer) const {
    buffer.WriteU16(uint16_t(mQueue.size()));
    for (const auto& task : mQueue)
        task->Save(buffer);
}

// Loads all or nothing: one bad task empties the queue again. A count of 3, for example, needs at
// least 36 bytes left before any task is read.
bool TaskQueue::LoadQueue(Buffer& buffer) {
    mQueue.clear();
    mLastStarted = nullptr;
    uint16_t count = 0;
    if (!CheckRecordRoom(buffer, 2, GetName(), mUnitId) || !buffer.ReadU16(count))
        return false;
    // A count the bytes left cannot hold is a damaged record, not a reason to read on.
    if (!CheckRecordRoom(buffer, std::size_t(count) * kLeastRecord, GetName(), mUnitId))
        return false;
    for (uint16_t i = 0; i < count; ++i) {
        std::unique_ptr<Task> task = Create(buffer);
        if (!task) {
            mQueue.clear();
            return false;
        }
        Append(std::move(task));
    }
    return true;
}
