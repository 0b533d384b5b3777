/*
 * Walks a unit to an anima crystal and turns the crystal into anima for the unit's player.
 * CollectCrystal queues two steps, a MoveToPosition and then a PickupObject, which keeps only the
 * crystal's id and looks the object up anew each time it needs it. Animation events drive the
 * pick-up: the trigger pays for the crystal and removes it, and the animation's end lets Update
 * finish or start over. A crystal that vanishes meanwhile ends the pick-up unpaid.
 */
#include "ai/CrystalTasks.h"

#include "ai/AnimaAccounts.h"
#include "ai/EventMsg.h"
#include "ai/MoveToPosition.h"
#include "foundation/Buffer.h"
#include "units/UnitActions.h"
#include "world/BufferFields.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/Scenery.h"
#include "world/WorldGame.h"
#include "world/WorldSound.h"

namespace {

constexpr const char* kEatSound = "aaaeat.wav";

// A crystal still in the game: one already taken is inactive until it is purged.
AnimaCrystal* FindCrystal(int32_t id) {
    GameThing* object = FindUnitObject(id);
    return object && (object->ObjectTypeBits & type_bits::kAnimaCrystal) && object->s.mbActive
               ? static_cast<AnimaCrystal*>(object)
               : nullptr;
}

} // namespace

void PlayTaskAnimation(Task& task, int32_t animation) {
    GameThing* unit = task.GetUnit();
    auto* body = unit && (unit->ObjectTypeBits & type_bits::kVObject) ? static_cast<VObject*>(unit)
                                                                      : nullptr;
    // A unit busy with a motion it may not break off ends it first; its end starts this again.
    if (body && body->GetAnimationLastFrame(animation) >= 0) {
        body->SetAnimation(animation, false, false);
    } else {
        // Both events reach the task inside this call, trigger first, so a unit without the motion
        // still gets its effect: a PickupObject takes its crystal here and is done at its next
        // Update.
        task.HandleEvent(AnimationTrigger(uint32_t(animation), 1));
        task.HandleEvent(AnimationFinished(uint32_t(animation)));
    }
}

CollectCrystal::CollectCrystal() : TaskQueue(kCollectCrystal, 0) {}

CollectCrystal::CollectCrystal(int32_t unitId, int32_t crystalId)
    : TaskQueue(kCollectCrystal, unitId) {
    AddCrystal(crystalId);
}

int32_t CollectCrystal::FindNearestCrystal(const Vector3& point, float radius) {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    if (!objects)
        return 0;
    CollisionHits hits;
    objects->GetCollisionDetector().CollectInRadius(hits, point, radius);
    int32_t nearest = 0;
    float best = 0.0f;
    hits.ForEach([&](GameThing* object) {
        if (!(object->ObjectTypeBits & type_bits::kAnimaCrystal) || !object->s.mbActive)
            return;
        const float d = DistanceSquared(object->s.mPosition, point);
        // The first crystal found is taken at any distance, and later ones only when strictly
        // nearer: squared distances 25, 9 and 9 leave the second.
        if (!nearest || d < best)
            nearest = object->s.mId, best = d;
    });
    return nearest;
}

std::unique_ptr<CollectCrystal> CollectCrystal::Nearest(int32_t unitId) {
    const GameThing* unit = FindUnitObject(unitId);
    const int32_t crystal = unit ? FindNearestCrystal(unit->s.mPosition, kSearchRadius) : 0;
    // With no crystal in range the id is 0: a task still comes back, but AddCrystal has marked it
    // aborted.
    return std::make_unique<CollectCrystal>(unitId, crystal);
}

void CollectCrystal::AddCrystal(int32_t crystalId) {
    const AnimaCrystal* crystal = FindCrystal(crystalId);
    const GameThing* unit = GetUnit();
    if (!crystal || !unit) {
        mAborted = 1;
        return;
    }
    auto walk = std::make_unique<MoveToPosition>(mUnitId, crystal->s.mPosition, true);
    // Radii of 2 for the unit and 4 for the crystal give 2 + 1.25 * 4 = 7, so the walk may end
    // just before the two would touch at 6.
    walk->SetArrivalRadius(unit->GetCollisionRadius() +
                           kCrystalRadiusShare * crystal->GetCollisionRadius());
    Append(std::move(walk));
    Append(std::make_unique<PickupObject>(mUnitId, crystalId));
}

PickupObject::PickupObject() : Task(kPickupObject, 0) {}

PickupObject::PickupObject(int32_t unitId, int32_t crystalId)
    : Task(kPickupObject, unitId), mCrystalId(crystalId) {}

bool PickupObject::Start() {
    mStarted = 1;
    // Cleared before the animation is asked for, since its events may arrive during that call and
    // set both flags again.
    mAnimFinished = mDone = 0;
    PlayTaskAnimation(*this, kPickupAnimation);
    return true;
}

int PickupObject::Update() {
    if (!mAnimFinished)
        return kRunning;
    if (mDone)
        return kDone;
    Start(); // the pick-up ended before the crystal was reached: once more
    return kRunning;
}

int PickupObject::HandleEvent(const EventMsg& event) {
    if (event.GetType() == EventMsg::kAnimationFinished)
        mAnimFinished = 1;
    // Looked up at every event, before the trigger is weighed: when another unit has taken the
    // crystal, mDone is set here and the trigger pays nothing.
    if (!FindCrystal(mCrystalId))
        mDone = 1;
    if (event.GetType() == EventMsg::kAnimationTrigger &&
        event.mValues[0] == uint32_t(kPickupAnimation) && !mDone)
        TakeCrystal();
    return 0;
}

void PickupObject::TakeCrystal() {
    // Set before anything else, so a further trigger of the same motion does not pay twice.
    mDone = 1;
    AnimaCrystal* crystal = FindCrystal(mCrystalId);
    const GameThing* unit = GetUnit();
    if (!crystal || !unit)
        return;
    WorldSound& sound = GetWorldSound();
    sound.PlaySoundAt(sound.RegisterSound(kEatSound), unit->s.mPosition);
    // Paid before the removal below, because amount and kind are read from the crystal itself.
    GetAnimaAccounts().Credit(unit->s.mPlayerId, float(crystal->mAnimaAmount), crystal->mAnimaKind);
    RemoveUnitObject(*crystal);
    // Out of the game at once (inactive), so that no one else is paid for it this frame.
    if (ObjectDatabase* objects = GetWorldGame().GetObjects())
        objects->MarkForRemoval(objects->Find(mCrystalId));
}

bool PickupObject::GetTargetPosition(Vector3& position) const {
    // Unlike FindCrystal this accepts an inactive crystal, so a position is given as long as the
    // object can be found.
    const GameThing* crystal = FindUnitObject(mCrystalId);
    if (!crystal)
        return false;
    position = crystal->s.mPosition;
    return true;
}

void PickupObject::Save(Buffer& buffer) const {
    Task::Save(buffer);
    buffer.WriteU32(uint32_t(mCrystalId));
    buffer.WriteU8(mDone);
    buffer.WriteU8(mAnimFinished);
}

bool PickupObject::Load(Buffer& buffer) {
    // The 6 bytes are the id's 4 and one for each flag, in the order Save writes them.
    if (!Task::Load(buffer) || !CheckRecordRoom(buffer, 6, GetName(), mUnitId))
        return false;
    uint32_t crystal = 0;
    buffer.ReadU32(crystal);
    buffer.ReadU8(mDone);
    buffer.ReadU8(mAnimFinished);
    mCrystalId = int32_t(crystal);
    return true;
}
