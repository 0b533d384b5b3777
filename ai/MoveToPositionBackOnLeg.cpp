// A unit set off facing away from its first point swings wide of the leg before it heads there
// (a wide unit by a hundred and more), and a crowd can push it aside on its way, on any leg: a
// wide unit walking beside another is carried off its leg by hundreds. Its drive then runs
// straight at the point, and where a building or scenery stands beside the leg that straight way
// crosses its ground: the unit presses against the wall, or into a notch between two trees too
// narrow for it, and stands. The leg itself keeps to open ground, so the walk leads the unit back
// onto it short of the point, by the longest way back that keeps to open ground. The first leg
// runs the way the unit's drive was given as it set off; a later one from the point before.

#include "ai/MoveToPosition.h"

#include "world/Actor.h"
#include "world/TerrainGround.h"

#include <cmath>

namespace {

// Off its leg by no more than this, the unit walks on: its body still covers the line.
constexpr float kOffLegShare = 0.5f; // of the unit's collision radius
// How far along the leg, of what is left of it, the unit rejoins it: the first of these whose
// way back keeps to open ground. Far, the unit turns little; near, its way back is short
// enough to pass a building that stands close beside the leg.
constexpr float kRejoinShares[] = {0.5f, 0.25f, 0.125f};
// Off a later leg a walker of the narrowest route class walks on: its routes keep close by what
// stands, it slides round what it meets, and it passes between trees. A wider one, carried off
// the leg, soon stands where its body does not fit, wedged in a notch between two trees.
constexpr float kNarrowestClassWidest = TerrainGround::kWidestWalkers[0];
// A way back steeper than this (across the leg for each unit along) would turn the unit about
// once more; it is left to the detours.
constexpr float kSteepestRejoin = 1.0f;

} // namespace

bool MoveToPosition::StepBackOntoLeg(Actor& actor) {
    if (mWaypoint >= mRoute.size() || !actor.mDriveToActive || actor.mDriveToExact ||
        IsSliding(actor))
        return false;
    if (mWaypoint != 0 && actor.GetCollisionRadius() <= kNarrowestClassWidest)
        return false;
    const Vector3& next = mRoute[mWaypoint];
    const Vector3 bearing =
        mWaypoint == 0 ? actor.mDriveToDirection : GroundDirection(mRoute[mWaypoint - 1], next);
    const Vector3& at = actor.s.mPosition;
    const float dx = next.x - at.x, dy = next.y - at.y;
    const float left = dx * bearing.x + dy * bearing.y;
    const float off = std::fabs(dx * bearing.y - dy * bearing.x);
    const float ru = actor.GetCollisionRadius();
    if (off <= kOffLegShare * ru || left <= 0.0f || !LegLeavesOpenGround(at, next, ru))
        return false;
    for (const float share : kRejoinShares) {
        const float along = left * share;
        if (off > kSteepestRejoin * along)
            break;
        Vector3 rejoin = next - bearing * (left - along);
        rejoin.z = 0.0f;
        if (LegLeavesOpenGround(at, rejoin, ru))
            continue;
        mRoute.insert(mRoute.begin() + mWaypoint, rejoin);
        mWaypointReached = 0;
        DriveToWaypoint(actor);
        return true;
    }
    return false;
}
