#include "common/math/Geometry2.h"

#include "common/math/MathCheck.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// The extent test on one axis: p's extent [lo, hi] against q's.
bool ExtentsOverlap(float p0, float p1, float q0, float q1) {
    const float lo = p1 - p0 < 0.0f ? p1 : p0;
    const float hi = p1 - p0 < 0.0f ? p0 : p1;
    if (q0 - q1 > 0.0f)
        return !(hi < q1 || q0 < lo);
    return !(hi < q0 || q1 < lo);
}

// Whether the ratio value/f lies outside [0, 1], decided without dividing.
bool OutsideUnitRatio(float value, float f) {
    if (f > 0.0f)
        return value < 0.0f || value > f;
    return value > 0.0f || value < f;
}

} // namespace

int SegmentsIntersect(const Vector2& p0, const Vector2& p1, const Vector2& q0, const Vector2& q1) {
    if (!ExtentsOverlap(p0.x, p1.x, q0.x, q1.x) || !ExtentsOverlap(p0.y, p1.y, q0.y, q1.y))
        return 0;
    const float ax = p1.x - p0.x, ay = p1.y - p0.y;
    const float bx = q0.x - q1.x, by = q0.y - q1.y;
    const float cx = p0.x - q0.x, cy = p0.y - q0.y;
    const float f = ay * bx - ax * by;
    if (OutsideUnitRatio(by * cx - bx * cy, f) || OutsideUnitRatio(ax * cy - ay * cx, f))
        return 0;
    return f != 0.0f ? 1 : 2;
}

namespace {

// The parts of the meeting of the lines through p0, p1 and q0, q1, each worked out one way only.
float MeetingDenominator(const Vector2& p0, const Vector2& p1, const Vector2& q0,
                         const Vector2& q1) {
    return (q1.y - q0.y) * p0.x + (q0.y - q1.y) * p1.x + (p1.y - p0.y) * q1.x +
           (p0.y - p1.y) * q0.x;
}

// den is |p1 − p0|·|q1 − q0|·sin(angle). For segments whose lengths multiply to less than 1
// the sine itself is tested, or every pair of short segments would count as parallel.
bool NearlyParallel(const Vector2& p0, const Vector2& p1, const Vector2& q0, const Vector2& q1,
                    float den) {
    const float lengthProduct =
        std::sqrt((p1 - p0).LengthSquared()) * std::sqrt((q1 - q0).LengthSquared());
    const float scale = std::min(1.0f, lengthProduct);
    return scale == 0.0f || IsZero(den / scale);
}

// Along p0 → p1.
float MeetingT(const Vector2& p0, const Vector2& q0, const Vector2& q1, float den) {
    return ((q1.y - q0.y) * p0.x + (p0.y - q1.y) * q0.x + (q0.y - p0.y) * q1.x) / den;
}

// Along q0 → q1.
float MeetingS(const Vector2& p0, const Vector2& p1, const Vector2& q0, float den) {
    return -((q0.y - p1.y) * p0.x + (p0.y - q0.y) * p1.x + (p1.y - p0.y) * q0.x) / den;
}

bool WithinUnit(float value) {
    return value >= 0.0f && value <= 1.0f;
}

} // namespace

int SegmentIntersectionPoint(const Vector2& p0, const Vector2& p1, const Vector2& q0,
                             const Vector2& q1, Vector2& point, float& t) {
    const float den = MeetingDenominator(p0, p1, q0, q1);
    if (NearlyParallel(p0, p1, q0, q1, den))
        return 2;
    t = MeetingT(p0, q0, q1, den);
    const float s = MeetingS(p0, p1, q0, den);
    point = PointAlong(p0, p1, t);
    return WithinUnit(t) && WithinUnit(s) ? 1 : 0;
}

bool SegmentsMeetAt(const Vector2& p0, const Vector2& p1, const Vector2& q0, const Vector2& q1,
                    float& t) {
    // Most segments tested miss q: they fail on s alone, before t and the square roots of the
    // parallel test. Every test is pure, so their order changes no answer.
    const float den = MeetingDenominator(p0, p1, q0, q1);
    if (!WithinUnit(MeetingS(p0, p1, q0, den)))
        return false;
    const float along = MeetingT(p0, q0, q1, den);
    if (!WithinUnit(along) || NearlyParallel(p0, p1, q0, q1, den))
        return false;
    t = along;
    return true;
}

bool ClipT(float denominator, float numerator, float& tE, float& tL) {
    if (denominator > 0.0f) {
        const float t = numerator / denominator;
        if (t > tL)
            return false;
        if (t > tE)
            tE = t;
    } else if (denominator < 0.0f) {
        const float t = numerator / denominator;
        if (t < tE)
            return false;
        if (t < tL)
            tL = t;
    } else if (numerator > 0.0f) {
        return false;
    }
    return true;
}

bool ClipSegmentToRect(Vector2& p0, Vector2& p1, const Vector2& rectMin, const Vector2& rectMax) {
    const float dx = p1.x - p0.x;
    const float dy = p1.y - p0.y;
    if (IsZero(dx) && IsZero(dy) && PointInRect(p0, rectMin, rectMax))
        return true;
    float tE = 0.0f, tL = 1.0f;
    if (!ClipT(dx, rectMin.x - p0.x, tE, tL) || !ClipT(-dx, p0.x - rectMax.x, tE, tL) ||
        !ClipT(dy, rectMin.y - p0.y, tE, tL) || !ClipT(-dy, p0.y - rectMax.y, tE, tL))
        return false;
    const Vector2 start = p0;
    if (tL < 1.0f)
        p1 = start + tL * Vector2(dx, dy);
    if (tE > 0.0f)
        p0 = start + tE * Vector2(dx, dy);
    return true;
}

bool TrianglesOverlap(const Vector2* triangleA, const Vector2* triangleB) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (SegmentsIntersect(triangleA[i], triangleA[(i + 1) % 3], triangleB[j],
                                  triangleB[(j + 1) % 3]) != 0)
                return true;
    // No edges cross: one lies wholly inside the other, or they are apart.
    const Vector2 centreB = (triangleB[0] + triangleB[1] + triangleB[2]) * 0.33333334f;
    if (PointInTriangleArray(centreB, triangleA))
        return true;
    const Vector2 centreA = (triangleA[0] + triangleA[1] + triangleA[2]) * 0.33333334f;
    return PointInTriangleArray(centreA, triangleB);
}

float TriangleArea2(const Vector2& a, const Vector2& b, const Vector2& c) {
    const Vector2 u = b - a, v = c - a;
    return std::fabs(u.x * v.y - u.y * v.x);
}

// Barycentric test. A degenerate triangle fails one of the checks and contains nothing.
bool PointInTriangle(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c) {
    const float u0 = p.x - a.x, v0 = p.y - a.y;
    const float u1 = b.x - a.x, v1 = b.y - a.y;
    const float u2 = c.x - a.x, v2 = c.y - a.y;
    float alpha, beta;
    if (u1 == 0.0f) {
        QV_MATH_CHECK(u2 != 0.0f, "u2 != 0.0f");
        if (u2 == 0.0f)
            return false;
        beta = u0 / u2;
        if (beta < 0.0f || beta > 1.0f)
            return false;
        QV_MATH_CHECK(v1 != 0.0f, "v1 != 0.0f");
        if (v1 == 0.0f)
            return false;
        alpha = (v0 - beta * v2) / v1;
    } else {
        beta = (v0 * u1 - u0 * v1) / (v2 * u1 - u2 * v1);
        QV_MATH_CHECK(std::isfinite(static_cast<double>(beta)), "::_finite( (double)beta )");
        if (!std::isfinite(beta) || beta < 0.0f || beta > 1.0f)
            return false;
        alpha = (u0 - beta * u2) / u1;
    }
    return beta >= 0.0f && beta <= 1.0f && alpha >= 0.0f && alpha + beta <= 1.0f;
}

bool PointInTriangleArray(const Vector2& p, const Vector2* triangle) {
    return PointInTriangle(p, triangle[0], triangle[1], triangle[2]);
}

float PointSegmentDistanceSquared(const Vector2& p, const Vector2& a, const Vector2& b) {
    const Vector2 w = p - a;
    const Vector2 v = b - a;
    if (w.Dot(v) <= 0.0f)
        return w.LengthSquared();
    const Vector2 toEnd = b - p;
    if (toEnd.Dot(v) <= 0.0f)
        return toEnd.LengthSquared();
    const float cross = w.y * v.x - w.x * v.y;
    return cross * cross / v.LengthSquared();
}

bool SegmentIntersectsCircle(const Vector2& a, const Vector2& b, const Vector2& n,
                             const Vector2& centre, float r) {
    const float dist = -((a - centre).Dot(n));
    if (dist < -r || dist > r)
        return false;
    // The centre's foot lies on the segment when its projection along the segment falls
    // within it. (Comparing the computed foot with the segment's bounding rectangle fails by
    // an ulp on axis-aligned segments, whose rectangle has no width.)
    const Vector2 along = b - a;
    const float projection = (centre - a).Dot(along);
    if (projection >= 0.0f && projection <= along.LengthSquared())
        return true;
    return DistanceSquared(a, centre) <= r * r || DistanceSquared(b, centre) <= r * r;
}

float AngleBetween2Unit(const Vector2& v1, const Vector2& v2) {
    QV_MATH_CHECK(v1.IsUnit(), "v1.IsUnit()");
    QV_MATH_CHECK(v2.IsUnit(), "v2.IsUnit()");
    return std::acos(std::clamp(v1.Dot(v2), -1.0f, 1.0f));
}

float AngleBetween2(const Vector2& v1, const Vector2& v2) {
    return AngleBetween2Unit(Normalized(v1), Normalized(v2));
}

namespace {

// t of p's projection on the line a + t·(b − a). A segment too short to have a direction gives
// t = 0 (the point a) rather than a division by zero.
float ProjectionParameter(const Vector2& p, const Vector2& a, const Vector2& b) {
    const Vector2 s = b - a;
    const float segmentLength = s.Length();
    QV_MATH_CHECK(!::IsZero(segmentLength), "!::IsZero( segmentLength )");
    const Vector2 w = p - a;
    const float lengthSquared = s.LengthSquared();
    if (IsZero(w.Length()) || !(lengthSquared >= FLT_MIN))
        return 0.0f;
    return s.Dot(w) / lengthSquared;
}

} // namespace

void ClosestPointOnLine2(const Vector2& p, const Vector2& a, const Vector2& b, Vector2& point,
                         float& t) {
    t = ProjectionParameter(p, a, b);
    point = a + t * (b - a);
}

// When p is on a, t = 0 is clamped too, so the point reported is a + tMin·(b − a) and t says so.
void ClosestPointOnSegment(const Vector2& p, const Vector2& a, const Vector2& b, Vector2& point,
                           float& t, float tMin, float tMax) {
    t = ProjectionParameter(p, a, b);
    if (t < tMin)
        t = tMin;
    if (t > tMax)
        t = tMax;
    point = a + t * (b - a);
}

float RelativeBearing(const Vector2& from, float heading, const Vector2& to) {
    const float alpha = -heading;
    const float dx = to.x - from.x;
    const float dy = -(to.y - from.y);
    const float x = std::cos(alpha) * dy - std::sin(alpha) * dx;
    const float y = std::sin(alpha) * dy + std::cos(alpha) * dx;
    return -std::atan2(x, y);
}
