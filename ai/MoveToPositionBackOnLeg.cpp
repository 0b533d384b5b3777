// A unit set off facing away from its first point swings wide of the leg before it heads there
// (a wide unit by a hundred and more), and a crowd can push it aside on its way. Its drive then
// runs straight at the point, and where a building stands beside the leg that straight way
// crosses the building's ground: the unit presses against the wall and stands. The leg itself
// keeps to open ground, so the walk leads the unit back onto it short of the point, by the
// longest way back that keeps to open ground. Later legs start where the unit came onto them.

#include "ai/MoveToPosition.h"

#include "world/Actor.h"

#include <cmath>

namespace {

// Off its leg by no more than this, the unit walks on: its body still covers the line.
constexpr float kOffLegShare = 0.5f; // of the unit's collision radius
// How far along the leg, of what is left of it, the unit rejoins it: the first of these whose
// way back keeps to open ground. Far, the unit turns little; near, its way back is short
// enough to pass a building that stands close beside the leg.
constexpr float kRejoinShares[] = {0.5f, 0.25f, 0.125f};
// A way back steeper than this (across the leg for each unit along) would turn the unit about
// once more; it is left to the detours.
constexpr float kSteepestRejoin = 1.0f;

} // namespace

bool MoveToPosition::StepBackOntoLeg(Actor& actor) {
    // The first leg's bearing is the one its drive was given as the unit set off.
    if (mWaypoint != 0 || mRoute.empty() || !actor.mDriveToActive || actor.mDriveToExact ||
        IsSliding(actor))
        return false;
    const Vector3& next = mRoute.front();
    const Vector3& bearing = actor.mDriveToDirection;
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
        mRoute.insert(mRoute.begin(), rejoin);
        mWaypointReached = 0;
        DriveToWaypoint(actor);
        return true;
    }
    return false;
}
