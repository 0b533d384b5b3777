#pragma once
// A unit's controller (the server's order taker): it keeps the unit's pending orders and task list,
// turns orders into tasks when it thinks (every two seconds, and at once after an accepted order),
// runs the front task every tick and, on the host of a networked game, tells the unit's owner of
// every change of the task list.

#include "ai/ContactInfo.h"
#include "ai/EventMsg.h"
#include "ai/OrderRecord.h"
#include "ai/Task.h"
#include "units/UnitController.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class UnitAI : public UnitController {
public:
    static constexpr float kThinkInterval = 2.0f;
    static constexpr int kTasksStartedPerTick = 4;
    static constexpr std::size_t kEmptyRecordSize = 19;
    static constexpr int kMsgTaskRetired = 139;
    static constexpr int kMsgArrived = 88;
    static constexpr int kMsgCollision = 75;
    static constexpr int kMsgAttackStart = 83;
    static constexpr uint32_t kHostileAlliance = 2; // alliance bit that makes players friends
    // Whether two players' units stand on one side: the same player, or allied.
    static bool AreOneSide(int32_t player, int32_t other);
    static constexpr uint8_t kMirrorMessage = 'h';
    enum MirrorCode : uint8_t { kPushedFront = 0, kQueued = 1, kRemoved = 2, kCleared = 3 };

    explicit UnitAI(int32_t unitId);
    ~UnitAI() override;

    virtual void Think() = 0;
    virtual bool AcceptsOrder(const Order& order) const = 0;
    virtual void ScanContacts() {}
    // An override must pass collisions on unchanged: the unit may hand them straight to the
    // task they end up in (see CollisionTaker).
    virtual int HandleEvent(const EventMsg& event);

    // UnitController
    void Update(float seconds) override;
    // Asked of every still creature each tick: the current task lies beside the object's start,
    // the list far off it, and there is a current task whenever the list holds one (it is
    // cleared only on the way to leaving or emptying the list).
    bool HasTasks() const override { return mCurrentTask || !mTasks.empty(); }
    bool HasOrderWaiting() const override { return !mOrders.empty(); }
    void PushMoveFront(const Vector3& point) override;
    void Save(Buffer& buffer) const override;
    bool Load(Buffer& buffer) override;
    // The unit's messages that concern its controller become events: 75 collision, 88 way point
    // reached, 83 attack start, 98 animation finished (arg1 its number), 99 animation trigger,
    // 107 damage done, 66 damage (arg1 the value, arg2 the attacker) of a positive amount, and 64
    // death.
    void OnUnitMessage(int id, intptr_t arg1, intptr_t arg2) override;
    void SetUnitId(int32_t id) override { mUnitId = id; }

    void QueueOrder(std::unique_ptr<Order> order) override;
    void PostOrder(std::unique_ptr<Order> order) override;
    const std::vector<int32_t>* GetContactCreatures() const override {
        return &mContacts.Creatures();
    }
    void SetOrder(std::unique_ptr<Order> order) override;
    void CancelOrder(std::unique_ptr<Order> request) override;
    void PushTaskFront(std::unique_ptr<Task> task);
    void QueueTask(std::unique_ptr<Task> task);
    void RemoveTask(uint32_t serial);
    void ClearTasks();
    void DropEverything();
    void SetListener(int32_t unitId, bool add);
    const std::vector<int32_t>& GetListeners() const { return mListeners; }

    int32_t GetUnitId() const { return mUnitId; }
    GameThing* GetUnit() const;
    Task* GetCurrentTask() const { return mCurrentTask; }
    // Called whenever the chain of sub-tasks below the current task may have changed.
    void ForgetCollisionTaker() {
        mCollisionTakerKnown = false;
        if (mCollisionShortcut)
            *mCollisionShortcut = {};
    }
    const std::deque<std::unique_ptr<Task>>& GetTasks() const { return mTasks; }
    std::size_t GetOrderCount() const { return mOrders.size(); }
    const std::deque<std::unique_ptr<Order>>& GetOrders() const { return mOrders; }
    bool IsEnabled() const { return mEnabled != 0; }
    void SetEnabled(bool enabled) { mEnabled = enabled ? 1 : 0; }
    void SetThinkNow() { mThinkNow = 1; }
    const ContactInfo& GetContacts() const { return mContacts; }
    uint32_t mDetourCount = 0;

    // The controller of an object that has one, else null.
    static UnitAI* ControllerOf(GameThing& object);

    // The attack task (made by the combat code): null while there is none.
    using AttackMaker = std::unique_ptr<Task> (*)(int32_t unitId, int32_t targetId, int weighOdds);
    static void SetAttackMaker(AttackMaker maker);
    static std::unique_ptr<Task> MakeAttack(int32_t unitId, int32_t targetId, int weighOdds);

    // Where the host's 'h' messages go: the owning player and the message. Null drops them.
    using MirrorSender = void (*)(int32_t player, std::unique_ptr<Buffer> message);
    static void SetMirrorSender(MirrorSender sender);

protected:
    // The front of mTasks, kept beside the object's start: every event the unit hears asks for
    // it, most of them collisions, and a walk into the task list would cost a cache miss each.
    Task* mCurrentTask = nullptr;
    // Where the current task's chain hands a collision (see Task::CollisionTaker), beside it
    // for the same reason: a chain of attack, approach and walk costs a cache miss a link.
    Task* mCollisionTaker = nullptr;
    bool mCollisionTakerKnown = false;

    std::unique_ptr<Order> TakeOldestOrder();
    // Alarms the listeners and, when idle, strikes back; true when it struck back.
    bool ReactToAttack(int32_t attackerId);
    // Sends the change to the unit's owner when this machine decides a networked game and the
    // unit is not the local player's; `task` is written for codes 0 and 1, `serial` for 2.
    void Mirror(MirrorCode code, const Task* task, uint32_t serial) const;
    // The front task leaves the list: what it set going stops, and no hint points at it.
    void DropCurrentTask();
    void NoteCurrentTask() {
        mCurrentTask = mTasks.empty() ? nullptr : mTasks.front().get();
        mUpdateHint = mCurrentTask;
        ForgetTaskHints(); // until the new task's update notes its own
        ForgetCollisionTaker();
    }
    // Where a collision ends up, worked out once after each change and left in the unit's
    // shortcut as well.
    Task* CollisionTaker();
    static void HandCollision(void* to, int32_t other);
    static void DropCollision(void* to, int32_t other);
    // What the unit's shortcut calls for the taker.
    using CollisionHand = void (*)(void* to, int32_t other);
    static CollisionHand ShortcutOf(const Task* taker);

    float mThinkCountdown = kThinkInterval;
    uint8_t mThinkNow = 1;
    int32_t mUnitId;
    float mThinkInterval = kThinkInterval;
    uint8_t mEnabled = 1;
    std::vector<int32_t> mListeners;
    ContactInfo mContacts;
    uint8_t mReserved = 0;
    std::deque<std::unique_ptr<Order>> mOrders;
    std::deque<std::unique_ptr<Task>> mTasks;
    bool mUnitGone = false; // set once the unit is being destroyed: no more look-ups
};
