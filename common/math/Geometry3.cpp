#include "common/math/Geometry3.h"

#include "common/math/Geometry2.h"
#include "common/math/MathCheck.h"
#include "common/math/Scalar.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

Vector3 ProjectPointOnPlane(const Vector3& p, const Vector3& n, float d) {
    const float lengthSquared = n.LengthSquared();
    if (!(lengthSquared >= FLT_MIN)) // no plane to project onto
        return p;
    return p - ((n.Dot(p) + d) / lengthSquared) * n;
}

Vector3 IntersectLinePlane(const Vector3& origin, const Vector3& dir, const Vector3& n, float d,
                           float& t) {
    const float denominator = dir.Dot(n);
    if (IsZero(denominator)) {
        t = 0.0f; // the returned origin is the point at 0; callers cannot tell t was skipped
        return origin;
    }
    t = -(origin.Dot(n) + d) / denominator;
    return origin + t * dir;
}

Vector3 ProjectAlongNormal(const Vector3& q, const Vector3& p, const Vector3& normal, float& t) {
    const Vector3 unit = Normalized(normal);
    return IntersectLinePlane(p, normal, unit, -q.Dot(unit), t);
}

bool IntersectRayPlane(const Vector3& origin, const Vector3& dir, const Plane& plane,
                       Vector3& point, float& t) {
    const float denominator = dir.Dot(plane.n);
    if (IsZero(denominator))
        return false;
    t = -(origin.Dot(plane.n) + plane.d) / denominator;
    point = origin + t * dir;
    return true;
}

bool IntersectThreePlanes(const Plane& plane1, const Plane& plane2, const Plane& plane3,
                          Vector3& point) {
    const Vector3 n23 = CrossProduct(plane2.n, plane3.n);
    const float determinant = plane1.n.Dot(n23);
    if (IsZero(determinant))
        return false;
    const Vector3 n31 = CrossProduct(plane3.n, plane1.n);
    const Vector3 n12 = CrossProduct(plane1.n, plane2.n);
    const float k1 = ProjectPointOnPlane(ZeroVector, plane1.n, plane1.d).Dot(plane1.n);
    const float k2 = ProjectPointOnPlane(ZeroVector, plane2.n, plane2.d).Dot(plane2.n);
    const float k3 = ProjectPointOnPlane(ZeroVector, plane3.n, plane3.d).Dot(plane3.n);
    point = (k1 * n23 + k2 * n31 + k3 * n12) / determinant;
    return true;
}

namespace {

// The closest points of p + s·u and q + t·v for unit directions, s and t in units of length.
// den is the squared sine of the lines' angle.
bool ClosestPointsOfUnitDirections(const Vector3& p, const Vector3& u, const Vector3& q,
                                   const Vector3& v, float threshold, float& s, float& t) {
    const Vector3 w = p - q;
    const Vector3 c = CrossProduct(v, u);
    const float den = c.LengthSquared();
    // A zero direction gives den = 0, parallel whatever threshold the caller chose.
    if (den < threshold || den == 0.0f) {
        s = t = 0.0f;
        return false;
    }
    s = TripleProduct(w, v, c) / den;
    t = TripleProduct(w, u, c) / den;
    return true;
}

} // namespace

bool ClosestPointsOfLines(const Line3& a, float& s, const Line3& b, float& t, float threshold) {
    const float lengthA = a.mVector.Length();
    const float lengthB = b.mVector.Length();
    if (!ClosestPointsOfUnitDirections(a.mPoint, Normalized(a.mVector), b.mPoint,
                                       Normalized(b.mVector), threshold, s, t))
        return false;
    s /= lengthA;
    t /= lengthB;
    return true;
}

bool ClosestPointsOfSegments(const Vector3& p0, const Vector3& p1, float& s, const Vector3& q0,
                             const Vector3& q1, float& t) {
    return ClosestPointsOfLines(Line3(p0, p1 - p0), s, Line3(q0, q1 - q0), t, 0.001f);
}

bool ClosestPointsOfUnitLines(const Line3& line1, float& s, const Line3& line2, float& t,
                              float threshold) {
    QV_MATH_CHECK(line1.mVector.IsUnit() == true, "line1.mVector.IsUnit() == true");
    QV_MATH_CHECK(line2.mVector.IsUnit() == true, "line2.mVector.IsUnit() == true");
    return ClosestPointsOfUnitDirections(line1.mPoint, line1.mVector, line2.mPoint, line2.mVector,
                                         threshold, s, t);
}

namespace {

// Roots of a·t² + b·t + c = 0 with a > 0 (the caller tests it): t0 = (−b + √D)/2a,
// t1 = (−b − √D)/2a. False when D < 0.
bool SolveQuadratic(float a, float b, float c, float& t0, float& t1) {
    const float discriminant = b * b - 4.0f * a * c;
    if (discriminant < 0.0f)
        return false;
    const float root = std::sqrt(discriminant);
    t0 = (-b + root) / (2.0f * a);
    t1 = (-b - root) / (2.0f * a);
    return true;
}

} // namespace

bool IntersectLineSphere(const Vector3& origin, const Vector3& dir, const Vector3& centre, float r,
                         float& t0, float& t1) {
    const Vector3 f = origin - centre;
    const float a = dir.Dot(dir);
    if (!(a > 0.0f)) // a zero direction has no parameter to give
        return false;
    if (!SolveQuadratic(a, 2.0f * dir.Dot(f), f.Dot(f) - r * r, t0, t1))
        return false;
    if (t0 < 0.0f && t1 < 0.0f)
        return false;
    // t0 becomes the nearest root at or ahead of the origin.
    if (t0 < 0.0f || (t1 >= 0.0f && t1 < t0))
        std::swap(t0, t1);
    return true;
}

bool IntersectLineCircle(const Vector3& origin, const Vector3& dir, const Vector3& centre, float r,
                         float& t0, float& t1) {
    const Vector3 f(origin.x - centre.x, origin.y - centre.y, 0.0f);
    const Vector3 flat(dir.x, dir.y, 0.0f);
    const float a = flat.Dot(flat);
    const float c = f.Dot(f) - r * r;
    // A vertical line stays at one point of the plane: inside the circle all along it or
    // nowhere. (The quadratic would divide 0 by 0 and call every circle hit.)
    if (!(a > 0.0f)) {
        t0 = t1 = 0.0f;
        return c <= 0.0f;
    }
    return SolveQuadratic(a, 2.0f * flat.Dot(f), c, t0, t1);
}

bool IntersectLineCircleNear(const Vector3& origin, const Vector3& dir, const Vector3& centre,
                             float r, float& t) {
    float t0, t1;
    if (!IntersectLineCircle(origin, dir, centre, r, t0, t1))
        return false;
    t = t0 <= t1 ? t0 : t1;
    return true;
}

bool IntersectLineOrientedBox(const Vector3& origin, const Vector3& dir, const Boundbox& box,
                              const Vector3& position, const Quat& orientation,
                              const Vector3& scale, float& tNear, float& tFar) {
    if (box.IsEmpty())
        return false;
    const Quat toBox = orientation.Conjugate();
    Vector3 o, d;
    toBox.Rotate(origin - position, o);
    toBox.Rotate(dir, d);
    const float os[3] = {o.x, o.y, o.z};
    const float ds[3] = {d.x, d.y, d.z};
    const float mins[3] = {box.min.x * scale.x, box.min.y * scale.y, box.min.z * scale.z};
    const float maxs[3] = {box.max.x * scale.x, box.max.y * scale.y, box.max.z * scale.z};
    bool haveInterval = false;
    for (int axis = 0; axis < 3; ++axis) {
        // A mirroring (negative) scale swaps the corners; the slab is the same.
        const float low = std::min(mins[axis], maxs[axis]);
        const float high = std::max(mins[axis], maxs[axis]);
        if (ds[axis] == 0.0f) {
            if (os[axis] < low || os[axis] > high)
                return false;
            continue;
        }
        float t1 = (low - os[axis]) / ds[axis];
        float t2 = (high - os[axis]) / ds[axis];
        if (t1 > t2)
            std::swap(t1, t2);
        if (!haveInterval) {
            tNear = t1;
            tFar = t2;
            haveInterval = true;
        } else {
            if (t2 < tNear || tFar < t1)
                return false;
            tNear = std::max(tNear, t1);
            tFar = std::min(tFar, t2);
        }
    }
    return haveInterval;
}

bool PointInTriangle3(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c,
                      const Vector3& triangleNormal) {
    if (triangleNormal.x >= 0.5f || triangleNormal.x <= -0.5f)
        return PointInTriangle(Vector2(p.y, p.z), Vector2(a.y, a.z), Vector2(b.y, b.z),
                               Vector2(c.y, c.z));
    if (triangleNormal.y >= 0.5f || triangleNormal.y <= -0.5f)
        return PointInTriangle(Vector2(p.x, p.z), Vector2(a.x, a.z), Vector2(b.x, b.z),
                               Vector2(c.x, c.z));
    QV_MATH_CHECK(triangleNormal.z >= 0.5f || triangleNormal.z <= -0.5f,
                  "triangleNormal.z >= 0.5f || triangleNormal.z <= -0.5f");
    return PointInTriangle(Vector2(p.x, p.y), Vector2(a.x, a.y), Vector2(b.x, b.y),
                           Vector2(c.x, c.y));
}

float PolygonArea(int numVerts, const Vector3* vertices) {
    QV_MATH_CHECK(vertices, "vertices");
    QV_MATH_CHECK(numVerts >= 3, "numVerts >= 3");
    if (!vertices || numVerts < 3) // nothing to walk, or no area to have
        return 0.0f;
    Vector3 sum = CrossProduct(vertices[numVerts - 1], vertices[0]);
    for (int i = 0; i + 1 < numVerts; ++i)
        sum += CrossProduct(vertices[i], vertices[i + 1]);
    return sum.Length() / 2.0f;
}

float AngleBetweenUnit(const Vector3& a, const Vector3& b) {
    return std::acos(std::clamp(a.Dot(b), -1.0f, 1.0f));
}

float AngleBetween(const Vector3& a, const Vector3& b) {
    return AngleBetweenUnit(Normalized(a), Normalized(b));
}

bool PointsInsidePlanes(const Vector3 points[8], const Plane planes[6]) {
    // Compared as floats, so that a point placed at exactly the tolerance is outside.
    const float outside = -static_cast<float>(MathEpsilon);
    for (int i = 0; i < 6; ++i) {
        const bool allOutside = std::all_of(
            points, points + 8, [&](const Vector3& p) { return planes[i].Distance(p) <= outside; });
        if (allOutside)
            return false;
    }
    return true;
}

bool SphereInsidePlanes(const Vector3& centre, float r, const Plane planes[6]) {
    for (int i = 0; i < 6; ++i)
        if (planes[i].Distance(centre) < -r)
            return false;
    return true;
}

bool IntersectTriangles(const Vector3& a0, const Vector3& a1, const Vector3& a2, const Vector3& b0,
                        const Vector3& b1, const Vector3& b2, Segment3& result) {
    Plane planeA, planeB;
    planeA.Set(a0, a2, a1);
    planeB.Set(b0, b2, b1);
    if (planeA.n.IsZero() || planeB.n.IsZero())
        return false;
    const float angle = AngleBetweenUnit(planeA.n, planeB.n);
    if (angle <= 0.08f || angle >= 3.0616f) // nearly parallel planes
        return false;
    const Vector3 direction = Normalized(CrossProduct(planeA.n, planeB.n));
    Vector3 point;
    if (!IntersectThreePlanes(planeA, planeB, Plane(direction, 0.0f), point))
        return false;
    const Line3 line(point, direction);
    Segment3 chordA, chordB;
    if (!ClipLineToTriangle(line, a0, a1, a2, chordA) ||
        !ClipLineToTriangle(line, b0, b1, b2, chordB))
        return false;
    return OverlapCollinearSegments(chordA, chordB, result);
}

// A line through a corner meets both edges there; the corner is kept once so that the chord's
// other end, on the third edge, is still found.
bool ClipLineToTriangle(const Line3& line, const Vector3& a, const Vector3& b, const Vector3& c,
                        Segment3& result) {
    const Line3 edges[3] = {Line3(a, b - a), Line3(b, c - b), Line3(c, a - c)};
    Vector3 found[2];
    int count = 0;
    for (const Line3& edge : edges) {
        float s, t;
        if (!ClosestPointsOfLines(edge, s, line, t, 1e-8f) || s < -0.07f || s > 1.07f)
            continue;
        const Vector3 point = edge.PointAt(s);
        if (count == 1 && point == found[0])
            continue;
        found[count++] = point;
        if (count == 2) {
            result.Set(found[0], found[1]);
            return true;
        }
    }
    return false;
}

bool OverlapCollinearSegments(const Segment3& a, const Segment3& b, Segment3& result) {
    const Vector3 dA = a.mEnd - a.mStart;
    const Vector3 dB = b.mEnd - b.mStart;
    if (dA.IsZero() || dB.IsZero())
        return false;
    Vector3 found[2];
    int count = 0;
    // An end of a inside b, bounds included.
    for (const Vector3& end : {a.mStart, a.mEnd}) {
        if (count < 2 &&
            Between(0.0f, RatioAlong(b.mStart - end, dA), RatioAlong(b.mEnd - end, dA)))
            found[count++] = end;
    }
    // An end of b inside a, judged half-open so that an end shared with a is not taken twice.
    for (const Vector3& end : {b.mStart, b.mEnd}) {
        if (count >= 2)
            break;
        const float r0 = RatioAlong(a.mStart - end, dB);
        const float r1 = RatioAlong(a.mEnd - end, dB);
        if ((r0 < 0.0f && 0.0f <= r1) || (r1 < 0.0f && 0.0f <= r0))
            found[count++] = end;
    }
    if (count < 2)
        return false;
    result.Set(found[0], found[1]);
    return true;
}

// Read on dir's largest component: for collinear v and dir every component gives the same ratio,
// but a tiny component of dir turns rounding noise into a huge one.
float RatioAlong(const Vector3& v, const Vector3& dir) {
    const float ax = std::fabs(dir.x), ay = std::fabs(dir.y), az = std::fabs(dir.z);
    if (ax >= ay && ax >= az)
        return ax == 0.0f ? 0.0f : v.x / dir.x;
    if (ay >= az)
        return v.y / dir.y;
    return v.z / dir.z;
}
