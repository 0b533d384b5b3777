// A walker pressed against a unit ahead of it drives along that unit's side while it touches
// it, and so gets round it; without, it pushes on straight at it, its speed lost to every
// contact, and crawls behind it for as long as the unit is in its way. A rock or a rune its
// leg grazes holds it the same way: it creeps along and so never counts as held.
// The slide leaves no state of its own: the walk slides while its unit drives elsewhere than
// to its next point.
// Round a unit, the slide keeps off scenery and buildings: pressed along a crowd's edge into a
// gap between two trees, a wide walker wedges there, held by the crowd on one side and the
// trees on the other. It goes round the unit's other side instead, or, walled in both ways,
// presses on until its detours step round.

#include "ai/MoveToPosition.h"

#include "world/Actor.h"
#include "world/CollisionDetector.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"

#include <cmath>

namespace {

// How far along a slide it looks for scenery, of the walker's radius: two radii on, it has
// left the unit's side, so a wall there is where the slide would wedge it.
constexpr float kSlideRoomReach = 2.0f;

// Whether the walker has room a slide's look on along `along`: on open ground, and round a
// unit also clear of all but units. The map's closed ground is a cliff or deep water: a walker
// slid up a cliff falls off it, into water it drowns.
bool HasRoomToSlide(const Actor& actor, const Vector3& along, bool roundUnit) {
    const float ru = actor.GetCollisionRadius();
    const Vector3 look = actor.s.mPosition + along * (ru * kSlideRoomReach);
    if (!GetWorldGround().IsPassable(look, 0.0f))
        return false;
    ObjectDatabase* objects = GetWorldGame().GetObjects();
    return !roundUnit || !objects ||
           objects->GetCollisionDetector().IsSphereFreeOfAllBut(look, ru, type_bits::kCreature);
}

} // namespace

bool MoveToPosition::IsSliding(const Actor& actor) const {
    if (!actor.mDriveToActive || mWaypoint >= mRoute.size())
        return false;
    const Vector3& point = mRoute[mWaypoint];
    return actor.mDriveToPosition.x != point.x || actor.mDriveToPosition.y != point.y;
}

bool MoveToPosition::StandsOnNextWaypoint(const Actor& actor) const {
    if (mWaypoint + 1 >= mRoute.size() || !mTouchedId ||
        GetTaskClock() - mTouchedAt > kSlideTouchMs)
        return false;
    const GameThing* other = FindGameObject(mTouchedId);
    if (!other || !IsStillCreature(*other))
        return false;
    const float reach = other->GetCollisionRadius() + actor.GetCollisionRadius();
    return GroundDistanceSquared(other->s.mPosition, mRoute[mWaypoint]) < reach * reach;
}

void MoveToPosition::SlideRoundTouched(Actor& actor) {
    const bool sliding = IsSliding(actor);
    const Vector3* velocity = actor.GetVelocity();
    const float crawl = kSlideCrawlShare * actor.GetMaxSpeed();
    const bool held =
        sliding ||
        (velocity && velocity->x * velocity->x + velocity->y * velocity->y < crawl * crawl);
    const GameThing* other = held && mTouchedId && GetTaskClock() - mTouchedAt <= kSlideTouchMs
                                 ? FindGameObject(mTouchedId)
                                 : nullptr;
    // Not along a building: the routes keep off its wall, and a walker pushed onto it by the
    // crowd round it would slide off its way along the wall; its detours step round it.
    const bool slidesRound = other && ((other->ObjectTypeBits & type_bits::kCreature) ||
                                       (ObjectDatabase::StandsInTheWay(*other) &&
                                        !(other->ObjectTypeBits & type_bits::kBuilding)));
    if (slidesRound && mWaypoint < mRoute.size()) {
        const Vector3 toOther = GroundDirection(actor.s.mPosition, other->s.mPosition);
        const Vector3 way = GroundDirection(actor.s.mPosition, NextPoint());
        const float ahead = way.x * toOther.x + way.y * toOther.y;
        // Along the unit's side, the way the walker's own way leans; a unit dead ahead leaves
        // no such side, and the walker pushes on until the contact turns one way or the other.
        Vector3 along(way.x - toOther.x * ahead, way.y - toOther.y * ahead, 0.0f);
        const float length = std::sqrt(along.x * along.x + along.y * along.y);
        if (ahead > kSlideAhead && length > 0.05f) {
            along = along * (1.0f / length);
            const bool roundUnit = other->ObjectTypeBits & type_bits::kCreature;
            if (!HasRoomToSlide(actor, along, roundUnit)) {
                along = along * -1.0f;
                // Past scenery the other side leads back against the walker's way.
                if (!roundUnit || !HasRoomToSlide(actor, along, roundUnit)) {
                    if (sliding)
                        DriveToWaypoint(actor);
                    return;
                }
            }
            actor.DriveToFacing(actor.s.mPosition + along * kSlideReach, Vector2(along.x, along.y));
            return;
        }
    }
    if (sliding)
        DriveToWaypoint(actor);
}
