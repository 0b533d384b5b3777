/*
 * Runs the effects that take a unit over, one task per effect. Start switches the unit's
 * controller off through EnableOwner, Update decides whether the effect still holds, and End
 * switches the controller on again, so the two calls belong together; Terrify alone just starts a
 * state on the creature and is done. Distracted and Terrified own a walk, created in Update, to
 * which they pass new routes, events, suspension and their owner. Traitor instead pushes separate
 * attacks in front of itself. RegisterRuneEffectTasks has to run before orders or saved games can
 * produce these tasks.
 */
#include "ai/RuneEffectTasks.h"

#include "ai/AttackObject.h"
#include "ai/EventMsg.h"
#include "ai/SlaveCreatureAI.h"
#include "ai/UnitAI.h"
#include "foundation/Buffer.h"
#include "foundation/Random.h"
#include "units/Creature.h"
#include "world/Actor.h"
#include "world/BufferFields.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldLinks.h"

#include <cmath>

namespace {

// Two 32-bit fields, start and duration. LoadTimer asks for this much room before reading, so it
// must change together with SaveTimer.
constexpr std::size_t kTimerRecordSize = 8;
// One counter for the flights of all units, raised for a first plan and for each replan; nothing
// here resets it.
uint64_t gFlightPlans = 0;

void SaveTimer(Buffer& buffer, const Task::Timer& timer) {
    buffer.WriteU32(timer.start);
    buffer.WriteU32(timer.duration);
}

// The room for both fields is checked first, so a record cut short leaves the timer as it was and
// makes the caller's Load fail.
bool LoadTimer(Buffer& buffer, Task::Timer& timer, const char* owner, int32_t unitId) {
    if (!CheckRecordRoom(buffer, kTimerRecordSize, owner, unitId))
        return false;
    buffer.ReadU32(timer.start);
    buffer.ReadU32(timer.duration);
    return true;
}

// Decides by the type bits, not by a dynamic_cast. Null and objects without the bit both give
// null, so callers need one test.
Actor* AsActor(GameThing* object) {
    return object && (object->ObjectTypeBits & type_bits::kActor) ? static_cast<Actor*>(object)
                                                                  : nullptr;
}

Creature* AsCreature(GameThing* object) {
    return object && (object->ObjectTypeBits & type_bits::kCreature)
               ? static_cast<Creature*>(object)
               : nullptr;
}

// A task may have no controller; the effect then runs without switching anything.
void EnableOwner(UnitAI* owner, bool enabled) {
    if (owner)
        owner->SetEnabled(enabled);
}

// Runs an owned walk; a walk that could not be planned is dropped, to be made anew.
void RunMove(std::unique_ptr<MoveToPosition>& move) {
    if (move && move->Update() == Task::kAborted)
        move.reset();
}

} // namespace

// ---- Distracted

Distracted::Distracted() : Task(kDistracted, 0) {}

// Only the duration is set here. Start stamps the beginning, so time spent waiting before that
// does not count.
Distracted::Distracted(int32_t unitId, uint32_t lifeMs) : Task(kDistracted, unitId) {
    mLife.duration = lifeMs;
}

// A walk that already exists must be given the new controller too; one made later receives mOwner
// in Update.
void Distracted::SetOwner(UnitAI* owner) {
    Task::SetOwner(owner);
    if (mMove)
        mMove->SetOwner(owner);
}

bool Distracted::Start() {
    Task::Start();
    mLife.start = GetTaskClock();
    // The start of mWander is left alone. It is 0 in a new task, so on a clock well past 2000 the
    // first Update picks a destination at once.
    mWander.duration = kWanderMs;
    EnableOwner(mOwner, false);
    return true;
}

// Needs mMove, which Update creates before calling this. With a collision radius of 20 and 7 radii
// drawn, the unit is sent 140 units in a random direction on the ground plane.
void Distracted::Wander(const GameThing& unit) {
    Vector3 direction(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), 0.0f);
    // Both draws can be 0, and dividing by that length would give no usable direction. The vector
    // then stays zero and the route leads to where the unit stands.
    if (direction.LengthSquared() > 0.0f)
        direction = direction * (1.0f / direction.Length());
    const int radii = Random::Range(kLeastRadii, kMostRadii);
    mMove->RequestRoute(unit.s.mPosition + direction * (float(radii) * unit.GetCollisionRadius()),
                        true);
    mWander.start = GetTaskClock();
}

int Distracted::Update() {
    const uint32_t now = GetTaskClock();
    if (mLife.HasExpired(now))
        return kDone;
    GameThing* unit = GetUnit();
    if (!unit)
        return kAborted;
    // Made on the first Update and again after RunMove dropped an aborted walk. It aims at the
    // unit's own position, so the real destination comes from Wander.
    if (!mMove) {
        mMove = std::make_unique<MoveToPosition>(mUnitId, unit->s.mPosition, true);
        mMove->SetOwner(mOwner);
        mMove->Start();
    }
    if (mWander.HasExpired(now))
        Wander(*unit);
    // The result of the walk does not reach the caller: arriving early does not end the effect,
    // only the timer or a lost unit does.
    RunMove(mMove);
    return kRunning;
}

int Distracted::HandleEvent(const EventMsg& event) {
    return mMove ? mMove->HandleEvent(event) : 0;
}

bool Distracted::End() {
    EnableOwner(mOwner, true);
    return true;
}

void Distracted::Suspend() {
    Task::Suspend();
    if (mMove)
        mMove->Suspend();
}

// Load reads the parts in this same order, so a change here needs the same change there. The walk
// may be null, before the first Update or after an abort.
void Distracted::Save(Buffer& buffer) const {
    Task::Save(buffer);
    SaveTimer(buffer, mLife);
    SaveTimer(buffer, mWander);
    SaveSubTask(buffer, mMove.get());
}

bool Distracted::Load(Buffer& buffer) {
    if (!Task::Load(buffer) || !LoadTimer(buffer, mLife, "Distracted", mUnitId) ||
        !LoadTimer(buffer, mWander, "Distracted", mUnitId) ||
        !LoadSubTaskAs(buffer, kMoveToPosition, mMove, "Distracted", mUnitId))
        return false;
    // The load has just created this walk, so it is given whatever controller the task has by now.
    if (mMove)
        mMove->SetOwner(mOwner);
    return true;
}

// ---- Frozen

Frozen::Frozen() : Task(kFrozen, 0) {}

Frozen::Frozen(int32_t unitId, uint32_t lifeMs) : Task(kFrozen, unitId) {
    mLife.duration = lifeMs;
}

bool Frozen::Start() {
    Task::Start();
    mLife.start = GetTaskClock();
    // The unit may be in motion. Update only watches the timer, so the halt has to happen here.
    if (Actor* actor = AsActor(GetUnit()))
        actor->StopDriving();
    EnableOwner(mOwner, false);
    return true;
}

int Frozen::Update() {
    return mLife.HasExpired(GetTaskClock()) ? kDone : kRunning;
}

bool Frozen::End() {
    EnableOwner(mOwner, true);
    return true;
}

void Frozen::Save(Buffer& buffer) const {
    Task::Save(buffer);
    SaveTimer(buffer, mLife);
}

bool Frozen::Load(Buffer& buffer) {
    return Task::Load(buffer) && LoadTimer(buffer, mLife, "Frozen", mUnitId);
}

// ---- Traitor

Traitor::Traitor() : Task(kTraitor, 0) {}

Traitor::Traitor(int32_t unitId, uint32_t lifeMs) : Task(kTraitor, unitId) {
    mLife.duration = lifeMs;
}

void Traitor::Announce(uint8_t state) const {
    WorldServerFront& server = GetServerFront();
    if (!server.IsServer() || !server.IsNetworked())
        return;
    // One byte for the message, one for the state and four for the unit's id make the 6 bytes.
    // State 1 means turned, 0 turned back.
    auto message = std::make_unique<Buffer>(6);
    message->WriteU8(kTraitorMessage);
    message->WriteU8(state);
    message->WriteU32(uint32_t(mUnitId));
    server.Broadcast(std::move(message));
}

bool Traitor::Start() {
    Task::Start();
    // Start may run again on the same task. The flag then keeps the 30 seconds from beginning anew
    // and the message from going out twice, while the steps below are repeated.
    if (!mAnnounced) {
        mLife.start = GetTaskClock();
        mAnnounced = 1;
        Announce(1);
    }
    GameThing* unit = GetUnit();
    if (Creature* creature = AsCreature(unit))
        creature->sv.mIsTraitor = 1;
    if (Actor* actor = AsActor(unit))
        actor->StopDriving();
    EnableOwner(mOwner, false);
    return true;
}

// Does no fighting itself: it looks for the nearest friend in contact and puts an attack on it in
// front of this task. With no unit, controller or friend it keeps waiting, and the timer still
// ends it.
int Traitor::Update() {
    const uint32_t now = GetTaskClock();
    if (mLife.HasExpired(now))
        return kDone;
    const GameThing* unit = GetUnit();
    if (!unit || !mOwner || !mOwner->GetContacts().Has(ContactInfo::kFriendsFlag))
        return kRunning;
    const int32_t victim = mOwner->GetContacts().NearestFriend(unit->s.mPosition, mUnitId);
    if (!victim)
        return kRunning;
    auto attack = std::make_unique<AttackObject>(mUnitId, victim, true);
    // Each attack lasts at most what is left of the treachery, so it never outlives it.
    const int64_t left = int64_t(mLife.duration) - int64_t(int32_t(now - mLife.start));
    // With 12000 of 30000 ms gone, the attack gets 18000. The sum is signed and held at 0 or
    // above, since a negative remainder would turn into a huge unsigned limit.
    attack->SetTimeLimit(uint32_t(std::max<int64_t>(left, 0)));
    mOwner->PushTaskFront(std::move(attack));
    return kRunning;
}

// Reverses Start. The message needs only the id, so it goes out even if the unit can no longer be
// found.
bool Traitor::End() {
    Announce(0);
    if (Creature* creature = AsCreature(GetUnit()))
        creature->sv.mIsTraitor = 0;
    EnableOwner(mOwner, true);
    return true;
}

void Traitor::Save(Buffer& buffer) const {
    Task::Save(buffer);
    SaveTimer(buffer, mLife);
}

bool Traitor::Load(Buffer& buffer) {
    return Task::Load(buffer) && LoadTimer(buffer, mLife, "Traitor", mUnitId);
}

// ---- Terrified

Terrified::Terrified() : Task(kTerrified, 0) {}

Terrified::Terrified(int32_t unitId, int32_t terrifierId)
    : Task(kTerrified, unitId), mTerrifierId(terrifierId) {}

uint64_t Terrified::GetPlanCount() {
    return gFlightPlans;
}

void Terrified::SetOwner(UnitAI* owner) {
    Task::SetOwner(owner);
    if (mFlee)
        mFlee->SetOwner(owner);
}

bool Terrified::Start() {
    Task::Start();
    mLife.start = GetTaskClock();
    EnableOwner(mOwner, false);
    return true;
}

// Has no time limit of its own: the flight ends when the unit or the terrifier is gone, or when
// the unit is out of its own sight range. The walk is aborted first in each of these cases.
int Terrified::Update() {
    GameThing* unit = GetUnit();
    const GameThing* terrifier = mTerrifierId ? FindGameObject(mTerrifierId) : nullptr;
    const Actor* actor = AsActor(unit);
    // For a unit that is not an actor the range is 0, so any distance on the ground ends the
    // flight.
    const float range = actor ? actor->mSightRange : 0.0f;
    if (!unit || !terrifier) {
        if (mFlee)
            mFlee->Abort();
        return kDone;
    }
    const Vector3 away = unit->s.mPosition - terrifier->s.mPosition;
    // Compares squares to avoid a root and leaves height out. With a range of 300, a gap of 200
    // gives 40000 against 90000, and the unit keeps fleeing.
    if (away.x * away.x + away.y * away.y > range * range) {
        if (mFlee)
            mFlee->Abort();
        return kDone;
    }
    const float length = away.Length();
    // If both stand on the same spot there is no direction away, so the unit flees along x instead
    // of dividing by zero.
    const Vector3 direction = length > 0.0f ? away * (1.0f / length) : Vector3(1.0f, 0.0f, 0.0f);
    // The refuge lies a full sight range beyond the unit: at a gap of 200 and a range of 300 it is
    // 500 from the terrifier, enough to end the flight.
    const Vector3 refuge = unit->s.mPosition + direction * range;
    const uint32_t now = GetTaskClock();
    if (!mFlee) {
        mFlee = std::make_unique<MoveToPosition>(mUnitId, refuge, true);
        mFlee->SetOwner(mOwner);
        mFlee->Start();
        mPlannedAt = now;
        ++gFlightPlans;
    } else if (now - mPlannedAt >= kReplanMs) {
        // The terrifier and the unit both move, so the existing walk is redirected every 500 ms or
        // so. Searching on each Update would cost far more, and the unsigned subtraction stays
        // right when the clock wraps.
        mFlee->RequestRoute(refuge, true);
        mPlannedAt = now;
        ++gFlightPlans;
    }
    RunMove(mFlee);
    return kRunning;
}

int Terrified::HandleEvent(const EventMsg& event) {
    return mFlee ? mFlee->HandleEvent(event) : 0;
}

bool Terrified::End() {
    // The creature keeps its own terrified state, which must be cleared along with the task.
    if (Creature* creature = AsCreature(GetUnit()))
        creature->SetTerrified(false, 0);
    EnableOwner(mOwner, true);
    return true;
}

void Terrified::Suspend() {
    Task::Suspend();
    if (mFlee)
        mFlee->Suspend();
}

// Here the walk comes before the timer, unlike in Distracted, and Load follows that order. The
// time of the last plan is left out, so a loaded flight is soon planned afresh.
void Terrified::Save(Buffer& buffer) const {
    Task::Save(buffer);
    SaveSubTask(buffer, mFlee.get());
    SaveTimer(buffer, mLife);
    buffer.WriteU32(uint32_t(mTerrifierId));
}

bool Terrified::Load(Buffer& buffer) {
    if (!Task::Load(buffer) ||
        !LoadSubTaskAs(buffer, kMoveToPosition, mFlee, "Terrified", mUnitId) ||
        !LoadTimer(buffer, mLife, "Terrified", mUnitId) ||
        !CheckRecordRoom(buffer, 4, "Terrified", mUnitId))
        return false;
    uint32_t terrifier = 0;
    buffer.ReadU32(terrifier);
    mTerrifierId = int32_t(terrifier);
    if (mFlee)
        mFlee->SetOwner(mOwner);
    return true;
}

// ---- Terrify

Terrify::Terrify() : Task(kTerrify, 0) {}

Terrify::Terrify(int32_t unitId) : Task(kTerrify, unitId) {}

// The whole effect happens here; Update reports kDone at once, and the creature carries the 30
// seconds itself.
bool Terrify::Start() {
    Task::Start();
    if (Creature* creature = AsCreature(GetUnit()))
        creature->StartTerrifying(kSeconds);
    return true;
}

// ---- Registration

void RegisterRuneEffectTasks() {
    // These makers build blank tasks with unit 0, whose contents Load then fills in.
    Task::RegisterKind(Task::kDistracted, [] { return std::unique_ptr<Task>(new Distracted); });
    Task::RegisterKind(Task::kFrozen, [] { return std::unique_ptr<Task>(new Frozen); });
    Task::RegisterKind(Task::kTraitor, [] { return std::unique_ptr<Task>(new Traitor); });
    Task::RegisterKind(Task::kTerrified, [] { return std::unique_ptr<Task>(new Terrified); });
    Task::RegisterKind(Task::kTerrify, [] { return std::unique_ptr<Task>(new Terrify); });
    using Made = std::unique_ptr<Task>;
    // These makers serve live orders instead: the unit comes from the controller and the life from
    // the class constants.
    SlaveCreatureAI::RegisterOrderTask(order_kind::kFrozen, [](SlaveCreatureAI& ai, const Order&) {
        return Made(new Frozen(ai.GetUnitId(), Frozen::kLifeMs));
    });
    SlaveCreatureAI::RegisterOrderTask(
        order_kind::kDistracted, [](SlaveCreatureAI& ai, const Order&) {
            return Made(new Distracted(ai.GetUnitId(), Distracted::kLifeMs));
        });
    SlaveCreatureAI::RegisterOrderTask(order_kind::kTraitor, [](SlaveCreatureAI& ai, const Order&) {
        return Made(new Traitor(ai.GetUnitId(), Traitor::kLifeMs));
    });
    SlaveCreatureAI::RegisterOrderTask(order_kind::kTerrify, [](SlaveCreatureAI& ai, const Order&) {
        return Made(new Terrify(ai.GetUnitId()));
    });
    SlaveCreatureAI::RegisterOrderTask(
        order_kind::kTerrified, [](SlaveCreatureAI& ai, const Order& order) {
            // The target of this order is the creature to flee from, not a unit to act on.
            return Made(new Terrified(ai.GetUnitId(), order.mTargetId));
        });
}
