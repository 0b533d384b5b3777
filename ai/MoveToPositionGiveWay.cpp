// A walk held by a still, idle unit of its own side asks it to step aside, off the walker's way,
// before stepping round it. In a crowd sent to nearby spots a wide unit that stopped on
// another's spot would otherwise keep that unit off it, and the detours round it lead into the
// rest of the crowd; on the road a unit whose walk ended short stands in the way of those
// behind it. The unit that gave way goes back once the walker has passed. A walk also looks
// ahead and asks such a unit aside before it gets there: through a crowd standing on its spots
// the walker would otherwise stand at each unit while it steps aside. A detour of a walk asks
// too: a unit standing beside a rune or a tree closes the way round it, and steps round that
// unit would only lead on into the next. The room it steps to keeps off the rest of the
// walker's way too: a unit sent onto the walk's next leg, or beside its end, stands in the way
// again there, held until the walker has passed. Where it does all the same (no room off every
// leg, or a route planned anew), it is asked again once the walker is on another leg, rather
// than pushed along before the walker.

#include "ai/MoveToPosition.h"
#include "ai/SlaveCreatureAI.h"
#include "ai/UnitAI.h"
#include "common/math/Geometry2.h"
#include "units/Creature.h"
#include "world/Actor.h"
#include "world/CollisionDetector.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"

#include <cmath>
#include <span>
#include <vector>

namespace {

// Where a unit asked to give way looks for room, in clearances (both radii and the gap) out
// from the walker's line and along it.
struct GiveWayBearing {
    float out, along;
};

// Right across the walker's way first, nearer before farther. A wide unit in a crowd seldom
// finds room there, so after those: diagonally ahead or behind, and farther out.
const std::vector<GiveWayBearing>& GiveWayBearings() {
    static const std::vector<GiveWayBearing> bearings = [] {
        std::vector<GiveWayBearing> list;
        for (float out : {1.0f, 1.5f, 2.0f, 3.0f})
            for (float along : {0.0f, 0.5f, -0.5f})
                list.push_back({out, along});
        for (float out : {1.0f, 1.5f, 2.0f, 3.0f, 4.0f, 5.0f})
            for (float along : {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.0f})
                if (out > 3.0f || std::abs(along) > 0.5f)
                    list.push_back({out, along});
        return list;
    }();
    return bearings;
}

// The controller of a unit with no order and no task of its own: one that may be sent aside.
SlaveCreatureAI* IdleControllerOf(GameThing& unit) {
    auto* them = dynamic_cast<SlaveCreatureAI*>(UnitAI::ControllerOf(unit));
    return them && them->GetOrderCount() == 0 && !them->HasTasks() ? them : nullptr;
}

} // namespace

bool MoveToPosition::IsRoomFor(const Vector3& point, float radius, const GameThing* ignored) {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    return objects &&
           objects->GetCollisionDetector().IsSphereFreeOf(point, radius, [&](const GameThing& o) {
               return &o != ignored && o.IsCollidable();
           });
}

bool MoveToPosition::IsFreeFor(const Vector3& point, float radius, const GameThing* ignored) {
    return GetWorldGround().IsOpenFor(point, radius) && IsRoomFor(point, radius, ignored);
}

bool MoveToPosition::ServesAWalk() const {
    if (mUsePath)
        return true;
    const UnitAI* owner = GetOwner();
    if (!owner)
        return false;
    for (const auto& task : owner->GetTasks())
        if (task->GetType() == kMoveToPosition &&
            static_cast<const MoveToPosition&>(*task).UsesPath())
            return true;
    return false;
}

bool MoveToPosition::MayAskToGiveWay(const Actor& actor, const GameThing& blocker) const {
    if (!ServesAWalk() || (blocker.s.mId == mAskedToGiveWay && mAskedOnLeg == uint8_t(mWaypoint)) ||
        !IsStillCreature(blocker))
        return false;
    const int32_t player = actor.s.mPlayerId, other = blocker.s.mPlayerId;
    return UnitAI::AreOneSide(player, other);
}

bool MoveToPosition::AskToGiveWay(const Actor& actor, GameThing& blocker) {
    if (!SendAside(actor, blocker))
        return false;
    const uint32_t now = GetTaskClock();
    mBlockStartTime = now ? now : 1; // it has this long to step aside
    return true;
}

bool MoveToPosition::IsLookDue() const {
    return mLookedAheadAt == 0 || mLookedAheadAt == kLookAfterLoad ||
           GetTaskClock() - mLookedAheadAt >= kLookAheadMs;
}

bool MoveToPosition::TimeToLook() {
    if (!IsLookDue())
        return false;
    const bool loaded = mLookedAheadAt == kLookAfterLoad;
    const uint32_t now = GetTaskClock();
    mLookedAheadAt = now ? now : 1;
    // A walk read from a save had looked within its last look's time: it waits a look's time,
    // so that a loaded game goes on as the saved one would have.
    return !loaded;
}

bool MoveToPosition::PushesOnAgainstIdleFriend(const Actor& actor) const {
    // Asked only as a look falls due: the look-up is not for every tick of a crowd's walkers.
    if (!IsLookDue() || !MovedSinceHeld(actor) || !mTouchedId ||
        GetTaskClock() - mTouchedAt > kSlideTouchMs)
        return false;
    GameThing* touched = FindGameObject(mTouchedId);
    return touched && MayAskToGiveWay(actor, *touched) && IdleControllerOf(*touched);
}

void MoveToPosition::AskAsideAhead(const Actor& actor) {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    const Vector3& next = NextPoint();
    const Vector3 ahead = GroundDirection(actor.s.mPosition, next);
    if (!objects || (ahead.x == 0.0f && ahead.y == 0.0f))
        return;
    const float ru = actor.GetCollisionRadius();
    const float toNext = std::sqrt(GroundDistanceSquared(actor.s.mPosition, next));
    // A unit in the way stands within `reach` ahead and both radii across: round the middle.
    const float reach = ru + kWidestUnit + kLookAhead, across = ru + kWidestUnit;
    std::span<const CollisionDetector::Visit> near;
    objects->GetCollisionDetector().ListInRadius(actor.s.mPosition + ahead * (0.5f * reach),
                                                 std::sqrt(0.25f * reach * reach + across * across),
                                                 near);
    GameThing* first = nullptr;
    float firstAlong = 0.0f;
    // Read as the detector's list of hits holds them, against the walk's order: of two units as
    // far along, the one met first that way is asked.
    for (auto visit = near.rbegin(); visit != near.rend(); ++visit) {
        if (!(visit->classBits & type_bits::kCreature))
            continue;
        GameThing* unit = visit->object;
        const float rb = unit->GetCollisionRadius();
        const float dx = unit->s.mPosition.x - actor.s.mPosition.x;
        const float dy = unit->s.mPosition.y - actor.s.mPosition.y;
        const float along = dx * ahead.x + dy * ahead.y;
        const float off = std::abs(dx * ahead.y - dy * ahead.x);
        // In the way: the walker would touch it before its next point, and soon.
        if (unit == &actor || along <= 0.0f || along > ru + rb + kLookAhead ||
            along > toNext + rb || off >= ru + rb || (first && along >= firstAlong) ||
            !MayAskToGiveWay(actor, *unit))
            continue;
        first = unit, firstAlong = along;
    }
    if (first)
        SendAside(actor, *first);
}

bool MoveToPosition::SendAside(const Actor& actor, GameThing& blocker) {
    if (!MayAskToGiveWay(actor, blocker))
        return false;
    SlaveCreatureAI* them = IdleControllerOf(blocker);
    if (!them)
        return false;
    // Off the line the walker takes to its next point, on the side the blocker leans to first.
    const Vector3 ahead = GroundDirection(actor.s.mPosition, NextPoint());
    const Vector3 right(ahead.y, -ahead.x, 0.0f);
    const Vector3 offset = blocker.s.mPosition - actor.s.mPosition;
    const float across = offset.x * right.x + offset.y * right.y;
    const float rb = blocker.GetCollisionRadius();
    const float clear = actor.GetCollisionRadius() + rb + kGiveWayGap;
    const float lean = across >= 0.0f ? 1.0f : -1.0f;
    for (const GiveWayBearing& bearing : GiveWayBearings())
        for (float side : {lean, -lean}) {
            Vector3 aside = blocker.s.mPosition + right * (side * clear * bearing.out - across) +
                            ahead * (bearing.along * clear);
            aside.z = 0.0f;
            if (!KeepsOffLaterLegs(aside, clear) || !IsFreeFor(aside, rb, &blocker))
                continue;
            them->GiveWay(aside, actor.s.mId);
            mAskedToGiveWay = blocker.s.mId;
            mAskedOnLeg = uint8_t(mWaypoint);
            return true;
        }
    return false;
}

bool MoveToPosition::KeepsOffLaterLegs(const Vector3& point, float clear) const {
    const Vector2 p(point.x, point.y);
    for (std::size_t i = mWaypoint + 1; i < mRoute.size(); ++i) {
        const Vector2 a(mRoute[i - 1].x, mRoute[i - 1].y), b(mRoute[i].x, mRoute[i].y);
        if (PointSegmentDistanceSquared(p, a, b) < clear * clear)
            return false;
    }
    return true;
}
