#pragma once
// 3D tests: planes, lines, segments, spheres, triangles and oriented boxes. Ray arguments are an
// origin and a direction of any length; a parameter t counts in multiples of that direction.

#include "common/math/Boundbox.h"
#include "common/math/Line3.h"
#include "common/math/Plane.h"
#include "common/math/Quat.h"
#include "common/math/Vector3.h"

// p − ((n·p + d)/(n·n))·n; a zero normal leaves p where it is.
Vector3 ProjectPointOnPlane(const Vector3& p, const Vector3& n, float d);

// Where the line meets the plane n·p + d = 0. A line parallel to the plane gives its origin and
// t = 0.
Vector3 IntersectLinePlane(const Vector3& origin, const Vector3& dir, const Vector3& n, float d,
                           float& t);

// The point of the line p + t·normal on the plane through q perpendicular to normal: the foot
// of q on that line. t counts in multiples of normal.
Vector3 ProjectAlongNormal(const Vector3& q, const Vector3& p, const Vector3& normal, float& t);

// False for a ray parallel to the plane; a negative t is accepted.
bool IntersectRayPlane(const Vector3& origin, const Vector3& dir, const Plane& plane,
                       Vector3& point, float& t);

inline float TripleProduct(const Vector3& a, const Vector3& b, const Vector3& c) {
    return a.Dot(CrossProduct(b, c));
}

bool IntersectThreePlanes(const Plane& plane1, const Plane& plane2, const Plane& plane3,
                          Vector3& point);

// Parameters of the closest points of the lines through p0→p1 and q0→q1 (not clamped to the
// segments). Nearly parallel lines (squared sine of their angle below 0.001) give false, 0, 0.
bool ClosestPointsOfSegments(const Vector3& p0, const Vector3& p1, float& s, const Vector3& q0,
                             const Vector3& q1, float& t);
// The same for two lines with directions of any length; threshold bounds the squared sine.
bool ClosestPointsOfLines(const Line3& a, float& s, const Line3& b, float& t, float threshold);
// The same for lines with unit directions.
bool ClosestPointsOfUnitLines(const Line3& line1, float& s, const Line3& line2, float& t,
                              float threshold);

// t0 is the nearest intersection at or ahead of the origin, t1 the other root; false when the
// line misses or the sphere lies wholly behind. A zero direction meets nothing.
bool IntersectLineSphere(const Vector3& origin, const Vector3& dir, const Vector3& centre, float r,
                         float& t0, float& t1);
// The same against the vertical cylinder over the circle (z ignored); roots unordered.
bool IntersectLineCircle(const Vector3& origin, const Vector3& dir, const Vector3& centre, float r,
                         float& t0, float& t1);
// The smaller root of IntersectLineCircle.
bool IntersectLineCircleNear(const Vector3& origin, const Vector3& dir, const Vector3& centre,
                             float r, float& t);

// Slab test of the infinite line against box scaled by scale, turned by orientation and moved
// to position; tNear and tFar bound the part inside.
bool IntersectLineOrientedBox(const Vector3& origin, const Vector3& dir, const Boundbox& box,
                              const Vector3& position, const Quat& orientation,
                              const Vector3& scale, float& tNear, float& tFar);

// p in the triangle, judged in the coordinate plane that suits triangleNormal.
bool PointInTriangle3(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c,
                      const Vector3& triangleNormal);

// Area of a planar polygon; 0 for a null array or fewer than three vertices.
float PolygonArea(int numVerts, const Vector3* vertices);

// Radians. The cosine is clamped to [−1, 1] so that rounding never yields NaN.
float AngleBetween(const Vector3& a, const Vector3& b);
float AngleBetweenUnit(const Vector3& a, const Vector3& b);

// False when all eight points lie outside one of the six planes (n·p + d ≤ −MathEpsilon).
bool PointsInsidePlanes(const Vector3 points[8], const Plane planes[6]);
// False when the sphere lies wholly outside one of the six planes; touching is inside.
bool SphereInsidePlanes(const Vector3& centre, float r, const Plane planes[6]);

// The segment along which two triangles cross.
bool IntersectTriangles(const Vector3& a0, const Vector3& a1, const Vector3& a2, const Vector3& b0,
                        const Vector3& b1, const Vector3& b2, Segment3& result);
// The chord of the line across the triangle (edges extended by 7% against rounding).
bool ClipLineToTriangle(const Line3& line, const Vector3& a, const Vector3& b, const Vector3& c,
                        Segment3& result);
// The common part of two collinear segments.
bool OverlapCollinearSegments(const Segment3& a, const Segment3& b, Segment3& result);

// The position of v along dir, v = ratio·dir, read on dir's largest component; 0 for a zero dir.
float RatioAlong(const Vector3& v, const Vector3& dir);
