#pragma once
// A task that runs an ordered queue of owned sub-tasks one after another: each is started when
// it comes to the front (again after a suspension), and removed once it is done. The queue
// fails when a sub-task fails, and is done when it is empty.

#include "ai/Task.h"

#include <deque>
#include <memory>

class TaskQueue : public Task {
public:
    using Task::Task;

    int Update() override { return Step(); }
    // Hands the event to the front task.
    int HandleEvent(const EventMsg& event) override;
    // Aborts the front task; the queue ends at its next step.
    void Abort() override;
    bool End() override { return true; }
    void Suspend() override;
    bool GetTargetPosition(Vector3& position) const override;
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;
    void SetOwner(UnitAI* owner) override;

    void Append(std::unique_ptr<Task> task);
    const std::deque<std::unique_ptr<Task>>& GetQueue() const { return mQueue; }

protected:
    // One step of the queue; `finished` is told of a front task that is done, before it is
    // ended and removed.
    int Step();
    virtual void OnFinished(const Task& task) { (void)task; }
    void SaveQueue(Buffer& buffer) const;
    bool LoadQueue(Buffer& buffer);

private:
    std::deque<std::unique_ptr<Task>> mQueue;
    const Task* mLastStarted = nullptr; // not owned
};
