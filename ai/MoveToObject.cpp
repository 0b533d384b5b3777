/*
 * Chases an object known by its id. Both ways of updating end in one step, which finishes when the
 * unit is close enough and otherwise steers an inner walk to a point. That walk is created the
 * first time the target is out of reach, and from then on its status is the chase's own. The place
 * and time of the last route decide whether a new one is due. Starts, suspensions, aborts and
 * events are passed on to the walk once it exists.
 */
#include "ai/MoveToObject.h"

#include "foundation/Buffer.h"
#include "world/Actor.h"
#include "world/BufferFields.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"

#include <algorithm>

namespace {

float gLowGroundHeight = 0.0f;

constexpr float kUnmoved = 1.0f;             // 1 squared
constexpr float kFarTarget = 1960000.0f;     // 1400 squared
constexpr float kFarTargetSlack = 160000.0f; // 400 squared
constexpr float kNearTarget = 40000.0f;      // 200 squared
constexpr float kMidTargetSlack = 10000.0f;  // 100 squared

} // namespace

MoveToObject::MoveToObject() : Task(kMoveToObject, 0) {}

MoveToObject::MoveToObject(int32_t unitId, int32_t targetId)
    : Task(kMoveToObject, unitId), mTargetId(targetId) {
    if (const GameThing* target = FindGameObject(targetId))
        mRoutedTarget = target->s.mPosition;
}

void MoveToObject::SetObstacleHeightValue(float value) {
    // Halved, clamped, then cut to a whole number: 101 gives 50, and 600 gives 255.
    gLowGroundHeight = float(int(std::clamp(value * 0.5f, 0.0f, 255.0f)));
}

float MoveToObject::GetLowGroundHeight() {
    return gLowGroundHeight;
}

bool MoveToObject::IsLowGround(const Vector3& position) {
    return GetWorldGround().GetFileHeight(position.x, position.y) < gLowGroundHeight;
}

// The tests run in order, on squared distances. A target 500 away that moved 90 keeps its route
// (8100 is not above 10000); one that moved 150 gets a path search. Nearer than 200, a move of 1
// up to 400 is driven straight. Low ground comes first, so even a still target there is routed to
// again.
MoveToObject::Reroute MoveToObject::DecideReroute(float moved, float apart, bool lowTarget) {
    if (lowTarget)
        return kRouteWithPath;
    if (moved < kUnmoved)
        return kKeepRoute;
    if (apart > kFarTarget && moved < kFarTargetSlack)
        return kKeepRoute;
    if (apart >= kNearTarget)
        return moved > kMidTargetSlack ? kRouteWithPath : kKeepRoute;
    return moved >= kFarTargetSlack ? kRouteWithPath : kDriveStraight;
}

void MoveToObject::SetOwner(UnitAI* owner) {
    Task::SetOwner(owner);
    if (mSubTask)
        mSubTask->SetOwner(owner);
}

bool MoveToObject::Start() {
    if (mSubTask)
        mSubTask->Start();
    return Task::Start();
}

// Needs the walk to exist. Place and time are recorded together, as the next decision measures
// from both.
void MoveToObject::RouteTo(const Vector3& target, bool withPath) {
    mSubTask->RequestRoute(target, withPath);
    mRoutedTarget = target;
    mRoutedAt = GetTaskClock();
}

int MoveToObject::Update() {
    if (IsAborted())
        return kAborted;
    if (!HasStarted())
        Start();
    return Chase(GetUnit(), FindGameObject(mTargetId));
}

int MoveToObject::UpdateOn(GameThing& unit, const GameThing& target) {
    // A start drives the unit: what was looked up before it is looked up again after.
    if (IsAborted() || !HasStarted())
        return Update();
    return Chase(&unit, &target);
}

int MoveToObject::Chase(GameThing* unit, const GameThing* target) {
    if (!target || !unit) {
        // The walk is not run on this path, so the drive is stopped here.
        if (unit && (unit->ObjectTypeBits & type_bits::kActor))
            static_cast<Actor*>(unit)->StopDriving();
        return unit ? kFailed : kAborted;
    }
    const Vector3& goal = target->s.mPosition;
    const float dx = unit->s.mPosition.x - goal.x, dy = unit->s.mPosition.y - goal.y;
    // Height is left out here, while the reroute decision below measures in three dimensions.
    if (dx * dx + dy * dy <= mArrivalDistance * mArrivalDistance) {
        if (unit->ObjectTypeBits & type_bits::kActor)
            static_cast<Actor*>(unit)->StopDriving();
        return kDone;
    }
    if (!mSubTask) {
        mSubTask = std::make_unique<MoveToPosition>(mUnitId, goal, true);
        mSubTask->SetOwner(mOwner);
        NoteSubTaskChanged();
        // Replaces the radius the walk took from the unit's own width.
        mSubTask->SetArrivalRadius(mArrivalDistance);
        RouteTo(goal, true);
    } else {
        // A target on low ground is routed to often, but not every tick. The clock is asked
        // first: the ground under the target is a wait on memory, each tick of every chase.
        const bool low = GetTaskClock() - mRoutedAt >= kLowTargetRerouteMs && IsLowGround(goal);
        const Reroute decision = DecideReroute((goal - mRoutedTarget).LengthSquared(),
                                               (goal - unit->s.mPosition).LengthSquared(), low);
        if (decision != kKeepRoute)
            RouteTo(goal, decision == kRouteWithPath);
    }
    return WalksUnit() ? mSubTask->UpdateOn(*unit) : mSubTask->Update();
}

int MoveToObject::HandleEvent(const EventMsg& event) {
    return mSubTask ? mSubTask->HandleEvent(event) : 0;
}

void MoveToObject::Abort() {
    if (mSubTask)
        mSubTask->Abort();
    mAborted = 1;
}

void MoveToObject::Suspend() {
    // With the flag cleared, the next update calls Start again, and the walk plans its route anew.
    mStarted = 0;
    if (mSubTask)
        mSubTask->Suspend();
}

bool MoveToObject::GetTargetPosition(Vector3& position) const {
    const GameThing* target = FindGameObject(mTargetId);
    if (!target)
        return false;
    position = target->s.mPosition;
    return true;
}

void MoveToObject::Save(Buffer& buffer) const {
    Task::Save(buffer);
    buffer.WriteU32(uint32_t(mTargetId));
    buffer.WriteF32(mArrivalDistance);
    SaveSubTask(buffer, mSubTask.get());
    WriteField(buffer, mRoutedTarget);
}

bool MoveToObject::Load(Buffer& buffer) {
    // Reads in the order Save writes; the 8 bytes are the target id and the arrival distance.
    if (!Task::Load(buffer) || !CheckRecordRoom(buffer, 8, "MoveToObject", mUnitId))
        return false;
    uint32_t target = 0;
    buffer.ReadU32(target);
    buffer.ReadF32(mArrivalDistance);
    mTargetId = int32_t(target);
    const bool walkRead = LoadSubTaskAs(buffer, kMoveToPosition, mSubTask, "MoveToObject", mUnitId);
    // Called before the result is tested, so it also runs after a failed read.
    NoteSubTaskChanged();
    if (!walkRead || !CheckRecordRoom(buffer, 12, "MoveToObject", mUnitId))
        return false;
    if (mSubTask)
        mSubTask->SetOwner(mOwner);
    ReadField(buffer, mRoutedTarget);
    return true;
}
