#include "ai/MoveToPosition.h"

#include "ai/EventMsg.h"
#include "ai/UnitAI.h"
#include "foundation/Buffer.h"
#include "world/Actor.h"
#include "world/BufferFields.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"

#include <cmath>
#include <cstdint>

namespace {

// Longest route a record may carry: far beyond any path search's, small enough to refuse junk.
constexpr uint32_t kMaxRoutePoints = 4096;

} // namespace

MoveToPosition::MoveToPosition() : Task(kMoveToPosition, 0) {}

MoveToPosition::MoveToPosition(int32_t unitId, const Vector3& destination, bool usePath)
    : Task(kMoveToPosition, unitId), mLastContactTime(GetTaskClock()), mDestination(destination),
      mUsePath(usePath ? 1 : 0) {
    if (const GameThing* unit = GetUnit())
        mArrivalRadius = ArrivalRadiusFor(unit->s.mCollisionRadius);
}

Actor* MoveToPosition::ActorOf(GameThing* unit) {
    return unit && (unit->ObjectTypeBits & type_bits::kActor) ? static_cast<Actor*>(unit) : nullptr;
}

bool MoveToPosition::Start() {
    Task::Start();
    const bool setsOff = !mMarked; // not walked yet: not a walk resumed after its detours
    RequestRoute(mDestination, mUsePath != 0);
    mResumedRoute = 1;
    Actor* actor = GetActor();
    if (setsOff && mOrdered && mUsePath && actor && !IsAborted())
        TurnToSetOff(*actor);
    return !IsAborted();
}

void MoveToPosition::TurnToSetOff(Actor& actor) {
    if (mRoute.empty() || !actor.mDriveToActive)
        return;
    const Vector3& velocity = *actor.GetVelocity();
    const float carried = velocity.x * velocity.x + velocity.y * velocity.y;
    const float least = kSetOffSpeedShare * actor.GetMaxSpeed();
    const Vector3 point(mRoute[0].x, mRoute[0].y, 0.0f);
    if (carried < least * least || velocity.x * (point.x - actor.s.mPosition.x) +
                                           velocity.y * (point.y - actor.s.mPosition.y) >=
                                       0.0f)
        return;
    actor.StopDriving();
    actor.SetCurSpeed(0.0f);
    actor.DriveThrough(point, kSetOffFacing);
    mTurningToSetOff = 1;
}

void MoveToPosition::RequestRoute(const Vector3& destination, bool withPath, const Vector3* via) {
    mDestination = destination;
    mWaypoint = 0;
    mWaypointReached = 0;
    mHeldEnd = kRunning;
    Actor* actor = GetActor();
    if (!actor)
        return;
    if (!withPath) {
        mRoute.assign(1, destination);
        // A walk's own step (round a blocker, out of a walker's way) is short and ends on its
        // point; a chase driven straight at its moving target slows as it nears it.
        if (mUsePath)
            actor->DriveTo(destination, false);
        else
            actor->StepTo(destination);
        return;
    }
    mRoute.clear();
    mResumedRoute = 0;
    mPlannedTime = GetTaskClock();
    mLeastWayLeft = -1.0f; // a new route is measured anew; its time runs on
    if (!PlanRoute(via ? *via : actor->s.mPosition, actor->GetCollisionRadius())) {
        mAborted = 1;
        return;
    }
    if (via)
        mRoute.insert(mRoute.begin(), *via);
    DriveToWaypoint(*actor);
}

bool MoveToPosition::IsSharpWaypoint(const std::vector<Vector3>& route, std::size_t index,
                                     const Vector3& unit) {
    if (index + 1 >= route.size())
        return true;
    const Vector3& point = route[index];
    if (GroundDistanceSquared(unit, point) <= 0.01f)
        return false;
    const float legX = route[index + 1].x - point.x, legY = route[index + 1].y - point.y;
    return legX * (point.x - unit.x) + legY * (point.y - unit.y) < 0.0f;
}

void MoveToPosition::DriveToWaypoint(Actor& actor) {
    if (mWaypoint >= mRoute.size())
        return;
    const Vector3 point(mRoute[mWaypoint].x, mRoute[mWaypoint].y, 0.0f);
    if (IsSharpWaypoint(mRoute, mWaypoint, actor.s.mPosition)) {
        actor.DriveTo(point, mUsePath == 0);
        return;
    }
    const Vector3 from = mWaypoint > 0 ? mRoute[mWaypoint - 1] : actor.s.mPosition;
    actor.DriveToFacing(point, Vector2(point.x - from.x, point.y - from.y));
}

bool MoveToPosition::HasArrived(const Actor& actor) const {
    return GroundDistanceSquared(actor.s.mPosition, mDestination) <=
           mArrivalRadius * mArrivalRadius;
}

int MoveToPosition::TakeNextWaypoint(Actor& actor) {
    if (mWaypoint + 1 >= mRoute.size()) {
        if (HasArrived(actor)) {
            actor.StopDriving();
            return kDone;
        }
        return kFailed; // the route ended outside the radius
    }
    ++mWaypoint;
    DriveToWaypoint(actor);
    mWaypointReached = 0;
    return kRunning;
}

int MoveToPosition::UpdateStarted(Actor& actor) {
    if (HasArrived(actor)) {
        actor.StopDriving();
        return kDone;
    }
    const int status = Walk(actor);
    // A unit left driving when its walk gives up pushes on with no task: never still, never
    // asked to make way. Mid-route its drive runs through a way point, and would keep its speed.
    if (status == kFailed || status == kAborted) {
        actor.StopDriving();
        actor.SetCurSpeed(0.0f);
    }
    return status;
}

int MoveToPosition::Update() {
    if (!HasStarted())
        Start();
    Actor* actor = GetActor();
    return actor ? UpdateStarted(*actor) : kAborted;
}

int MoveToPosition::UpdateOn(GameThing& unit) {
    // A start drives the unit: what was looked up before it is looked up again after.
    if (!HasStarted())
        return Update();
    Actor* actor = ActorOf(&unit);
    return actor ? UpdateStarted(*actor) : kAborted;
}

static_assert(sizeof(MoveToPosition) <= UnitController::kWalkHintBytes,
              "the unit asks for a walk's lines ahead of its tick");

int MoveToPosition::Walk(Actor& actor) {
    if (IsAborted())
        return kAborted;
    // In a crowd the touched unit and the blocker are looked up tick after tick, and lie far
    // apart in memory: the unit asks for them, and the walk's own lines, ahead of its tick.
    if (mOwner) {
        mOwner->NoteWalkHint(this);
        mOwner->NoteWalkLookUps(mTouchedId, mBlockerId);
    }
    // Before the blocking: a unit held in place steps round its blocker again each time its
    // walk resumes, and its walk must still see that it gets nowhere.
    if (!CheckProgress(actor))
        return kFailed;
    if (mTurningToSetOff) {
        if (actor.mTurnToActive && !actor.mDriveToActive)
            return kRunning;
        mTurningToSetOff = 0;
        if (!actor.mDriveToActive)
            DriveToWaypoint(actor);
    }
    // Held crawling against a walker, the unit is on the move for seconds: it still leads back
    // onto its leg and asks aside ahead, or it drifts off its way. Pushing on against an idle
    // friend, it is held afresh at each contact and never long in one place: it asks aside
    // ahead, or it pushes the friend on before it. Held any other way, it looks once let go.
    if (mUsePath) {
        const bool free = !mBlockerId || HeldCrawling(actor);
        if ((free || PushesOnAgainstIdleFriend(actor)) && TimeToLook()) {
            if (free)
                StepBackOntoLeg(actor);
            AskAsideAhead(actor);
            if (free)
                LookForOncoming(actor);
        }
        if (StandsOnNextWaypoint(actor))
            mWaypointReached = 1;
        if (!KeepsPassing(actor))
            SlideRoundTouched(actor);
    }
    if (mBlockerId) {
        CheckBlocking(actor);
        if (!HasStarted()) // it stepped aside: the detours run first
            return kRunning;
        if (mHeldEnd != kRunning) {
            actor.StopDriving();
            return mHeldEnd;
        }
    }
    if (mWaypointReached)
        return TakeNextWaypoint(actor);
    return kRunning;
}

float MoveToPosition::WayLeft(const Actor& actor) const {
    if (mWaypoint >= mRoute.size())
        return std::sqrt(GroundDistanceSquared(actor.s.mPosition, mDestination));
    float left = std::sqrt(GroundDistanceSquared(actor.s.mPosition, mRoute[mWaypoint]));
    for (std::size_t i = mWaypoint + 1; i < mRoute.size(); ++i)
        left += std::sqrt(GroundDistanceSquared(mRoute[i - 1], mRoute[i]));
    return left;
}

bool MoveToPosition::CheckWayLeft(const Actor& actor, uint32_t now) {
    const float left = WayLeft(actor);
    if (mOwner) // the route lies apart from the task: the unit asks for it ahead of its tick
        mOwner->NoteDataHint(mWaypoint < mRoute.size() ? &mRoute[mWaypoint] : nullptr);
    if (mLeastWayLeftTime == 0)
        mLeastWayLeftTime = now ? now : 1;
    // The route planned as the walk resumes is measured anew, its clock running on: a walk that
    // resumes only between detours must still see that it gets nowhere.
    if (mLeastWayLeft < 0.0f && mResumedRoute) {
        mLeastWayLeft = left;
    } else if (mLeastWayLeft < 0.0f || left < mLeastWayLeft - kProgressSlack) {
        if (mLeastWayLeft >= 0.0f)
            mLeastWayLeftTime = now ? now : 1, mLongStallPlans = 0;
        mLeastWayLeft = left;
        return true;
    }
    if (now - mLeastWayLeftTime <= kLongStallMs)
        return true;
    if (mLongStallPlans >= kStallPlans && !IsHeldByWalker())
        return false;
    if (mLongStallPlans < UINT8_MAX)
        ++mLongStallPlans;
    // The route search knows the buildings, where the detours that led here may not.
    ForgetBlocking();
    RequestRoute(mDestination, true);
    mLeastWayLeftTime = now ? now : 1;
    return !IsAborted();
}

bool MoveToPosition::CheckProgress(const Actor& actor) {
    const uint32_t now = GetTaskClock();
    if (mUsePath ? !CheckWayLeft(actor, now) : !DetourGetsNearer(actor, now))
        return false;
    if (mProgressTime == 0 && mMarked) // back from a suspension: its time does not count
        mProgressTime = now - mStalledMs ? now - mStalledMs : 1;
    if (!mMarked ||
        GroundDistanceSquared(actor.s.mPosition, mProgressMark) > kProgressSlack * kProgressSlack) {
        mProgressMark = actor.s.mPosition;
        mProgressTime = now ? now : 1;
        mStallPlans = 0;
        mMarked = 1;
        return true;
    }
    const uint32_t stalled = now - mProgressTime;
    if (stalled <= kStallMs * (mStallPlans + 1))
        return true;
    if (!mUsePath || mStallPlans >= kStallPlans)
        return false;
    ++mStallPlans;
    if (now - mPlannedTime >= kStallMs)
        RequestRoute(mDestination, true);
    return !IsAborted();
}

const MoveToPosition* MoveToPosition::BlockersMove() const {
    GameThing* blocker = mBlockerId ? FindGameObject(mBlockerId) : nullptr;
    const UnitAI* ai = blocker ? UnitAI::ControllerOf(*blocker) : nullptr;
    const Task* task = ai ? ai->GetCurrentTask() : nullptr;
    return task && task->GetType() == kMoveToPosition ? static_cast<const MoveToPosition*>(task)
                                                      : nullptr;
}

bool MoveToPosition::GoesNowhere() const {
    return mProgressTime != 0 && GetTaskClock() - mProgressTime > kGoingNowhereMs;
}

bool MoveToPosition::BlockerGoesNowhere() const {
    const MoveToPosition* move = BlockersMove();
    return move && move->GoesNowhere();
}

bool MoveToPosition::BlockerWalksOn() const {
    // Such a walker will not stand where it held the unit; nor will one that this unit holds in
    // turn, two walkers met head on, once the unit steps off its way.
    const MoveToPosition* move = BlockersMove();
    return move && (!move->GoesNowhere() || move->GetBlockerId() == mUnitId);
}

bool MoveToPosition::IsHeldByWalker() const {
    return BlockersMove() != nullptr;
}

int MoveToPosition::HandleEvent(const EventMsg& event) {
    if (event.GetType() == EventMsg::kWaypointReached)
        mWaypointReached = 1;
    else if (event.GetType() == EventMsg::kCollision)
        NoteContact(event.mObject);
    else if (event.GetType() == EventMsg::kPositionReset)
        RequestRoute(mDestination, true);
    return 0;
}

void MoveToPosition::TakeCollision(void* walk, int32_t other) {
    static_cast<MoveToPosition*>(static_cast<Task*>(walk))->NoteContact(other);
}

void MoveToPosition::NoteContact(int32_t other) {
    // Both read the clock of this instant: it is asked once.
    const uint32_t now = GetTaskClock();
    mTouchedId = other, mTouchedAt = now;
    // Most contacts end here: a walker in a crowd hears several a frame, and the call costs
    // more than the test.
    if (!IsHeldAndTouched(now))
        RecordContact(other, now);
}

void MoveToPosition::Abort() {
    if (Actor* actor = GetActor()) {
        actor->StopDriving();
        mAborted = 1;
    }
}

void MoveToPosition::Drop() {
    // A drive outliving its walk carries the unit on with no task: never still, never asked
    // to make way.
    Actor* actor = GetActor();
    if (actor && mTurningToSetOff && actor->mTurnToActive && !actor->IsMoving())
        actor->StopTurning(); // nor a turn toward a way it will not take
    if (!HasStarted() || !actor || !actor->IsMoving())
        return;
    actor->StopDriving();
    actor->SetCurSpeed(0.0f);
}

void MoveToPosition::Suspend() {
    mStarted = 0;
    if (mProgressTime)
        mStalledMs = GetTaskClock() - mProgressTime;
    mProgressTime = 0;
    if (Actor* actor = GetActor())
        actor->StopDriving();
}

bool MoveToPosition::GetTargetPosition(Vector3& position) const {
    position = mDestination;
    return true;
}

void MoveToPosition::Save(Buffer& buffer) const {
    Task::Save(buffer);
    WriteField(buffer, mDestination);
    buffer.WriteF32(mArrivalRadius);
    buffer.WriteU32(uint32_t(mRoute.size()));
    for (const Vector3& point : mRoute)
        buffer.WriteF32(point.x), buffer.WriteF32(point.y);
    buffer.WriteU32(mWaypoint);
    buffer.WriteU8(mWaypointReached);
    buffer.WriteU8(mUsePath);
}

bool MoveToPosition::Load(Buffer& buffer) {
    if (!Task::Load(buffer) || !CheckRecordRoom(buffer, 20, "MoveToPosition", mUnitId))
        return false;
    ReadField(buffer, mDestination);
    buffer.ReadF32(mArrivalRadius);
    uint32_t count = 0;
    buffer.ReadU32(count);
    if (count > kMaxRoutePoints ||
        !CheckRecordRoom(buffer, std::size_t(count) * 8 + 6, "MoveToPosition route", mUnitId))
        return CheckRecordRoom(buffer, buffer.GetRemaining() + 1, "MoveToPosition route", mUnitId);
    mRoute.resize(count);
    for (Vector3& point : mRoute) {
        buffer.ReadF32(point.x), buffer.ReadF32(point.y);
        point.z = 0.0f;
    }
    buffer.ReadU32(mWaypoint);
    buffer.ReadU8(mWaypointReached);
    buffer.ReadU8(mUsePath);
    mLookedAheadAt = kLookAfterLoad;
    if (mWaypoint >= mRoute.size())
        mWaypoint = 0;
    mWaypointReached = mWaypointReached ? 1 : 0;
    mUsePath = mUsePath ? 1 : 0;
    return true;
}
