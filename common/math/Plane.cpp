/*
 * Builds a plane from three points and moves planes through streams. Set and ReadText leave a unit
 * normal unless it is zero, while ReadBinary takes the four floats as stored. Distance therefore
 * measures true length after a binary read only if the written normal had unit length.
 */
#include "common/math/Plane.h"

#include "common/math/Geometry3.h"
#include "common/math/MathStream.h"

bool Plane::Set(const Vector3& a, const Vector3& b, const Vector3& c) {
    // The order of the factors picks the side n faces: a = (0, 0, 5), b = (1, 0, 5), c = (0, 1, 5)
    // give n = (0, 0, -1) and d = 5.
    n = CrossProduct(c - a, b - a);
    if (n.Length() == 0.0f)
        return false;
    n.Normalize();
    d = -n.Dot(a);
    return true;
}

void Plane::ProjectPoint(const Vector3& p, Vector3& result) const {
    result = ProjectPointOnPlane(p, n, d);
}

std::ostream& Plane::WriteBinary(std::ostream& stream, const Plane& plane) {
    const float values[4] = {plane.n.x, plane.n.y, plane.n.z, plane.d};
    return WriteFloatsBinary(stream, values, 4);
}

std::istream& Plane::ReadBinary(std::istream& stream, Plane& plane) {
    float values[4];
    if (ReadFloatsBinary(stream, values, 4))
        plane = Plane(Vector3(values[0], values[1], values[2]), values[3]);
    return stream;
}

std::ostream& Plane::WriteText(std::ostream& stream, const Plane& plane) {
    stream << '<';
    Vector3::WriteText(stream, plane.n);
    return stream << ", " << plane.d << '>';
}

// d is divided by the normal's length along with n, so that the plane stays where the text put
// it: <<0, 0, 2>, -10> is z = 5.
std::istream& Plane::ReadText(std::istream& stream, Plane& plane) {
    Vector3::ReadText(stream, plane.n);
    ReadFloatText(stream, plane.d);
    ExpectChar(stream, '>');
    // Must be taken before Normalize changes n, since d is divided by the old length.
    const float length = plane.n.Length();
    if (length != 0.0f) {
        plane.n.Normalize();
        plane.d /= length;
    }
    return stream;
}
