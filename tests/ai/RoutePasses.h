#pragma once
// How near a route passes a point, for the tests of the routes round what stands.

#include "common/math/Geometry2.h"
#include "common/math/Vector3.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The least distance of the route, walked from the start, to the point.
inline float NearestPass(const Vector3& from, const std::vector<Vector3>& route,
                         const Vector3& point) {
    float nearest = 3.4e38f;
    Vector2 at(from.x, from.y);
    for (const Vector3& next : route) {
        const Vector2 to(next.x, next.y);
        nearest = std::min(
            nearest, std::sqrt(PointSegmentDistanceSquared(Vector2(point.x, point.y), at, to)));
        at = to;
    }
    return nearest;
}
