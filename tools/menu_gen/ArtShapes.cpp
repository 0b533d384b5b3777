/*
 * Tells, for one sample point at a time, how near it is to a segment and whether a box's rim or a
 * polygon covers it.
 */
#include "ArtShapes.h"

#include <algorithm>
#include <cmath>

bool Box::OnRim(double x, double y, double width) const {
    return Contains(x, y) &&
           (x < left + width || x >= right - width || y < top + width || y >= bottom - width);
}

double SegmentDistance(Point p, Point a, Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    // A zero-length segment takes t = 0, giving the distance to a and avoiding a division by zero.
    const double t =
        lengthSquared > 0
            ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared, 0.0, 1.0)
            : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool InsidePolygon(const std::vector<Point>& corners, Point p) {
    bool inside = false;
    if (corners.empty())
        return inside;
    for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        const Point& a = corners[i];
        const Point& b = corners[j];
        // The first test passes only when a and b lie on different sides of p.y, so the divisor is
        // not zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}
