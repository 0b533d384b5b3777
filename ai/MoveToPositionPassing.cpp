// Two walkers of one side met head on push each other, and the stronger carries the other back
// along its way, for seconds when both are wide; two abreast carry a third between them until
// their ways part. So a walker looks ahead for walkers coming against its way that it would
// touch soon, and passes them before they touch: each of the two steers off its way to the side
// that takes it away from where the other would pass it, and both choose alike, as each sees the
// other pass on the same side of its own line. It keeps that side until they are clear or the
// other is past it, then walks back to its way.

#include "ai/MoveToPosition.h"

#include "ai/UnitAI.h"
#include "world/Actor.h"
#include "world/CollisionDetector.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace {

// The walk's pass mark counts in these steps: it fits the walk's spare bytes, and wraps after
// minutes, long after a pass or a look has done.
constexpr uint32_t kPassMarkMs = 16;
// Moving within this angle of straight against the walker's way (a cosine), another comes
// against it; one crossing its way more steeply is left to the slide and the detours.
constexpr float kAgainstCosine = 0.5f;
// The fastest walker a look reckons with, and how far on it looks for room to pass (of its
// radius).
constexpr float kFastestWalker = 200.0f;
constexpr float kRoomLookShare = 2.0f;
// The steepest a walker steers off its way while passing (across for each unit along).
constexpr float kSteepestPass = 1.2f;
constexpr float kLeastPassLead = 40.0f;

uint16_t PassMarkNow() {
    return uint16_t(GetTaskClock() / kPassMarkMs);
}

uint32_t SincePassMark(uint16_t mark) {
    return uint32_t(uint16_t(PassMarkNow() - mark)) * kPassMarkMs;
}

// A walker of the unit's side moving against `way`. Most units a look finds move otherwise:
// the velocity is weighed first.
bool ComesAgainst(const GameThing& unit, const GameThing& other, const Vector3& way) {
    const Vector3* v = other.GetVelocity();
    if (!v)
        return false;
    const float along = v->x * way.x + v->y * way.y;
    return along < 0.0f &&
           along * along >= kAgainstCosine * kAgainstCosine * (v->x * v->x + v->y * v->y) &&
           &other != &unit && !IsStillCreature(other) &&
           UnitAI::AreOneSide(unit.s.mPlayerId, other.s.mPlayerId);
}

// Whether the walker has room a little way `toward`: on open ground, clear of all but the walker
// it passes. In a crowd walking together the side is taken, and the walker keeps its way.
bool HasRoomToPass(const Actor& actor, const GameThing& other, const Vector3& toward) {
    const float ru = actor.GetCollisionRadius();
    const Vector3 look = actor.s.mPosition + toward * (kRoomLookShare * ru);
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    return GetWorldGround().IsOpenFor(look, ru) &&
           (!objects ||
            objects->GetCollisionDetector().IsSphereFreeOf(look, ru, [&](const GameThing& o) {
                return &o != &actor && &o != &other && o.IsCollidable();
            }));
}

Vector3 Unit(const Vector3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 0.0f ? Vector3(v.x / length, v.y / length, 0.0f) : Vector3::Zero();
}

} // namespace

void MoveToPosition::LookForOncoming(const Actor& actor) {
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    const Vector3* mine = actor.GetVelocity();
    if (mPassSide != 0 || mWaypoint >= mRoute.size() || !objects || !mine ||
        SincePassMark(mPassMark) < kPassLookMs)
        return;
    mPassMark = PassMarkNow();
    const Vector3 way = GroundDirection(actor.s.mPosition, NextPoint());
    if (way.x == 0.0f && way.y == 0.0f)
        return;
    const float foresight = float(kPassForesightMs) * 0.001f;
    const float ru = actor.GetCollisionRadius();
    const float reach = (actor.GetMaxSpeed() + kFastestWalker) * foresight + ru + kWidestUnit;
    const float across = ru + kWidestUnit + kPassGap;
    std::span<const CollisionDetector::Visit> near;
    objects->GetCollisionDetector().ListInRadius(actor.s.mPosition + way * (0.5f * reach),
                                                 std::sqrt(0.25f * reach * reach + across * across),
                                                 near, false);
    const GameThing* first = nullptr;
    float firstTime = foresight;
    Vector3 firstAt, firstDrift;
    for (const CollisionDetector::Visit& visit : near) {
        if (!(visit.classBits & type_bits::kCreature))
            continue;
        const GameThing& other = *visit.object;
        const Vector3 at(other.s.mPosition.x - actor.s.mPosition.x,
                         other.s.mPosition.y - actor.s.mPosition.y, 0.0f);
        if (at.x * way.x + at.y * way.y <= 0.0f || !ComesAgainst(actor, other, way))
            continue;
        const Vector3& theirs = *other.GetVelocity();
        const Vector3 drift(theirs.x - mine->x, theirs.y - mine->y, 0.0f);
        const float drift2 = drift.x * drift.x + drift.y * drift.y;
        if (drift2 <= 1.0f)
            continue;
        const float when = -(at.x * drift.x + at.y * drift.y) / drift2;
        // Written so that a position or velocity that is not a number passes no one.
        if (!(when > 0.0f && when < firstTime))
            continue;
        const float cx = at.x + drift.x * when, cy = at.y + drift.y * when;
        const float clear = ru + other.GetCollisionRadius() + kPassGap;
        if (!(cx * cx + cy * cy < clear * clear))
            continue;
        first = &other, firstTime = when, firstAt = at, firstDrift = drift;
    }
    if (!first)
        return;
    // The side of its own line the other passes on, the same for both of them: the walker steers
    // away from it. Dead ahead, each keeps to its right.
    const float cross = firstAt.x * firstDrift.y - firstAt.y * firstDrift.x;
    const Vector3 right(way.y, -way.x, 0.0f);
    const Vector3 away = cross > 0.0f   ? Vector3(-firstDrift.y, firstDrift.x, 0.0f)
                         : cross < 0.0f ? Vector3(firstDrift.y, -firstDrift.x, 0.0f)
                                        : right;
    const int8_t side = away.x * right.x + away.y * right.y >= 0.0f ? 1 : -1;
    if (!HasRoomToPass(actor, *first, Unit(way + right * float(side))))
        return;
    mPassingId = first->s.mId;
    mPassSide = side;
    mPassMark = PassMarkNow();
}

bool MoveToPosition::KeepsPassing(Actor& actor) {
    if (mPassSide == 0)
        return false;
    const GameThing* other = FindGameObject(mPassingId);
    bool on = other && mWaypoint < mRoute.size() && actor.mDriveToActive &&
              !IsStillCreature(*other) && SincePassMark(mPassMark) <= kPassLongestMs;
    Vector3 toward;
    if (on) {
        const Vector3 way = GroundDirection(actor.s.mPosition, NextPoint());
        const Vector3 right(way.y, -way.x, 0.0f);
        const float ru = actor.GetCollisionRadius(), rb = other->GetCollisionRadius();
        const float dx = other->s.mPosition.x - actor.s.mPosition.x;
        const float dy = other->s.mPosition.y - actor.s.mPosition.y;
        const float along = dx * way.x + dy * way.y;
        // Apart across its way, on the side it keeps from the other.
        const float apart = -float(mPassSide) * (dx * right.x + dy * right.y);
        const float want = ru + rb + kPassGap - apart;
        on = along > -rb;
        if (on) {
            // Aside by the time their bodies would meet, the two closing from both ends.
            const float lead = std::max(0.5f * (along - ru - rb), kLeastPassLead);
            const float out = std::clamp(want, 0.0f, kSteepestPass * lead);
            toward = Unit(way * lead + right * (float(mPassSide) * out));
            on = HasRoomToPass(actor, *other, toward);
        }
    }
    if (!on) {
        mPassSide = 0, mPassingId = 0;
        DriveToWaypoint(actor);
        return false;
    }
    actor.DriveToFacing(actor.s.mPosition + toward * kSlideReach, Vector2(toward.x, toward.y));
    return true;
}
