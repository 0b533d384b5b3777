/*
 * Moves a unit relative to another object, towards it or away from it. A chase looks up the
 * target's position on each update and gives the unit a fresh drive order until the gap is smaller
 * than the unit's collision radius. A scatter picks one destination, hands it to a MoveToPosition
 * subtask and from then on passes that subtask's status on. Objects are looked up by id each time
 * and not kept as pointers, so one that has gone shows up as null.
 */
#include "ai/FollowTasks.h"

#include "ai/SlaveCreatureAI.h"
#include "foundation/Buffer.h"
#include "foundation/Random.h"
#include "world/Actor.h"
#include "world/BufferFields.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"

Follow::Follow() : Task(kFollow, 0) {}

Follow::Follow(int32_t unitId, int32_t targetId) : Task(kFollow, unitId), mTargetId(targetId) {}

int Follow::Update() {
    const GameThing* target = FindGameObject(mTargetId);
    GameThing* unit = GetUnit();
    if (!target || !unit)
        return kFailed;
    const float reach = unit->GetCollisionRadius();
    // Squared values are compared, which spares a square root. The test is strict: with a radius
    // of 3 the chase ends at a distance of 2.9 but not at exactly 3.
    if (DistanceSquared(unit->s.mPosition, target->s.mPosition) < reach * reach)
        return kDone;
    // The type bit guards the cast. A unit that is not an actor gets no drive order, and the task
    // stays running.
    if (unit->ObjectTypeBits & type_bits::kActor)
        static_cast<Actor*>(unit)->DriveTo(target->s.mPosition, true);
    return kRunning;
}

void Follow::Save(Buffer& buffer) const {
    Task::Save(buffer);
    buffer.WriteU32(uint32_t(mTargetId));
}

bool Follow::Load(Buffer& buffer) {
    if (!Task::Load(buffer) || !CheckRecordRoom(buffer, 4, "Follow", mUnitId))
        return false;
    uint32_t target = 0;
    buffer.ReadU32(target);
    mTargetId = int32_t(target);
    return true;
}

Scatter::Scatter() : Task(kScatter, 0) {}

Scatter::Scatter(int32_t unitId, float distance) : Task(kScatter, unitId), mDistance(distance) {}

void Scatter::SetOwner(UnitAI* owner) {
    Task::SetOwner(owner);
    if (mSubTask)
        mSubTask->SetOwner(owner);
}

const GameThing* Scatter::FindThreat(const GameThing& unit) const {
    if (!mOwner)
        return nullptr;
    const ContactInfo& contacts = mOwner->GetContacts();
    int32_t id = contacts.NearestHostileCreature(unit.s.mPosition);
    if (!id)
        id = ContactInfo::Nearest(contacts.Creatures(), unit.s.mPosition, unit.s.mId);
    return FindGameObject(id);
}

int Scatter::Update() {
    // Once the subtask exists its status decides the outcome; mAborted is looked at only before
    // that, because Abort also goes to the subtask.
    if (mSubTask) {
        const int status = mSubTask->Update();
        if (status == kDone)
            mSubTask->End();
        return status;
    }
    if (IsAborted())
        return kAborted;
    const GameThing* unit = GetUnit();
    if (!unit)
        return kAborted;
    if (mDistance < 0.0f) // loaded before it moved: the distance a scatter order gives
        mDistance = unit->GetCollisionRadius() * SlaveCreatureAI::kScatterRadii;
    const GameThing* threat = FindThreat(*unit);
    Vector3 direction;
    // With the threat at (10, 0, 0) and the unit at (13, 4, 0) the difference is (3, 4, 0), its
    // length 5 and the direction (0.6, 0.8, 0). A distance of 20 then gives the destination (25,
    // 20, 0).
    if (threat && (threat->ObjectTypeBits & type_bits::kCreature))
        direction = unit->s.mPosition - threat->s.mPosition;
    else
        direction = Vector3(Random::Range(0.0f, 1.0f), Random::Range(0.0f, 1.0f), 0.0f);
    const float length = direction.Length();
    // Two objects on the same spot give a zero vector, which must not be divided by its length;
    // the destination is then the unit's own position.
    if (length > 0.0f)
        direction = direction * (1.0f / length);
    mSubTask =
        std::make_unique<MoveToPosition>(mUnitId, unit->s.mPosition + direction * mDistance, true);
    mSubTask->SetOwner(mOwner);
    mSubTask->Start();
    return kRunning;
}

void Scatter::Abort() {
    if (mSubTask)
        mSubTask->Abort();
    mAborted = 1;
}

void Scatter::Save(Buffer& buffer) const {
    // The distance is not part of the record. A scatter loaded without a subtask keeps the
    // negative default, and Update works the distance out again.
    Task::Save(buffer);
    SaveSubTask(buffer, mSubTask.get());
}

bool Scatter::Load(Buffer& buffer) {
    if (!Task::Load(buffer) ||
        !LoadSubTaskAs(buffer, kMoveToPosition, mSubTask, "Scatter", mUnitId))
        return false;
    if (mSubTask)
        mSubTask->SetOwner(mOwner);
    return true;
}

void RegisterFollowTasks() {
    Task::RegisterKind(Task::kFollow, [] { return std::unique_ptr<Task>(new Follow); });
    Task::RegisterKind(Task::kScatter, [] { return std::unique_ptr<Task>(new Scatter); });
    SlaveCreatureAI::RegisterOrderTask(order_kind::kScatter, [](SlaveCreatureAI& ai, const Order&) {
        return std::unique_ptr<Task>(new Scatter(ai.GetUnitId(), ai.GetScatterDistance()));
    });
}
