#pragma once
// The axis-aligned bounding box of models, nodes and world objects. Empty is min = +FLT_MAX,
// max = -FLT_MAX, so that the first point added becomes the whole box. Corners are never
// re-sorted: scaling by a negative factor leaves min above max, as computed.

#include "common/math/Quat.h"
#include "common/math/Vector3.h"

#include <cfloat>
#include <istream>
#include <ostream>

class Boundbox {
public:
    Vector3 min;
    Vector3 max;

    Boundbox() : min(FLT_MAX, FLT_MAX, FLT_MAX), max(-FLT_MAX, -FLT_MAX, -FLT_MAX) {}
    explicit Boundbox(const Vector3& point) : min(point), max(point) {}
    Boundbox(const Vector3& p0, const Vector3& p1) { SetCorners(p0, p1); }
    Boundbox(const Boundbox&) = default;
    Boundbox& operator=(const Boundbox&) = default;
    virtual ~Boundbox() = default;

    // Adds the other box's min, then its max, as points. An empty box adds nothing.
    virtual void Add(const Boundbox& other);
    virtual void Add(const Vector3& point);
    // Corners in any order.
    virtual void Set(const Vector3& p0, const Vector3& p1) { SetCorners(p0, p1); }
    virtual void Reset();
    virtual void Expand(const Vector3& margin);
    virtual void CenterAtOrigin();

    // True when no point was ever added (on some axis the corners still hold the empty values).
    bool IsEmpty() const;

    void GetMinMax(Vector3& minOut, Vector3& maxOut) const {
        minOut = min;
        maxOut = max;
    }
    const Vector3& GetMin() const { return min; }
    const Vector3& GetMax() const { return max; }

    // Both corners approximately equal.
    bool operator==(const Boundbox& other) const { return min == other.min && max == other.max; }
    bool operator!=(const Boundbox& other) const { return !(*this == other); }

    // Bounds included.
    bool Contains(const Vector3& p) const {
        return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y && min.z <= p.z &&
               p.z <= max.z;
    }
    // x and z only: y is ignored.
    bool ContainsXZ(const Vector3& p) const {
        return min.x <= p.x && p.x <= max.x && min.z <= p.z && p.z <= max.z;
    }
    // Touching boxes intersect.
    bool Intersects(const Boundbox& other) const {
        return min.x <= other.max.x && max.x >= other.min.x && min.y <= other.max.y &&
               max.y >= other.min.y && min.z <= other.max.z && max.z >= other.min.z;
    }

    // Component-wise product of both corners with v.
    void Scale(const Vector3& v);
    void GetCenter(Vector3& result) const { result = (min + max) / 2.0f; }
    float GetSizeX() const { return max.x - min.x; }
    float GetSizeY() const { return max.y - min.y; }
    float GetSizeZ() const { return max.z - min.z; }

    // An empty box gives centre (0, 0, 0) and radius 0.
    void GetBoundingSphere(Vector3& centre, float& radius) const;
    // The segment and radius of a capsule along the longest axis. An empty box gives a zero
    // capsule at the origin.
    void GetCapsule(Vector3& p0, Vector3& p1, float& radius) const;
    // Overlap of this box turned by q1 and moved by pos1 with other turned by q2 and moved by
    // pos2 (separating axes; touching counts as overlap).
    bool IntersectsOriented(const Quat& q1, const Vector3& pos1, const Boundbox& other,
                            const Quat& q2, const Vector3& pos2) const;
    // The axis-aligned box of this box's eight corners turned by q. An empty box stays empty.
    void GetRotatedBounds(const Quat& q, Boundbox& result) const;

    // 24 bytes: min, then max.
    static std::ostream& WriteBinary(std::ostream& stream, const Boundbox& box);
    static std::istream& ReadBinary(std::istream& stream, Boundbox& box);

private:
    void SetCorners(const Vector3& p0, const Vector3& p1);
};

// "Min: <...>  Max: <...>", a newline, and a flush.
std::ostream& operator<<(std::ostream& stream, const Boundbox& box);
