// A walking unit that something holds up: after two seconds in place it steps round the
// blocker by detours pushed in front of its walk, and after repeated detours round a weak
// enemy it attacks it instead. A walk held by a still unit at its end point is over once it
// cannot get nearer.

#include "ai/MoveToPosition.h"

#include "ai/UnitAI.h"
#include "units/Creature.h"
#include "world/Actor.h"
#include "world/CollisionDetector.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"
#include "world/WorldGame.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool IsArmed(const GameThing& unit) {
    if (!(unit.ObjectTypeBits & type_bits::kCreature))
        return false;
    const auto& creature = static_cast<const Creature&>(unit);
    return creature.p.mMeleeMaxDamage[0] >= 1 || creature.p.mMeleeMaxDamage[1] >= 1 ||
           creature.HasProjectilePrototype();
}

// A unit standing on the walk's end point, or next to it (a group sent to one point crowds
// round it), has taken the spot.
bool IsSpotTakenBy(const GameThing& blocker, float unitRadius, float blockerToGoalSquared) {
    if (!IsStillCreature(blocker))
        return false;
    const float reach = blocker.GetCollisionRadius() + 2.0f * unitRadius;
    return blockerToGoalSquared <= reach * reach;
}

// A building or scenery standing on the walk's end point (a fountain that moved there, a
// building risen on it) keeps the unit off it for good: held beside it, within its arrival
// radius of the nearest place it could stand, the unit is as near as it gets.
bool StandsAsNearAsScenery(const GameThing& blocker, const Vector3& unit, float unitRadius,
                           const Vector3& end, float arrivalRadius) {
    if (blocker.ObjectTypeBits & type_bits::kCreature)
        return false;
    const float endInside = std::sqrt(GroundDistanceSquared(end, blocker.s.mPosition));
    const float nearest = blocker.GetCollisionRadius() + unitRadius - endInside;
    const float reach = nearest + arrivalRadius;
    return GroundDistanceSquared(unit, end) <= reach * reach;
}

// Of two walkers met head-on only one steps round, or both would leave their ways at once:
// the narrower, whose way round is the shorter; of two as wide, the later.
bool GivesWayTo(const GameThing& unit, const GameThing& other) {
    const float mine = unit.GetCollisionRadius();
    const float theirs = other.GetCollisionRadius();
    return mine != theirs ? mine < theirs : unit.s.mId > other.s.mId;
}

} // namespace

bool IsStillCreature(const GameThing& thing) {
    return (thing.ObjectTypeBits & type_bits::kCreature) &&
           !static_cast<const Creature&>(thing).IsMoving();
}

Vector3 MoveToPosition::Direction(const Vector3& v) {
    const float length = v.Length();
    return length > 0.0f ? v * (1.0f / length) : v;
}

void MoveToPosition::RecordContact(int32_t otherId, uint32_t now) {
    const GameThing* other = FindGameObject(otherId);
    if (!other || (other->s.mCollisionType & collision_bits::kShotProof))
        return;
    mLastContactTime = now;
    const bool fixed = !(other->ObjectTypeBits & type_bits::kCreature);
    // Held already, the unit is looked up only when a creature may take over from a building.
    if (mBlockStartTime != 0 && (!mBlockerIsFixed || fixed))
        return;
    const GameThing* unit = GetUnit();
    if (!unit)
        return;
    if (mBlockStartTime != 0) {
        if (IsMoreInTheWay(*unit, *other)) {
            mBlockerId = otherId;
            mBlockerIsFixed = 0;
        }
        return;
    }
    mBlockerId = otherId;
    mBlockerIsFixed = fixed;
    mBlockStartTime = now ? now : 1;
    mBlockPosition = unit->s.mPosition;
}

bool MoveToPosition::IsMoreInTheWay(const GameThing& unit, const GameThing& other) const {
    const GameThing* blocker = FindGameObject(mBlockerId);
    if (!blocker)
        return true;
    const Vector3& at = unit.s.mPosition;
    const Vector3 heading = GroundDirection(at, NextPoint());
    auto ahead = [&](const GameThing& thing) {
        const Vector3 to = GroundDirection(at, thing.s.mPosition);
        return to.x * heading.x + to.y * heading.y;
    };
    return ahead(other) > ahead(*blocker);
}

void MoveToPosition::CheckBlocking(const Actor& actor) {
    const uint32_t held = GetTaskClock() - mBlockStartTime;
    if (MovedSinceHeld(actor) && !CrawlsAgainstWalker(actor, held)) {
        ForgetBlocking();
        return;
    }
    // Held by scenery where it touches a rune, the walker is wedged: neither moves aside.
    if (held > kWedgedOnRuneMs && mBlockerIsFixed && PlansRoundRunes(actor))
        return;
    uint32_t blockedMs = mUsePath ? kBlockedMs : kDetourBlockedMs;
    // A walker that gets nowhere will not clear the way by walking on: the unit steps round
    // it well before its usual time.
    if (held > kStepRoundNowhereMs && BlockerGoesNowhere())
        blockedMs = kStepRoundNowhereMs;
    if (held > kGiveWayMs && held <= blockedMs) {
        // Asked once a blocking: the search for room to step to is not for every tick.
        if (mGiveWayAskedAt != mBlockStartTime)
            if (GameThing* blocker = FindGameObject(mBlockerId)) {
                mGiveWayAskedAt = mBlockStartTime;
                AskToGiveWay(actor, *blocker);
            }
        return;
    }
    if (held > blockedMs)
        HandleBlockedPath(actor);
}

bool MoveToPosition::MovedSinceHeld(const Actor& actor) const {
    return mBlockStartTime != 0 &&
           DistanceSquared(actor.s.mPosition, mBlockPosition) > kBlockSlack * kBlockSlack;
}

bool MoveToPosition::HeldCrawling(const Actor& actor) const {
    return MovedSinceHeld(actor) && CrawlsAgainstWalker(actor, GetTaskClock() - mBlockStartTime);
}

bool MoveToPosition::CrawlsAgainstWalker(const Actor& actor, uint32_t held) const {
    if (mBlockerIsFixed || mTouchedId != mBlockerId || GetTaskClock() - mTouchedAt > kSlideTouchMs)
        return false;
    const Vector3 way = GroundDirection(mBlockPosition, NextPoint());
    const float along = (actor.s.mPosition.x - mBlockPosition.x) * way.x +
                        (actor.s.mPosition.y - mBlockPosition.y) * way.y;
    if (along >= kSlideCrawlShare * actor.GetMaxSpeed() * float(held) * 0.001f)
        return false;
    const MoveToPosition* move = BlockersMove();
    const GameThing* blocker = move ? move->GetUnit() : nullptr;
    if (!blocker)
        return false;
    const Vector3 theirs = GroundDirection(blocker->s.mPosition, move->NextPoint());
    return way.x * theirs.x + way.y * theirs.y < 0.0f && GivesWayTo(actor, *blocker);
}

void MoveToPosition::HandleBlockedPath(const Actor& actor) {
    GameThing* blocker = FindGameObject(mBlockerId);
    if (!blocker) {
        ForgetBlocking();
        mLastContactTime = 0;
        return;
    }
    UnitAI* owner = GetOwner();
    if (!owner)
        return;
    // Earlier detours go, through the list's own removal so the owner hears of it.
    std::vector<uint32_t> stale;
    for (const auto& task : owner->GetTasks())
        if (task.get() != owner->GetCurrentTask() && task->GetType() == kMoveToPosition &&
            !static_cast<const MoveToPosition&>(*task).UsesPath())
            stale.push_back(task->GetSerial());
    for (uint32_t serial : stale)
        owner->RemoveTask(serial);
    if (AttackBlocker(actor, *blocker) || AskToGiveWay(actor, *blocker) || PlansRoundRunes(actor))
        return;
    // Each round of detours held where the last one left the unit would push the next for ever,
    // and the walk under them would never run its checks. The walk keeps the mark: its next
    // rounds in the same place hand back at once, and its checks soon plan again or fail it.
    if (MoveToPosition* walk = WalkHeldStillTooLong(actor, *owner)) {
        walk->mStillMark = mStillMark, walk->mStillSince = mStillSince;
        mHeldEnd = kFailed;
        return;
    }
    const float dx = mDestination.x - blocker->s.mPosition.x;
    const float dy = mDestination.y - blocker->s.mPosition.y;
    const float rb = blocker->GetCollisionRadius();
    if (IsSpotTakenBy(*blocker, actor.GetCollisionRadius(), dx * dx + dy * dy) &&
        !CanGetNearer(actor, *blocker)) {
        mHeldEnd = kDone; // as near as it gets
        return;
    }
    if (dx * dx + dy * dy <= rb * rb) { // the blocker stands where the walk ends
        if (StandsAsNearAsScenery(*blocker, actor.s.mPosition, actor.GetCollisionRadius(),
                                  mDestination, mArrivalRadius))
            mHeldEnd = kDone;
        return;
    }
    if (owner->GetTasks().size() > kMaxTasksForDetour)
        return;
    PushDetours(actor, *blocker);
}

bool MoveToPosition::StandsWhereRoundBegan(const Actor& actor) const {
    return mStillSince != 0 &&
           DistanceSquared(actor.s.mPosition, mStillMark) <= kBlockSlack * kBlockSlack;
}

MoveToPosition* MoveToPosition::WalkHeldStillTooLong(const Actor& actor, UnitAI& owner) const {
    if (mUsePath || !StandsWhereRoundBegan(actor) || GetTaskClock() - mStillSince <= kHeldStillMs)
        return nullptr;
    for (const auto& task : owner.GetTasks()) {
        if (task->GetType() != kMoveToPosition)
            return nullptr;
        auto& walk = static_cast<MoveToPosition&>(*task);
        if (walk.UsesPath())
            return &walk;
    }
    return nullptr;
}

bool MoveToPosition::CanGetNearer(const Actor& actor, const GameThing& blocker) const {
    const float ru = actor.GetCollisionRadius(), rb = blocker.GetCollisionRadius();
    const Vector3 fromBlocker(mDestination.x - blocker.s.mPosition.x,
                              mDestination.y - blocker.s.mPosition.y, 0.0f);
    const float apart = fromBlocker.Length();
    if (apart <= 0.0f)
        return false;
    // The nearest the unit could stand to its end point with the blocker where it is.
    const float clear = rb + ru + 1.0f;
    const Vector3 nearest =
        apart >= clear ? mDestination : blocker.s.mPosition + fromBlocker * (clear / apart);
    const float gain = std::sqrt(GroundDistanceSquared(actor.s.mPosition, mDestination)) -
                       std::sqrt(GroundDistanceSquared(nearest, mDestination));
    return gain > ru && IsFreeFor(nearest, ru, &actor);
}

bool MoveToPosition::AttackBlocker(const Actor& actor, const GameThing& blocker) {
    UnitAI& owner = *GetOwner();
    const int32_t player = actor.s.mPlayerId, other = blocker.s.mPlayerId;
    if (owner.mDetourCount <= kDetoursBeforeAttack || UnitAI::AreOneSide(player, other) ||
        !IsArmed(actor) || !(blocker.ObjectTypeBits & type_bits::kVObject) ||
        static_cast<const VObject&>(blocker).vs.mCurHitPoints >= kWeakBlockerHitPoints ||
        !(blocker.ObjectTypeBits & (type_bits::kCreature | type_bits::kBuilding)))
        return false;
    std::unique_ptr<Task> attack = UnitAI::MakeAttack(mUnitId, blocker.s.mId, 1);
    if (!attack)
        return false;
    Task* started = attack.get();
    owner.PushTaskFront(std::move(attack));
    started->Start();
    owner.mDetourCount = 0;
    return true;
}

bool MoveToPosition::OpenDetourPoint(const Actor& actor, const GameThing& blocker, Vector3& point) {
    const WorldGround& ground = GetWorldGround();
    const float ru = actor.GetCollisionRadius();
    const Vector3 out = point - blocker.s.mPosition;
    for (float stretch : {1.0f, 1.5f, 2.0f}) {
        const Vector3 tried = blocker.s.mPosition + out * stretch;
        if (ground.IsOpenFor(tried, ru)) {
            point = tried;
            return true;
        }
    }
    return false;
}

Vector3 MoveToPosition::RoundPoint(const Actor& actor, const GameThing& blocker,
                                   const DetourWay& way) {
    return blocker.s.mPosition +
           way.side * (blocker.GetCollisionRadius() + actor.GetCollisionRadius());
}

MoveToPosition::SoughtPoint MoveToPosition::Seek(const Actor& actor, const GameThing& blocker,
                                                 Vector3 point) {
    const bool open = OpenDetourPoint(actor, blocker, point);
    return {point, int8_t(open ? 1 : 0)};
}

bool MoveToPosition::IsBesideFree(const Actor& actor, const GameThing& blocker,
                                  const Vector3& side) {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    return objects &&
           objects->GetCollisionDetector().IsSphereFree(
               actor.s.mPosition + side * blocker.GetCollisionRadius(), actor.GetCollisionRadius());
}

MoveToPosition::DetourWay MoveToPosition::WayBy(const Actor& actor, const GameThing& blocker,
                                                const Vector3& side) {
    return {side, IsBesideFree(actor, blocker, side)};
}

Vector3 MoveToPosition::FirstDetourStep(const Actor& actor, const GameThing& blocker,
                                        const Vector3& away, const DetourWay& way) {
    const float rb = blocker.GetCollisionRadius(), ru = actor.GetCollisionRadius();
    if (way.besideFree)
        return actor.s.mPosition + way.side * rb;
    return actor.s.mPosition + away * (rb * 0.3f) + way.side * (rb + ru);
}

bool MoveToPosition::IsFirstStepClear(const Actor& actor, const GameThing& blocker,
                                      const Vector3& away, const DetourWay& way) {
    // Its way too: a step past a rune beside the fountain it goes round ends clear, and on the
    // way there the rune holds the unit wedged between the two.
    const float ru = actor.GetCollisionRadius();
    const Vector3 step = FirstDetourStep(actor, blocker, away, way);
    return IsRoomFor(step, ru, &actor) && IsRoomFor((actor.s.mPosition + step) * 0.5f, ru, &actor);
}

MoveToPosition::DetourWay MoveToPosition::DetourSide(const Actor& actor, const GameThing& blocker,
                                                     const Vector3& away) {
    const Vector3 right(away.y, -away.x, 0.0f); // away × up
    DetourWay byRight = WayBy(actor, blocker, right);
    DetourWay byLeft = WayBy(actor, blocker, right * -1.0f);
    // A detour's first step into a unit would hold the walker as long again: it goes round
    // the other way when only that way's first step is clear.
    const bool rightClear = IsFirstStepClear(actor, blocker, away, byRight);
    const bool leftClear = IsFirstStepClear(actor, blocker, away, byLeft);
    if (rightClear != leftClear)
        return rightClear ? byRight : byLeft;
    // Else the way that keeps off the buildings: one over a building's margin leads the walker
    // into the building, where it stands until the round is given up.
    return KeepsOffMore(actor, blocker, away, byLeft, byRight) ? byLeft : byRight;
}

void MoveToPosition::PushDetours(const Actor& actor, const GameThing& blocker) {
    UnitAI& owner = *GetOwner();
    const Vector3 away = actor.s.mPosition - blocker.s.mPosition;
    const Vector3 d = Direction(away);
    const DetourWay way = DetourSide(actor, blocker, d);
    // The round's mark: the one it stands on still, or here and now. A held detour keeps it
    // too: the crowd may have carried the unit off the spot its mark came from, and rounds that
    // end as they begin carry no mark on.
    const bool stillThere = StandsWhereRoundBegan(actor);
    const Vector3 mark = stillThere ? mStillMark : actor.s.mPosition;
    const uint32_t since = stillThere ? mStillSince : std::max(GetTaskClock(), 1u);
    if (!mUsePath)
        mStillMark = mark, mStillSince = since;
    // A detour between two buildings would wedge the unit there: it keeps off them by the
    // margin its routes keep, or is left out.
    const std::vector<Vector3> points = DetourPoints(actor, blocker, d, way);
    // Pushed to the front, the last first.
    for (auto point = points.rbegin(); point != points.rend(); ++point) {
        auto next = std::make_unique<MoveToPosition>(mUnitId, *point, false);
        next->mStillMark = mark, next->mStillSince = since;
        owner.PushTaskFront(std::move(next));
    }
    const std::size_t pushed = points.size();
    ++owner.mDetourCount;
    // No way round that keeps off the buildings: the route search knows them.
    if (pushed == 0 && mUsePath && GetTaskClock() - mPlannedTime >= kBlockedMs) {
        ForgetBlocking();
        RequestRoute(mDestination, true);
    }
}
