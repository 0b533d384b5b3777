/*
 * Has a unit fetch a rune and bring it to its player's hive. AcquireRuneTask is a queue that
 * begins with a walk and a PickupRune; when the pickup finishes, it appends a DeliverRune, which
 * walks to the hive, lets go of the rune and stores it. The tasks keep ids and look the objects up
 * again on each use, so a rune, unit or hive that disappears midway is noticed. While it is
 * carried, rune and unit refer to each other, and both sides must be cleared together.
 */
#include "ai/RuneTasks.h"

#include "ai/UnitAI.h"
#include "foundation/Buffer.h"
#include "foundation/Debugger.h"
#include "server/ServerFront.h"
#include "units/Creature.h"
#include "units/HiveBld.h"
#include "units/UnitActions.h"
#include "world/BufferFields.h"
#include "world/ObjectTypeBits.h"
#include "world/Rune.h"

#include <cstring>

namespace {

// Replaces the usual search for a player's hive when set; null means GetPlayerHive is used.
HiveFinder gHiveFinder = nullptr;

Rune* FindRune(int32_t id) {
    GameThing* object = FindUnitObject(id);
    return object && (object->ObjectTypeBits & type_bits::kRune) ? static_cast<Rune*>(object)
                                                                 : nullptr;
}

Creature* AsCreature(GameThing* object) {
    return object && (object->ObjectTypeBits & type_bits::kCreature)
               ? static_cast<Creature*>(object)
               : nullptr;
}

HiveBld* AsHive(GameThing* object) {
    return object && (object->ObjectTypeBits & type_bits::kHiveBld) ? static_cast<HiveBld*>(object)
                                                                    : nullptr;
}

// Writes runeId only after a complete read, so a short record leaves the old id in place.
bool LoadRuneId(Buffer& buffer, int32_t& runeId, const char* record, int32_t unitId) {
    uint32_t id = 0;
    if (!CheckRecordRoom(buffer, 4, record, unitId) || !buffer.ReadU32(id))
        return false;
    runeId = int32_t(id);
    return true;
}

} // namespace

void SetHiveFinder(HiveFinder finder) {
    gHiveFinder = finder;
}

GameThing* FindPlayerHive(int32_t player) {
    return gHiveFinder ? gHiveFinder(player) : GetPlayerHive(player);
}

AcquireRuneTask::AcquireRuneTask() : TaskQueue(kAcquireRune, 0) {}

AcquireRuneTask::AcquireRuneTask(int32_t unitId, int32_t runeId)
    : TaskQueue(kAcquireRune, unitId), mRuneId(runeId) {}

// Returns null and fills error if the id is not a rune's. A missing unit is tolerated here and
// counts as radius 0; the queued tasks deal with it when they run.
std::unique_ptr<AcquireRuneTask> AcquireRuneTask::Make(int32_t unitId, const Vector3& runePosition,
                                                       int32_t runeId, std::string& error) {
    const Rune* rune = FindRune(runeId);
    if (!rune) {
        error = "AcquireRune():  " + std::to_string(runeId) + " is not a rune.  Aborting.";
        return nullptr;
    }
    std::unique_ptr<AcquireRuneTask> task(new AcquireRuneTask(unitId, runeId));
    const GameThing* unit = FindUnitObject(unitId);
    auto walk = std::make_unique<MoveToPosition>(unitId, runePosition, true);
    // The walk ends when the unit's edge reaches into the rune's share of its radius, since the
    // unit need not stand exactly on it.
    walk->SetArrivalRadius((unit ? unit->GetCollisionRadius() : 0.0f) +
                           kRuneRadiusShare * rune->GetCollisionRadius());
    task->Append(std::move(walk));
    task->Append(std::make_unique<PickupRune>(unitId, runeId));
    return task;
}

// The delivery is queued this late because it makes sense only with a hive and an existing rune.
// The text must match the name the pickup task reports, or no delivery is ever appended.
void AcquireRuneTask::OnFinished(const Task& task) {
    const GameThing* unit = GetUnit();
    if (std::strcmp(task.GetName(), "AcquireRune::PickupRune") == 0 && unit &&
        FindPlayerHive(unit->s.mPlayerId) && FindRune(mRuneId))
        Append(std::make_unique<DeliverRune>(mUnitId, mRuneId));
}

void AcquireRuneTask::Save(Buffer& buffer) const {
    Task::Save(buffer);
    // The id sits between the task's own record and the queue, and Load expects it there.
    buffer.WriteU32(uint32_t(mRuneId));
    SaveQueue(buffer);
}

bool AcquireRuneTask::Load(Buffer& buffer) {
    return Task::Load(buffer) && LoadRuneId(buffer, mRuneId, GetName(), mUnitId) &&
           LoadQueue(buffer);
}

PickupRune::PickupRune() : Task(kPickupRune, 0) {}

PickupRune::PickupRune(int32_t unitId, int32_t runeId)
    : Task(kPickupRune, unitId), mRuneId(runeId) {}

// Settled in a single step: it never reports kRunning, so the walk queued before it must have
// brought the unit close.
int PickupRune::Update() {
    Creature* unit = AsCreature(GetUnit());
    Rune* rune = FindRune(mRuneId);
    if (!unit || !rune)
        return kFailed;
    // Taken by a store or by someone else first.
    return unit->SetCarriedRune(rune) ? kDone : kFailed;
}

// Follows the rune's present position, not the one the walk was given; false leaves the argument
// untouched.
bool PickupRune::GetTargetPosition(Vector3& position) const {
    const Rune* rune = FindRune(mRuneId);
    if (!rune)
        return false;
    position = rune->s.mPosition;
    return true;
}

void PickupRune::Save(Buffer& buffer) const {
    Task::Save(buffer);
    buffer.WriteU32(uint32_t(mRuneId));
}

bool PickupRune::Load(Buffer& buffer) {
    return Task::Load(buffer) && LoadRuneId(buffer, mRuneId, GetName(), mUnitId);
}

DeliverRune::DeliverRune() : Task(kDeliverRune, 0) {}

DeliverRune::DeliverRune(int32_t unitId, int32_t runeId)
    : Task(kDeliverRune, unitId), mRuneId(runeId) {}

DeliverRune::~DeliverRune() {
    // A controller going with its unit answers no unit: the rune then frees itself.
    if (!mFinished && mOwner)
        if (Creature* unit = AsCreature(mOwner->GetUnit()); unit && unit->sv.mCarriedRune)
            unit->SetCarriedRune(nullptr);
}

void DeliverRune::SetOwner(UnitAI* owner) {
    Task::SetOwner(owner);
    if (mWalk)
        mWalk->SetOwner(owner);
}

// Marks the delivery as finished, then clears both ends of the link. The rune's carrier is cleared
// only if it is still this unit, as someone else may hold the rune by now.
void DeliverRune::DropRune() {
    mFinished = true;
    if (Rune* rune = FindRune(mRuneId); rune && rune->mCarrierId == uint32_t(mUnitId))
        rune->SetCarrier(nullptr);
    if (Creature* unit = AsCreature(GetUnit()))
        unit->SetCarriedRune(nullptr);
}

bool DeliverRune::Start() {
    mStarted = 1;
    if (mWalk)
        mWalk->Start();
    return true;
}

void DeliverRune::Suspend() {
    mStarted = 0;
    if (mWalk)
        mWalk->Suspend();
}

// Looks the hive up on each call, so losing it on the way ends the delivery with the rune dropped
// where the unit is.
int DeliverRune::Update() {
    const GameThing* unit = GetUnit();
    HiveBld* hive = AsHive(FindPlayerHive(unit ? unit->s.mPlayerId : 0));
    if (!unit || !hive) {
        DropRune();
        return kDone;
    }
    if (!mWalk) {
        mWalk = std::make_unique<MoveToObject>(mUnitId, hive->s.mId);
        mWalk->SetOwner(mOwner);
        // The unit cannot enter the hive, so it stops at the hive's radius plus a share of its
        // own.
        mWalk->SetArrivalDistance(hive->GetCollisionRadius() +
                                  kUnitRadiusShare * unit->GetCollisionRadius());
        mWalk->Start();
    }
    const int status = mWalk->Update();
    // A walk still running or failed passes its status straight on; only arrival leads to the
    // handover.
    if (status != kDone)
        return status;
    Rune* rune = FindRune(mRuneId);
    // Carrying ends before storing begins, so the rune never has a carrier and a store at once.
    DropRune();
    // AddRune may refuse when no slot is free. The rune then has neither carrier nor store and
    // stays at the hive, and the task still counts as done.
    if (rune && hive->AddRune(rune)) {
        rune->SetStore(hive);
        hive->SendRuneSlots();
    } else if (rune) {
        gDebugger << "DeliverRune: hive " << hive->s.mId << " has no free slot for rune " << mRuneId
                  << "; it stays at the hive\n"
                  << std::flush;
        gDebugger.Flush();
    }
    return kDone;
}

// Before the first Update there is no walk, and events go unanswered with 0.
int DeliverRune::HandleEvent(const EventMsg& event) {
    return mWalk ? mWalk->HandleEvent(event) : 0;
}

bool DeliverRune::GetTargetPosition(Vector3& position) const {
    const GameThing* unit = GetUnit();
    const GameThing* hive = unit ? FindPlayerHive(unit->s.mPlayerId) : nullptr;
    if (!hive)
        return false;
    position = hive->s.mPosition;
    return true;
}

// Without a unit or a hive the icon is an empty string.
String DeliverRune::GetTargetIcon() const {
    const GameThing* unit = GetUnit();
    const GameThing* hive = unit ? FindPlayerHive(unit->s.mPlayerId) : nullptr;
    return hive ? IconOfObject(hive->s.mId) : String();
}

void DeliverRune::Save(Buffer& buffer) const {
    Task::Save(buffer);
    buffer.WriteU32(uint32_t(mRuneId));
    // The walk may still be null if the delivery has not been updated yet; Load then leaves it to
    // Update to make one.
    SaveSubTask(buffer, mWalk.get());
}

bool DeliverRune::Load(Buffer& buffer) {
    if (!Task::Load(buffer) || !LoadRuneId(buffer, mRuneId, GetName(), mUnitId) ||
        !LoadSubTaskAs(buffer, kMoveToObject, mWalk, GetName(), mUnitId))
        return false;
    // Repeats the assignment for the sake of the walk just loaded, which receives the controller
    // this way.
    SetOwner(mOwner);
    return true;
}
