/*
 * Distance, merging and collinearity queries for lines and segments, plus the segment's binary and
 * text forms. ClosestPoint is the building block: DistanceToSegment falls back on it when the
 * lines' closest points miss either segment. Merge takes collinearity for granted and does not
 * test it, so a caller that is unsure asks IsCollinearWith first.
 */
#include "common/math/Line3.h"

#include "common/math/Geometry3.h"
#include "common/math/MathCheck.h"
#include "common/math/MathStream.h"
#include "common/math/Scalar.h"

#include <algorithm>
#include <cmath>
#include <numbers>

float Line3::DistanceSquared(const Vector3& p) const {
    // The check only logs, and the result is then off by the squared length of mVector: a vector
    // of length 2 gives four times the true value.
    QV_MATH_CHECK(mVector.IsUnit() == true, "mVector.IsUnit() == true");
    // For a unit direction u, |d × u| = |d|·sin(angle), the perpendicular distance, so no square
    // root or division is needed.
    return CrossProduct(p - mPoint, mVector).LengthSquared();
}

float Segment3::ClosestPoint(const Vector3& p, Vector3& result) const {
    float t;
    const Vector3 foot = ProjectAlongNormal(p, mStart, mEnd - mStart, t);
    // The foot already lies on the segment's line, so being between the ends on each axis is
    // enough to place it on the segment.
    if (Between(foot.x, mStart.x, mEnd.x) && Between(foot.y, mStart.y, mEnd.y) &&
        Between(foot.z, mStart.z, mEnd.z)) {
        result = foot;
        return Distance(foot, p);
    }
    const float toStart = Distance(mStart, p);
    const float toEnd = Distance(mEnd, p);
    // With the foot outside, the nearer end is the closest point; a tie goes to mEnd.
    result = toEnd <= toStart ? mEnd : mStart;
    return std::min(toStart, toEnd);
}

// Where the closest points of the two lines lie inside both segments they give the distance;
// otherwise the nearest pair has an end of one segment in it, so the four end-to-segment
// distances decide. (Clamping the line parameters one by one can overstate the distance, and
// nearly parallel segments have no line parameters at all.)
float Segment3::DistanceToSegment(const Segment3& other) const {
    float s, t;
    // s and t are uninitialized until the call succeeds, so it must stay first in this && chain.
    if (ClosestPointsOfSegments(mStart, mEnd, s, other.mStart, other.mEnd, t) && s >= 0.0f &&
        s <= 1.0f && t >= 0.0f && t <= 1.0f)
        return Distance(mStart + s * (mEnd - mStart),
                        other.mStart + t * (other.mEnd - other.mStart));
    Vector3 unused;
    return std::min({ClosestPoint(other.mStart, unused), ClosestPoint(other.mEnd, unused),
                     other.ClosestPoint(mStart, unused), other.ClosestPoint(mEnd, unused)});
}

bool Segment3::Merge(const Segment3& other) {
    const Vector3 direction = mEnd - mStart;
    const Vector3 points[4] = {mStart, mEnd, other.mStart, other.mEnd};
    // Positions along this segment's direction, measured from mStart. For this = 0..2 and other =
    // 5..1 on the x axis they are 0, 1, 2.5 and 0.5.
    float parameters[4] = {0.0f, RatioAlong(mEnd - mStart, direction),
                           RatioAlong(other.mStart - mStart, direction),
                           RatioAlong(other.mEnd - mStart, direction)};
    // Strict comparisons let segments that only share an end merge.
    const bool beyondEnd = parameters[2] > parameters[1] && parameters[3] > parameters[1];
    const bool beforeStart = parameters[2] < 0.0f && parameters[3] < 0.0f;
    if (beyondEnd || beforeStart)
        return false;
    // The lowest and highest positions become the new ends, so the union keeps this segment's
    // direction even if other runs the opposite way. In the example above, points 0 and 2 win and
    // give 0..5.
    int first = 0, last = 0;
    for (int i = 1; i < 4; ++i) {
        if (parameters[i] < parameters[first])
            first = i;
        if (parameters[i] > parameters[last])
            last = i;
    }
    Set(points[first], points[last]);
    return true;
}

bool Segment3::IsCollinearWith(const Segment3& other, float tolerance, float angleTolerance) const {
    const Vector3 d1 = mEnd - mStart;
    const Vector3 d2 = other.mEnd - other.mStart;
    float t1, t2;
    // A line has one point nearest the origin, so equal lines give equal feet wherever their
    // segments lie. Lines crossing at that point share it too, which is why the angle is also
    // tested.
    const Vector3 f1 = ProjectAlongNormal(ZeroVector, mStart, d1, t1);
    const Vector3 f2 = ProjectAlongNormal(ZeroVector, other.mStart, d2, t2);
    // The gap is squared: a tolerance of 0.01 admits feet 0.1 apart.
    const float gap = DistanceSquared(f1, f2);
    if (gap < -tolerance || gap > tolerance)
        return false;
    const float angle = AngleBetween(d1, d2);
    return angle <= angleTolerance || angle >= std::numbers::pi_v<float> - angleTolerance;
}

std::ostream& Segment3::WriteBinary(std::ostream& stream, const Segment3& segment) {
    const float values[6] = {segment.mStart.x, segment.mStart.y, segment.mStart.z,
                             segment.mEnd.x,   segment.mEnd.y,   segment.mEnd.z};
    return WriteFloatsBinary(stream, values, 6);
}

std::istream& Segment3::ReadBinary(std::istream& stream, Segment3& segment) {
    float values[6];
    // Reading into a local array first keeps the segment unchanged when the stream runs short.
    if (ReadFloatsBinary(stream, values, 6))
        segment.Set(Vector3(values[0], values[1], values[2]),
                    Vector3(values[3], values[4], values[5]));
    return stream;
}

std::ostream& Segment3::WriteText(std::ostream& stream, const Segment3& segment) {
    stream << '[';
    Vector3::WriteText(stream, segment.mStart);
    stream << ", ";
    Vector3::WriteText(stream, segment.mEnd);
    return stream << ']';
}

std::istream& Segment3::ReadText(std::istream& stream, Segment3& segment) {
    Vector3::ReadText(stream, segment.mStart);
    Vector3::ReadText(stream, segment.mEnd);
    // The closing bracket is optional: another character stays unread and does not fail the
    // stream.
    return ExpectChar(stream, ']');
}
