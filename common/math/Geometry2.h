#pragma once
// Planar tests on the ground plane: segments, triangles, rectangles, circles and bearings.
// Comparisons are exact unless a function says otherwise.

#include "common/math/Vector2.h"

#include <algorithm>
#include <cmath>

// 0 no intersection, 1 the segments intersect (touching ends count), 2 collinear and passing
// the extent tests.
int SegmentsIntersect(const Vector2& p0, const Vector2& p1, const Vector2& q0, const Vector2& q1);

// 2 parallel (nothing written); otherwise point and t (along p0→p1) are written and the result
// is 1 when the meeting point lies within both segments, else 0.
int SegmentIntersectionPoint(const Vector2& p0, const Vector2& p1, const Vector2& q0,
                             const Vector2& q1, Vector2& point, float& t);
// Whether SegmentIntersectionPoint returns 1, with t as it writes it then (nothing written
// otherwise); cheaper where most segments miss.
bool SegmentsMeetAt(const Vector2& p0, const Vector2& p1, const Vector2& q0, const Vector2& q1,
                    float& t);
// The point at t along p0 → p1, as SegmentIntersectionPoint places it.
inline Vector2 PointAlong(const Vector2& p0, const Vector2& p1, float t) {
    return p0 + t * (p1 - p0);
}

// Clips the segment to the rectangle in place; false when nothing of it is inside.
bool ClipSegmentToRect(Vector2& p0, Vector2& p1, const Vector2& rectMin, const Vector2& rectMax);
// One boundary step of that clipping.
bool ClipT(float denominator, float numerator, float& tE, float& tL);

// Each triangle is three consecutive Vector2.
bool TrianglesOverlap(const Vector2* triangleA, const Vector2* triangleB);

// Twice the triangle's area.
float TriangleArea2(const Vector2& a, const Vector2& b, const Vector2& c);

// Edges and corners count as inside; a degenerate triangle contains nothing.
bool PointInTriangle(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c);
bool PointInTriangleArray(const Vector2& p, const Vector2* triangle);

float PointSegmentDistanceSquared(const Vector2& p, const Vector2& a, const Vector2& b);

// More than PointSegmentDistanceSquared's rounding can take off the distance from the point to
// a segment, for coordinates within a million units.
inline float SegmentDistanceSlack(const Vector2& p) {
    return 1.0f + 1.0e-4f * (std::abs(p.x) + std::abs(p.y));
}
// Whether the point lies farther than `reach` beyond the segment's bounding box on one axis. With
// the slack in `reach`, PointSegmentDistanceSquared then works out at least (reach - slack)²
// too, so a point this far off needs no distance worked out.
inline bool IsBeyondSegmentBox(const Vector2& p, const Vector2& a, const Vector2& b, float reach) {
    return p.x - std::max(a.x, b.x) > reach || std::min(a.x, b.x) - p.x > reach ||
           p.y - std::max(a.y, b.y) > reach || std::min(a.y, b.y) - p.y > reach;
}

// The bounding box of the segment from a to b.
struct SegmentBox {
    SegmentBox(const Vector2& a, const Vector2& b)
        : low(std::min(a.x, b.x), std::min(a.y, b.y)),
          high(std::max(a.x, b.x), std::max(a.y, b.y)) {}
    Vector2 low, high;
};

// Whether the box from lowA to highA and the box from lowB to highB lie farther apart than
// `reach` on one axis, so that no point of one comes within `reach` of a point of the other.
inline bool AreBoxesApart(const Vector2& lowA, const Vector2& highA, const Vector2& lowB,
                          const Vector2& highB, float reach) {
    return lowB.x - highA.x > reach || lowA.x - highB.x > reach || lowB.y - highA.y > reach ||
           lowA.y - highB.y > reach;
}

// −((b − a)·n)
inline float SignedLineDistance(const Vector2& a, const Vector2& b, const Vector2& n) {
    return -((b - a).Dot(n));
}

// n is the unit normal of the segment's line.
bool SegmentIntersectsCircle(const Vector2& a, const Vector2& b, const Vector2& n,
                             const Vector2& centre, float r);

// Radians; the cosine is clamped so that rounding never gives NaN.
float AngleBetween2(const Vector2& v1, const Vector2& v2);
float AngleBetween2Unit(const Vector2& v1, const Vector2& v2);

// Projection of p on the line through a and b: point = a + t·(b − a), t not clamped. A
// zero-length segment gives a and t = 0.
void ClosestPointOnLine2(const Vector2& p, const Vector2& a, const Vector2& b, Vector2& point,
                         float& t);
// The same with t clamped to [tMin, tMax].
void ClosestPointOnSegment(const Vector2& p, const Vector2& a, const Vector2& b, Vector2& point,
                           float& t, float tMin, float tMax);

// Sign of u × v: 1, 0 (exactly zero) or −1.
inline int Side(const Vector2& u, const Vector2& v) {
    const float cross = u.x * v.y - u.y * v.x;
    return cross > 0.0f ? 1 : (cross < 0.0f ? -1 : 0);
}

// Angle in radians of to as seen from from with the given heading; positive is anticlockwise.
float RelativeBearing(const Vector2& from, float heading, const Vector2& to);

inline bool PointInRect(const Vector2& p, const Vector2& rectMin, const Vector2& rectMax) {
    return rectMin.x <= p.x && p.x <= rectMax.x && rectMin.y <= p.y && p.y <= rectMax.y;
}
