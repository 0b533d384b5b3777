/*
 * Keeps a unit near an object or a point and switches it between staying there and fighting. Each
 * guard owns a movement subtask and at times an attack subtask; an attack that ends, or that leads
 * the unit past the chase limit, is dropped, and Start runs again. Attacks begin in Update, from
 * the owner's contacts, or in HandleEvent. The object guard also stays on the listener list of the
 * guarded unit's controller, which Update renews. Subtasks share the guard's owner, so it is
 * handed on whenever a subtask is made or loaded.
 */
#include "ai/GuardTasks.h"

#include "ai/CombatOdds.h"
#include "ai/EventMsg.h"
#include "ai/UnitAI.h"
#include "foundation/Buffer.h"
#include "units/UnitActions.h"
#include "world/Actor.h"
#include "world/BufferFields.h"
#include "world/GameThing.h"
#include "world/ObjectTypeBits.h"

#include <algorithm>
#include <vector>

namespace {

constexpr float kChaseLimitSquared = 250000.0f; // 500 units

bool IsVisibleObject(const GameThing* object) {
    return object && (object->ObjectTypeBits & type_bits::kVObject);
}

} // namespace

// The comparison is strict: a unit 300 units away along x and 400 along y gives 90000 + 160000 =
// 250000, which still counts as near.
bool IsFarFromPost(const Vector3& point, int32_t unitId) {
    const GameThing* unit = FindUnitObject(unitId);
    return unit && DistanceSquared(unit->s.mPosition, point) > kChaseLimitSquared;
}

GuardObject::GuardObject() : Task(kGuardObject, 0) {}

GuardObject::GuardObject(int32_t unitId, int32_t guardedId)
    : Task(kGuardObject, unitId), mGuardedId(guardedId) {}

void GuardObject::SetOwner(UnitAI* owner) {
    Task::SetOwner(owner);
    if (mFollow)
        mFollow->SetOwner(owner);
    if (mAttack)
        mAttack->SetOwner(owner);
}

// Compares the controller's list with the wish before changing it, so the call that Update repeats
// has no effect while the list is right. mListening ends up true only if listening was asked for
// and a controller was found.
void GuardObject::Listen(bool listen) {
    GameThing* guarded = FindUnitObject(mGuardedId);
    UnitAI* controller = guarded ? UnitAI::ControllerOf(*guarded) : nullptr;
    mListening = listen && controller;
    if (!controller)
        return;
    const std::vector<int32_t>& listeners = controller->GetListeners();
    const bool heard = std::find(listeners.begin(), listeners.end(), mUnitId) != listeners.end();
    if (listen != heard)
        controller->SetListener(mUnitId, listen);
}

// Runs again after each fight, not just once. A guarded object that is missing or not a VObject
// marks the guard aborted and makes the start fail.
bool GuardObject::Start() {
    mStarted = 1;
    const GameThing* guarded = FindUnitObject(mGuardedId);
    if (!IsVisibleObject(guarded)) {
        mAborted = 1;
        return false;
    }
    Listen(true);
    if (mAttack)
        mAttack->Start();
    return true;
}

// Assigning the new task destroys an attack already in progress, so there is one target at a time.
void GuardObject::StartAttack(int32_t targetId) {
    mAttack = std::make_unique<AttackObject>(mUnitId, targetId, true);
    mAttack->SetOwner(mOwner);
    mAttack->Start();
}

int GuardObject::Update() {
    const GameThing* guarded = FindUnitObject(mGuardedId);
    if (!guarded)
        return kAborted;
    // The post is where the guarded object stands now, so the chase limit moves along with it.
    const Vector3 post = guarded->s.mPosition;
    // Every new order of the charge drops its listeners: the guard signs on again.
    if (!IsAborted())
        Listen(true);
    if (mAttack) {
        // Tested before the attack gets its update, so a guard that has strayed too far does not
        // fight on for another step. Following resumes with the next update.
        if (IsFarFromPost(post, mUnitId)) {
            mAttack.reset();
            Start();
            return kRunning;
        }
        if (mAttack->Update() == kRunning)
            return kRunning;
        mAttack.reset();
        Start();
    } else if (!IsFarFromPost(post, mUnitId) && mOwner &&
               mOwner->GetContacts().Has(ContactInfo::kHostileTargetsFlag)) {
        // Nearest to the guarded object, not to the guard. An id of 0 means there is none, and the
        // guard goes on to follow.
        if (const int32_t enemy = mOwner->GetContacts().NearestHostileTarget(post)) {
            StartAttack(enemy);
            return kRunning;
        }
    }
    if (IsAborted())
        return kAborted;
    if (!mFollow) {
        const GameThing* unit = GetUnit();
        // Worked out once, when the follow task is made: collision radii of 5 and 8 give 4 * 13 =
        // 52.
        mKeepDistance =
            unit ? kKeepFactor * (unit->GetCollisionRadius() + guarded->GetCollisionRadius())
                 : 0.0f;
        mFollow = std::make_unique<MoveToObject>(mUnitId, mGuardedId);
        mFollow->SetOwner(mOwner);
        mFollow->SetArrivalDistance(mKeepDistance);
    }
    // The status is ignored on purpose of the guard: reaching the object ends the walk but not the
    // watch, so the task stays running.
    mFollow->Update();
    return kRunning;
}

// The subtasks hear the event first. A kGuardedAttacked event then replaces the current attack, if
// there is one, with an attack on the event's object.
int GuardObject::HandleEvent(const EventMsg& event) {
    if (mFollow)
        mFollow->HandleEvent(event);
    if (mAttack)
        mAttack->HandleEvent(event);
    if (event.GetType() == EventMsg::kGuardedAttacked)
        StartAttack(event.mObject);
    return 0;
}

bool GuardObject::End() {
    if (!IsVisibleObject(FindUnitObject(mGuardedId)))
        return false;
    Listen(false);
    return true;
}

// Setting mAborted matters for the listener list too: without it the next Update would sign the
// guard on again.
void GuardObject::Abort() {
    const GameThing* guarded = FindUnitObject(mGuardedId);
    if (guarded && (guarded->ObjectTypeBits & type_bits::kCreature))
        Listen(false);
    if (mFollow)
        mFollow->Abort();
    if (mAttack)
        mAttack->Abort();
    mAborted = 1;
}

bool GuardObject::GetTargetPosition(Vector3& position) const {
    const GameThing* guarded = FindUnitObject(mGuardedId);
    if (!guarded)
        return false;
    position = guarded->s.mPosition;
    return true;
}

void GuardObject::Save(Buffer& buffer) const {
    Task::Save(buffer);
    buffer.WriteU32(uint32_t(mGuardedId));
    buffer.WriteF32(mKeepDistance);
    SaveSubTask(buffer, mFollow.get());
    SaveSubTask(buffer, mAttack.get());
}

bool GuardObject::Load(Buffer& buffer) {
    // The 8 bytes are the guarded id and the keep distance. The follow and attack subtasks come
    // after them, in the order Save wrote them.
    if (!Task::Load(buffer) || !CheckRecordRoom(buffer, 8, "Guard", mUnitId))
        return false;
    uint32_t guarded = 0;
    buffer.ReadU32(guarded);
    buffer.ReadF32(mKeepDistance);
    mGuardedId = int32_t(guarded);
    if (!LoadSubTaskAs(buffer, kMoveToObject, mFollow, "Guard", mUnitId) ||
        !LoadSubTaskAs(buffer, kAttackObject, mAttack, "Guard", mUnitId))
        return false;
    // Hands the owner to the subtasks that were just loaded.
    SetOwner(mOwner);
    return true;
}

GuardPosition::GuardPosition() : Task(kGuardPosition, 0) {}

GuardPosition::GuardPosition(int32_t unitId, const Vector3& post)
    : Task(kGuardPosition, unitId), mPost(post) {}

void GuardPosition::SetOwner(UnitAI* owner) {
    Task::SetOwner(owner);
    if (mMove)
        mMove->SetOwner(owner);
    if (mAttack)
        mAttack->SetOwner(owner);
}

// A collision radius of 6 gives a guard radius of 60. A missing unit gives 0.
float GuardPosition::GetGuardRadius() const {
    const GameThing* unit = GetUnit();
    return unit ? kGuardFactor * unit->GetCollisionRadius() : 0.0f;
}

bool GuardPosition::Start() {
    mStarted = 1;
    if (!mMove) {
        mMove = std::make_unique<MoveToPosition>(mUnitId, mPost, true);
        mMove->SetOwner(mOwner);
        // Half the guard radius makes the walk end well inside the circle that Update counts as
        // being at the post: with a guard radius of 60 the unit walks on until it is within 30.
        mMove->SetArrivalRadius(0.5f * GetGuardRadius());
    }
    mMove->Start();
    if (mAttack)
        mAttack->Start();
    return true;
}

void GuardPosition::StartAttack(int32_t targetId) {
    mAttack = std::make_unique<AttackObject>(mUnitId, targetId, true);
    mAttack->SetOwner(mOwner);
    mAttack->Start();
}

int GuardPosition::Update() {
    if (IsAborted())
        return kAborted;
    if (!HasStarted())
        Start();
    const GameThing* unit = GetUnit();
    const float radius = GetGuardRadius();
    // Measured on the ground, so height does not matter here, while the chase limit counts it. A
    // missing unit counts as away from its post.
    const bool atPost = unit && GroundDistanceSquared(unit->s.mPosition, mPost) <= radius * radius;
    // While a fight is on the guard chases its target, as far as the chase limit.
    if (!atPost && !mAttack) {
        const int status = mMove->Update();
        if (status == kFailed)
            return kFailed;
        // A unit pushed off its post once its walk there had ended (or stopped) walks back.
        const bool walking = unit && (unit->ObjectTypeBits & type_bits::kActor) &&
                             static_cast<const Actor*>(unit)->IsMoving();
        if (unit && (status == kDone || !walking))
            mMove->RequestRoute(mPost, true);
        return kRunning;
    }
    if (mAttack) {
        // The distance is tested first, so beyond the limit the attack gets no further update. In
        // either case Start sends the unit back to its post.
        if (IsFarFromPost(mPost, mUnitId) || mAttack->Update() != kRunning) {
            mAttack.reset();
            Start();
        }
        return kRunning;
    }
    if (mOwner && mOwner->GetContacts().Has(ContactInfo::kHostileTargetsFlag)) {
        const int32_t enemyId = mOwner->GetContacts().NearestHostileTarget(mPost);
        const GameThing* enemy = FindUnitObject(enemyId);
        // The contact nearest to the post must also stand inside the guard radius: with a radius
        // of 60 an enemy 45 away is attacked and one 75 away is left alone.
        if (enemy && GroundDistanceSquared(enemy->s.mPosition, mPost) <= radius * radius)
            StartAttack(enemyId);
    }
    return kRunning;
}

int GuardPosition::HandleEvent(const EventMsg& event) {
    if (event.GetType() == EventMsg::kWaypointReached && mMove)
        return mMove->HandleEvent(event);
    // Being attacked starts a fight without the guard radius test, but only if no fight is on and
    // the contacts hold a hostile target.
    if (event.GetType() == EventMsg::kAttacked && !mAttack && mOwner &&
        mOwner->GetContacts().Has(ContactInfo::kHostileTargetsFlag))
        StartAttack(event.mObject);
    return 0;
}

// Update checks the flag before anything else, so an attack in progress gets no more updates
// either.
void GuardPosition::Abort() {
    mAborted = 1;
    if (mMove)
        mMove->Abort();
}

bool GuardPosition::GetTargetPosition(Vector3& position) const {
    position = mPost;
    return true;
}

void GuardPosition::Save(Buffer& buffer) const {
    Task::Save(buffer);
    WriteField(buffer, mPost);
    SaveSubTask(buffer, mMove.get());
    SaveSubTask(buffer, mAttack.get());
}

bool GuardPosition::Load(Buffer& buffer) {
    // The 12 bytes are the three coordinates of the post, which Save writes ahead of the subtasks.
    if (!Task::Load(buffer) || !CheckRecordRoom(buffer, 12, "Guard", mUnitId))
        return false;
    ReadField(buffer, mPost);
    if (!LoadSubTaskAs(buffer, kMoveToPosition, mMove, "Guard", mUnitId) ||
        !LoadSubTaskAs(buffer, kAttackObject, mAttack, "Guard", mUnitId))
        return false;
    SetOwner(mOwner);
    return true;
}
