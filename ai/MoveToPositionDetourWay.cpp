// The points of a round of detours in the order the unit walks them, and whether a leg of it
// keeps to the ground the unit's routes count open. A leg is looked at all along, not only at
// its ends: one that cuts a building's margin between two points outside it leads a wide
// walker into a gap it does not fit, where it stands until the round is given up. Out of a
// pocket between buildings the leg keeps where the unit's body fits.

#include "ai/MoveToPosition.h"

#include "world/Actor.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"

#include <algorithm>
#include <cmath>

namespace {

// Units in contact overlap a little: a leg cuts into the blocker only when it runs deeper.
constexpr float kCutSlack = 4.0f;

// The point of the leg nearest the centre, on the ground plane.
Vector3 NearestOnLeg(const Vector3& from, const Vector3& to, const Vector3& centre) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float length = dx * dx + dy * dy;
    const float along =
        length > 0.0f ? ((centre.x - from.x) * dx + (centre.y - from.y) * dy) / length : 0.0f;
    const float t = std::clamp(along, 0.0f, 1.0f);
    return Vector3(from.x + dx * t, from.y + dy * t, 0.0f);
}

} // namespace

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
    // A unit in the way moves on; what is built stays, and so would the unit pressed against it.
    if (!(blocker.ObjectTypeBits & type_bits::kCreature) &&
        !BendRoundBlocker(actor, blocker, way, points))
        points.clear();
    // A round the unit has arrived at before it moves is over as it starts, and the walk held
    // as before pushes it again at once, tick after tick.
    const float arrival = ArrivalRadiusFor(ru);
    if (std::all_of(points.begin(), points.end(), [&](const Vector3& point) {
            return GroundDistanceSquared(point, actor.s.mPosition) <= arrival * arrival;
        }))
        points.clear();
    return points;
}

bool MoveToPosition::CutsIntoBlocker(const Vector3& from, const Vector3& to,
                                     const GameThing& blocker, float reach) {
    // A unit already pushed into the body measures from where it stands: otherwise every leg
    // would cut in, even one straight away, and it would keep no way round the body.
    const float stands = std::sqrt(GroundDistanceSquared(from, blocker.s.mPosition));
    const float clear = std::max(0.0f, std::min(reach, stands) - kCutSlack);
    return GroundDistanceSquared(NearestOnLeg(from, to, blocker.s.mPosition), blocker.s.mPosition) <
           clear * clear;
}

bool MoveToPosition::BendRoundBlocker(const Actor& actor, const GameThing& blocker,
                                      const DetourWay& way, std::vector<Vector3>& points) {
    const float reach = blocker.GetCollisionRadius() + actor.GetCollisionRadius();
    const Vector3& centre = blocker.s.mPosition;
    Vector3 from = actor.s.mPosition;
    for (std::size_t i = 0; i < points.size(); from = points[i], ++i) {
        if (!CutsIntoBlocker(from, points[i], blocker, reach))
            continue;
        Vector3 out = GroundDirection(centre, NearestOnLeg(from, points[i], centre));
        if (out.x == 0.0f && out.y == 0.0f)
            out = way.side;
        Vector3 bend = centre + out * reach;
        if (!OpenDetourPoint(actor, blocker, bend) || CutsIntoBlocker(from, bend, blocker, reach) ||
            CutsIntoBlocker(bend, points[i], blocker, reach))
            return false;
        points.insert(points.begin() + std::ptrdiff_t(i), bend);
        ++i;
    }
    return true;
}
