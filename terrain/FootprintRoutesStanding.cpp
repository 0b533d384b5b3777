/*
 * Follows a route leg by leg and measures each leg against the footprints' own circles, not their
 * merged hulls.
 */
#include "terrain/FootprintRoutes.h"

#include "common/math/Geometry2.h"

bool FootprintRoutes::RunsThroughWhatStands(const Vector2& from, const Polyline2& route) const {
    Vector2 at = from;
    for (int i = 0; i < route.GetPointCount(); ++i) {
        const Vector2& point = route.GetPoint(i);
        for (const Footprint& footprint : mFootprints) {
            // A body of 20 and a walker of 10 make 30; a leg exactly that far off still passes.
            const float reach = footprint.ObstacleRadius() + mNarrowestWalker;
            if (reach > 0.0f && !IsBeyondSegmentBox(footprint.centre, at, point, reach) &&
                PointSegmentDistanceSquared(footprint.centre, at, point) < reach * reach)
                return true;
        }
        at = point;
    }
    return false;
}
