// The points of a round of detours in the order the unit walks them, and whether a leg of it
// keeps to the ground the unit's routes count open. A leg is looked at all along, not only at
// its ends: one that cuts a building's margin between two points outside it leads a wide
// walker into a gap it does not fit, where it stands until the round is given up. Out of a
// pocket between buildings the leg keeps where the unit's body fits.

#include "ai/MoveToPosition.h"

#include "world/Actor.h"
#include "world/WorldGame.h"

#include <algorithm>

bool MoveToPosition::LegLeavesOpenGround(const Vector3& from, const Vector3& to, float radius) {
    return !GetWorldGround().IsLegOpenFor(from, to, radius);
}

std::vector<Vector3> MoveToPosition::DetourPoints(const Actor& actor, const GameThing& blocker,
                                                  const Vector3& away, const DetourWay& way) const {
    const float rb = blocker.GetCollisionRadius(), ru = actor.GetCollisionRadius();
    std::vector<Vector3> points;
    // The way's points were sought as the way was weighed, unless it was chosen without.
    auto add = [&](const SoughtPoint& sought, const Vector3& point) {
        const SoughtPoint found = sought.open >= 0 ? sought : Seek(actor, blocker, point);
        if (found.open)
            points.push_back(found.point);
    };
    add(way.step, FirstDetourStep(actor, blocker, away, way));
    // Round a walker that gets on, a step off its line will do: by the time the unit got
    // beside the spot the walker held, the walker is elsewhere, and the way round leads the
    // unit across the ways of the crowd behind it.
    if (!BlockerWalksOn()) {
        if (!way.besideFree)
            add({}, actor.s.mPosition + away * (rb * 0.3f)); // back onto the line
        add(way.round, RoundPoint(actor, blocker, way));
    }
    // A round the unit has arrived at before it moves is over as it starts, and the walk held
    // as before pushes it again at once, tick after tick.
    const float arrival = ArrivalRadiusFor(ru);
    if (std::all_of(points.begin(), points.end(), [&](const Vector3& point) {
            return GroundDistanceSquared(point, actor.s.mPosition) <= arrival * arrival;
        }))
        points.clear();
    return points;
}
