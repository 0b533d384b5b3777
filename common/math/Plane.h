#pragma once
// A plane n·p + d = 0; n·p + d is the signed distance when n has unit length.

#include "common/math/Vector3.h"

#include <istream>
#include <ostream>

class Plane {
public:
    Vector3 n;
    float d;

    Plane() : n(ZeroVector), d(0.0f) {}
    Plane(const Vector3& normal, float distance) : n(normal), d(distance) {}
    // Through three points; see Set.
    Plane(const Vector3& a, const Vector3& b, const Vector3& c) : Plane() { Set(a, b, c); }

    // n = normalised (c − a) × (b − a), d = −n·a. Collinear points give false and leave the
    // zero normal with the old d.
    bool Set(const Vector3& a, const Vector3& b, const Vector3& c);
    void Set(const Vector3& normal, float distance) {
        n = normal;
        d = distance;
    }

    float Distance(const Vector3& p) const { return n.Dot(p) + d; }
    // Foot of p on the plane, for a normal of any length.
    void ProjectPoint(const Vector3& p, Vector3& result) const;
    // The same for a unit normal.
    void ProjectPointUnit(const Vector3& p, Vector3& result) const { result = p - Distance(p) * n; }

    // 16 bytes: n, then d.
    static std::ostream& WriteBinary(std::ostream& stream, const Plane& plane);
    static std::istream& ReadBinary(std::istream& stream, Plane& plane);
    // "<<nx, ny, nz>, d>"; the reader gives the plane a unit normal.
    static std::ostream& WriteText(std::ostream& stream, const Plane& plane);
    static std::istream& ReadText(std::istream& stream, Plane& plane);
};
