#pragma once
// Infinite lines and segments in 3D.

#include "common/math/Vector3.h"

#include <istream>
#include <ostream>

// The points mPoint + s·mVector. Most users want mVector of unit length.
class Line3 {
public:
    Vector3 mPoint;
    Vector3 mVector;

    Line3() : mPoint(ZeroVector), mVector(ZeroVector) {}
    Line3(const Vector3& point, const Vector3& vector) : mPoint(point), mVector(vector) {}

    Vector3 PointAt(float s) const { return mPoint + s * mVector; }
    // Squared distance of p from the line; mVector must be a unit vector.
    float DistanceSquared(const Vector3& p) const;
};

class Segment3 {
public:
    Vector3 mStart;
    Vector3 mEnd;

    Segment3() : mStart(ZeroVector), mEnd(ZeroVector) {}
    Segment3(const Vector3& start, const Vector3& end) : mStart(start), mEnd(end) {}

    void Set(const Vector3& start, const Vector3& end) {
        mStart = start;
        mEnd = end;
    }
    void Get(Vector3& start, Vector3& end) const {
        start = mStart;
        end = mEnd;
    }
    const Vector3& GetStart() const { return mStart; }
    const Vector3& GetEnd() const { return mEnd; }

    // The ends match, approximately, in either order.
    bool operator==(const Segment3& other) const {
        return (mStart == other.mStart && mEnd == other.mEnd) ||
               (mStart == other.mEnd && mEnd == other.mStart);
    }
    bool operator!=(const Segment3& other) const { return !(*this == other); }

    // The point of the segment nearest p in result; returns its distance from p.
    float ClosestPoint(const Vector3& p, Vector3& result) const;
    // The shortest distance between the two segments.
    float DistanceToSegment(const Segment3& other) const;
    // For collinear segments: when they overlap or touch this becomes their union (true);
    // disjoint ones give false and leave this unchanged.
    bool Merge(const Segment3& other);
    // tolerance bounds the squared distance between the lines' points nearest the origin,
    // angleTolerance the angle between them, either way round.
    bool IsCollinearWith(const Segment3& other, float tolerance, float angleTolerance) const;

    // 24 bytes: start, then end.
    static std::ostream& WriteBinary(std::ostream& stream, const Segment3& segment);
    static std::istream& ReadBinary(std::istream& stream, Segment3& segment);
    // "[<sx, sy, sz>, <ex, ey, ez>]"
    static std::ostream& WriteText(std::ostream& stream, const Segment3& segment);
    static std::istream& ReadText(std::istream& stream, Segment3& segment);
};
