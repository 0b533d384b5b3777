/*
 * Orders that pass the checks wait in one list until the derived class's Think turns them into
 * tasks in a second list, whose front task Update starts, steps and retires. Unit messages are
 * translated into events, and HandleEvent sends these to an attack reaction, to the current task
 * or, for collisions, straight to the sub-task that takes them. The current task, the collision
 * taker and the unit's shortcut are raw pointers into the task list, so changes to the list go
 * through methods that refresh them before Mirror reports the change to a remote owner.
 */
#include "ai/UnitAI.h"

#include "ai/KindCast.h"
#include "ai/MoveToPosition.h"
#include "server/ServerUnit.h"
#include "units/Creature.h"

#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "world/BufferFields.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"

#include <algorithm>

namespace {

// Both hooks stay null until their setters are called. Without a sender Mirror builds its message
// and lets it go, and without a maker MakeAttack returns null, so a unit does not strike back.
UnitAI::MirrorSender gMirrorSender = nullptr;
UnitAI::AttackMaker gAttackMaker = nullptr;

// An attacker is an enemy unless it is of the unit's side; a traitor always is.
bool IsEnemyAttacker(const GameThing& unit, const GameThing& attacker) {
    const int32_t player = unit.s.mPlayerId, other = attacker.s.mPlayerId;
    if (!UnitAI::AreOneSide(player, other))
        return true;
    // The type bit must be tested first, since it alone makes the static cast to Creature valid.
    return (attacker.ObjectTypeBits & type_bits::kCreature) &&
           static_cast<const Creature&>(attacker).sv.mIsTraitor != 0;
}

} // namespace

bool UnitAI::AreOneSide(int32_t player, int32_t other) {
    return other == player || GetWorldGame().AreAllied(player, other, kHostileAlliance);
}

UnitAI::UnitAI(int32_t unitId) : mUnitId(unitId) {}

// What the unit's shortcut calls: the same as a collision event through the controller.
void UnitAI::HandCollision(void* to, int32_t other) {
    // The void pointer was made from a Task pointer in CollisionTaker, so it has to be cast back
    // to exactly that type.
    static_cast<Task*>(to)->HandleEvent(CollisionEvt(other));
}

void UnitAI::DropCollision(void*, int32_t) {}

// A walk, the usual taker, is handed its contacts without the event's set-up and dispatch.
UnitAI::CollisionHand UnitAI::ShortcutOf(const Task* taker) {
    // A chain without a taker still gets a function, which tells the settled answer "nobody" from
    // the emptied shortcut that ForgetCollisionTaker leaves.
    if (!taker)
        return DropCollision;
    return taker->GetType() == Task::kMoveToPosition ? MoveToPosition::TakeCollision
                                                     : HandCollision;
}

UnitAI::~UnitAI() {
    // The unit is being destroyed with its controller: it is neither looked up nor told.
    mUnitGone = true;
    DropEverything();
    ForgetCollisionTaker(); // the unit may outlive its controller
}

void UnitAI::SetMirrorSender(MirrorSender sender) {
    gMirrorSender = sender;
}

// The unit is looked up by its id at each call, so callers must expect null once it has left the
// database.
GameThing* UnitAI::GetUnit() const {
    return mUnitGone ? nullptr : FindGameObject(mUnitId);
}

void UnitAI::Update(float seconds) {
    mThinkCountdown -= seconds;
    // The test is strict: a countdown of exactly 0 waits one more tick. Afterwards the full
    // interval is set again, so an overshoot is not carried over: with 0.01 left and a tick of
    // 0.05, the next think is still a whole interval away.
    if (mThinkNow || mThinkCountdown < 0.0f) {
        ScanContacts();
        Think();
        // Cleared after Think, so a request raised while thinking is used up with it.
        mThinkNow = 0;
        mThinkCountdown = mThinkInterval;
    }
    // A task over in the tick it started (a walk to where the unit stands) hands the tick on
    // to the next, so that an accepted order starts at once.
    for (int run = 0; run < kTasksStartedPerTick; ++run) {
        // Read anew each round, because the removal below puts another task in front. Only a task
        // started in this very tick passes the tick on; one that ends after running earlier leaves
        // its successor for the next tick.
        Task* task = GetCurrentTask();
        if (!task)
            return;
        const bool fresh = !task->HasStarted();
        if (fresh)
            task->Start();
        const int status = task->Update();
        if (status != Task::kDone && status != Task::kFailed && status != Task::kAborted)
            return;
        if (GameThing* unit = GetUnit())
            GetWorldGame().SendMessageToObject(unit, kMsgTaskRetired, 0, 0);
        task->End();
        // Removal goes by serial and not by position, so the right task leaves even if another was
        // pushed in front of it meanwhile.
        RemoveTask(task->GetSerial());
        GetWorldShell().OnTaskChanged(mUnitId);
        if (!fresh)
            return;
    }
}

int UnitAI::HandleEvent(const EventMsg& event) {
    // The current task is aborted while it is still in the list; after that listeners, orders and
    // tasks all go.
    if (event.GetType() == EventMsg::kDeath) {
        if (Task* task = GetCurrentTask())
            task->Abort();
        DropEverything();
        return 1;
    }
    // Damage a unit does to itself raises no alarm. When the reaction does not strike back, the
    // event goes on to the current task like the others.
    if (event.GetType() == EventMsg::kAttacked && event.mObject != mUnitId &&
        ReactToAttack(event.mObject))
        return 1;
    Task* task = event.GetType() == EventMsg::kCollision ? CollisionTaker() : GetCurrentTask();
    return task ? task->HandleEvent(event) : 0;
}

Task* UnitAI::CollisionTaker() {
    // The flag is needed beside the pointer because null is a valid answer. Without it, a chain
    // that takes no collisions would be searched again at each contact.
    if (!mCollisionTakerKnown) {
        mCollisionTaker = mCurrentTask ? mCurrentTask->CollisionTaker() : nullptr;
        mCollisionTakerKnown = true;
        if (mCollisionShortcut)
            *mCollisionShortcut = {ShortcutOf(mCollisionTaker), mCollisionTaker};
    }
    return mCollisionTaker;
}

bool UnitAI::ReactToAttack(int32_t attackerId) {
    const std::vector<int32_t> listeners = mListeners; // a listener's reaction may change them
    for (int32_t id : listeners) {
        GameThing* listener = FindGameObject(id);
        if (!listener || !(listener->ObjectTypeBits & type_bits::kCreature))
            continue;
        if (UnitAI* guard = ControllerOf(*listener))
            guard->HandleEvent(GuardedAttackedEvt(attackerId));
    }
    // Both objects are looked up only after the listeners have reacted, so no pointer is held
    // across what those reactions do.
    const GameThing* unit = GetUnit();
    const GameThing* attacker = FindGameObject(attackerId);
    // Striking back is for idle units: one pending order or one task is enough to leave the
    // response to what the unit is already doing.
    if (!unit || !attacker || !mTasks.empty() || !mOrders.empty() ||
        !(unit->ObjectTypeBits & type_bits::kActor) || !IsEnemyAttacker(*unit, *attacker))
        return false;
    std::unique_ptr<Task> strike = MakeAttack(mUnitId, attackerId, 1);
    if (!strike)
        return false;
    PushTaskFront(std::move(strike));
    return true;
}

// The events go through the virtual HandleEvent, so a derived controller sees them first. Messages
// not listed here are ignored.
void UnitAI::OnUnitMessage(int id, intptr_t arg1, intptr_t arg2) {
    switch (id) {
    case kMsgArrived:
        HandleEvent(WaypointReachedEvt());
        break;
    case kMsgCollision:
        HandleEvent(CollisionEvt(int32_t(arg1)));
        break;
    case kMsgAttackStart:
        HandleEvent(DeathToInfidels());
        break;
    case MsgAnimationFinished:
        HandleEvent(AnimationFinished(uint32_t(arg1)));
        break;
    case MsgAnimationTrigger:
        HandleEvent(AnimationTrigger(uint32_t(arg1), uint32_t(arg2)));
        break;
    case MsgDamageDone:
        HandleEvent(DamageDone(int32_t(arg1)));
        break;
    case MsgDamage:
        // For example, 1283 is 5 * 256 + 3 and gives an amount of 5, so the attack is reported;
        // 255 gives 0 and -256 gives -1, and neither is.
        if ((int32_t(arg1) >> 8) > 0) // the amount: the upper 24 bits, signed
            HandleEvent(AttackedEvt(int32_t(arg2)));
        break;
    case MsgSpawnRemains:
        HandleEvent(DeathEvt());
        break;
    default:
        break;
    }
}

UnitAI* UnitAI::ControllerOf(GameThing& object) {
    // Asked of every unit a walk bumps into: the class tree is searched once per kind of object.
    thread_local KindCast<ServerUnit, GameThing> asUnit;
    thread_local KindCast<UnitAI, AI> asController;
    // Null comes out at three points: the object is no ServerUnit, it has no AI, or its AI is of
    // another class.
    ServerUnit* unit = asUnit(object);
    AI* controller = unit ? unit->GetAI() : nullptr;
    return controller ? asController(*controller) : nullptr;
}

void UnitAI::SetAttackMaker(AttackMaker maker) {
    gAttackMaker = maker;
}

std::unique_ptr<Task> UnitAI::MakeAttack(int32_t unitId, int32_t targetId, int weighOdds) {
    return gAttackMaker ? gAttackMaker(unitId, targetId, weighOdds) : nullptr;
}

// The current task is suspended, not dropped, and comes to the front again when the move is
// removed.
void UnitAI::PushMoveFront(const Vector3& point) {
    PushTaskFront(std::make_unique<MoveToPosition>(mUnitId, point, true));
}

// The order is owned from here on: one that is refused, or arrives while the controller is
// disabled, is freed on return.
void UnitAI::QueueOrder(std::unique_ptr<Order> order) {
    if (order && mEnabled && AcceptsOrder(*order)) {
        mOrders.push_back(std::move(order));
        mThinkNow = 1; // an accepted order starts at once, not at the next periodic think
    }
}

void UnitAI::PostOrder(std::unique_ptr<Order> order) {
    if (order && mEnabled && AcceptsOrder(*order)) {
        mOrders.push_back(std::move(order));
        mThinkNow = 1;
    }
}

// Replaces everything the unit had in hand, listeners included. An order that is not accepted
// changes nothing, and this holds for an abort order too.
void UnitAI::SetOrder(std::unique_ptr<Order> order) {
    if (!order || !AcceptsOrder(*order))
        return;
    mThinkNow = 1;
    if (!mEnabled)
        return;
    // An abort order acts at once and is never queued: the task hears Abort before the lists are
    // emptied, and the order is then freed.
    if (order->mKind == order_kind::kAbortTask) {
        if (Task* task = GetCurrentTask())
            task->Abort();
    }
    DropEverything();
    if (order->mKind != order_kind::kAbortTask)
        mOrders.push_back(std::move(order));
}

void UnitAI::CancelOrder(std::unique_ptr<Order> request) {
    if (!request)
        return;
    // Searched from the back, so of several equal orders the newest is cancelled and the older
    // ones stay.
    for (auto it = mOrders.rbegin(); it != mOrders.rend(); ++it) {
        if ((*it)->mKind == request->mKind && (*it)->mTargetId == request->mTargetId) {
            // A reverse iterator's base lies one element further on. With orders A, B, C and a
            // match at B, base() is C, and stepping once more before taking it gives B, the one to
            // erase.
            mOrders.erase(std::next(it).base());
            return;
        }
    }
    // Production queues come with the buildings' controllers; the request is freed either way.
}

std::unique_ptr<Order> UnitAI::TakeOldestOrder() {
    if (mOrders.empty())
        return nullptr;
    std::unique_ptr<Order> order = std::move(mOrders.front());
    mOrders.pop_front();
    return order;
}

void UnitAI::PushTaskFront(std::unique_ptr<Task> task) {
    if (!task)
        return;
    // Must come before the push, while the cached pointer still names the task being interrupted.
    if (Task* current = GetCurrentTask())
        current->Suspend();
    task->SetOwner(this);
    mTasks.push_front(std::move(task));
    NoteCurrentTask();
    Mirror(kPushedFront, mTasks.front().get(), 0);
}

// Only a task queued on an empty list becomes current; otherwise the front stays and the new one
// waits its turn.
void UnitAI::QueueTask(std::unique_ptr<Task> task) {
    if (!task)
        return;
    task->SetOwner(this);
    mTasks.push_back(std::move(task));
    NoteCurrentTask();
    Mirror(kQueued, mTasks.back().get(), 0);
}

void UnitAI::RemoveTask(uint32_t serial) {
    auto it = std::find_if(mTasks.begin(), mTasks.end(),
                           [serial](const auto& task) { return task->GetSerial() == serial; });
    if (it != mTasks.end()) {
        // Drop needs the task alive, and the cached pointers must be emptied before the erase
        // frees it. Removing a task further back leaves the running one undisturbed.
        if (it == mTasks.begin()) // not left on a dying task
            DropCurrentTask();
        mTasks.erase(it);
    }
    NoteCurrentTask();
    // Sent even when no task had this serial.
    Mirror(kRemoved, nullptr, serial);
}

void UnitAI::DropCurrentTask() {
    if (!mTasks.empty())
        mTasks.front()->Drop();
    mCurrentTask = nullptr;
    mUpdateHint = nullptr;
    ForgetTaskHints();
    ForgetCollisionTaker();
}

void UnitAI::ClearTasks() {
    DropCurrentTask();
    mTasks.clear();
    Mirror(kCleared, nullptr, 0);
}

void UnitAI::DropEverything() {
    mListeners.clear();
    mOrders.clear();
    ClearTasks();
}

// Adding does not look for duplicates, so an id added twice is alarmed twice; removing takes out
// all its entries.
void UnitAI::SetListener(int32_t unitId, bool add) {
    if (add)
        mListeners.push_back(unitId);
    else
        std::erase(mListeners, unitId);
}

// Does nothing unless this machine is the server of a networked game and the unit belongs to
// another player. Call it after the list has changed, with the task still alive, since its record
// is written here.
void UnitAI::Mirror(MirrorCode code, const Task* task, uint32_t serial) const {
    WorldServerFront& server = GetServerFront();
    if (!server.IsNetworked() || !server.IsServer())
        return;
    const GameThing* unit = GetUnit();
    if (!unit || unit->s.mPlayerId == server.GetLocalPlayer())
        return;
    // Sized to the record: a long task record never runs past the message.
    std::size_t size = 1 + 4 + 1 + 4;
    if (task) {
        // The task is saved twice: once into the largest possible buffer to learn its length, then
        // into a message of that size. A record of 100 bytes makes a message of 106.
        Buffer measure(uint16_t(65535));
        task->Save(measure);
        if (measure.HasFailed()) {
            LogPieces("Task ", task->GetSerial(), " too long to send");
            return;
        }
        size = 1 + 4 + 1 + measure.GetOffset();
    }
    // The size is narrowed to 16 bits below; 65536 would become 0. The longest record that fits is
    // 65529 bytes.
    if (size > 65535) {
        LogPieces("Task change of unit ", mUnitId, " too long to send");
        return;
    }
    auto message = std::make_unique<Buffer>(uint16_t(size));
    message->WriteU8(kMirrorMessage);
    message->WriteU32(uint32_t(mUnitId));
    message->WriteU8(code);
    if (task)
        task->Save(*message);
    else if (code == kRemoved)
        message->WriteU32(serial);
    if (gMirrorSender)
        gMirrorSender(unit->s.mPlayerId, std::move(message));
}

// The field order is the format and must match Load. With both lists empty this comes to
// 4+1+4+4+1+2+2+1 = 19 bytes, which is kEmptyRecordSize. Listeners and contacts are not written.
void UnitAI::Save(Buffer& buffer) const {
    buffer.WriteF32(mThinkCountdown);
    buffer.WriteU8(mThinkNow);
    buffer.WriteU32(uint32_t(mUnitId));
    buffer.WriteF32(mThinkInterval);
    buffer.WriteU8(mEnabled);
    buffer.WriteU16(uint16_t(mTasks.size()));
    for (const auto& task : mTasks)
        task->Save(buffer);
    buffer.WriteU16(uint16_t(mOrders.size()));
    for (const auto& order : mOrders)
        SaveOrder(buffer, *order);
    buffer.WriteU8(mReserved);
}

bool UnitAI::Load(Buffer& buffer) {
    // The 16 bytes are the fixed fields up to and including the task count. A later failure
    // returns false with the fields and tasks read so far left in place.
    if (!CheckRecordRoom(buffer, 16, "Controller", mUnitId))
        return false;
    uint32_t unit = 0;
    uint16_t taskCount = 0;
    buffer.ReadF32(mThinkCountdown);
    buffer.ReadU8(mThinkNow);
    buffer.ReadU32(unit);
    buffer.ReadF32(mThinkInterval);
    buffer.ReadU8(mEnabled);
    buffer.ReadU16(taskCount);
    mUnitId = int32_t(unit);
    // Each task takes at least its base record: a count the bytes cannot hold is refused.
    if (!CheckRecordRoom(buffer, std::size_t(taskCount) * Task::kBaseRecordSize, "Controller tasks",
                         mUnitId))
        return false;
    for (uint16_t i = 0; i < taskCount; ++i) {
        std::unique_ptr<Task> task = Task::Create(buffer);
        if (!task)
            return false;
        // Queued the normal way, so each task gets its owner and the first one becomes current.
        QueueTask(std::move(task));
    }
    uint16_t orderCount = 0;
    if (!CheckRecordRoom(buffer, 2, "Controller orders", mUnitId) || !buffer.ReadU16(orderCount) ||
        !CheckRecordRoom(buffer, std::size_t(orderCount) * kOrderFixedRecordSize,
                         "Controller orders", mUnitId))
        return false;
    for (uint16_t i = 0; i < orderCount; ++i) {
        std::unique_ptr<Order> order = LoadOrder(buffer);
        if (!order)
            return false;
        // Restored orders skip AcceptsOrder and do not ask for a think; whether one is due comes
        // from the saved flag and countdown.
        mOrders.push_back(std::move(order));
    }
    if (!CheckRecordRoom(buffer, 1, "Controller", mUnitId))
        return false;
    buffer.ReadU8(mReserved);
    return true;
}
