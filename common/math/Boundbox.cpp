#include "common/math/Boundbox.h"

#include "common/math/MathCheck.h"
#include "common/math/MathStream.h"
#include "common/math/Matrix33.h"

#include <algorithm>
#include <cmath>

namespace {

float& Axis(Vector3& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

float Axis(const Vector3& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

bool IsEmptyAxis(float min, float max) {
    return min == FLT_MAX && max == -FLT_MAX;
}

} // namespace

void Boundbox::SetCorners(const Vector3& p0, const Vector3& p1) {
    min = Vector3(std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::min(p0.z, p1.z));
    max = Vector3(std::max(p0.x, p1.x), std::max(p0.y, p1.y), std::max(p0.z, p1.z));
}

bool Boundbox::IsEmpty() const {
    return IsEmptyAxis(min.x, max.x) || IsEmptyAxis(min.y, max.y) || IsEmptyAxis(min.z, max.z);
}

// Adding an empty box point by point would add +FLT_MAX and -FLT_MAX and make this box cover
// the whole world; the union with nothing is this box.
void Boundbox::Add(const Boundbox& other) {
    if (other.IsEmpty())
        return;
    Add(other.min);
    Add(other.max);
}

void Boundbox::Add(const Vector3& point) {
    if (min.x > point.x)
        min.x = point.x;
    if (min.y > point.y)
        min.y = point.y;
    if (min.z > point.z)
        min.z = point.z;
    if (max.x < point.x)
        max.x = point.x;
    if (max.y < point.y)
        max.y = point.y;
    if (max.z < point.z)
        max.z = point.z;
}

void Boundbox::Reset() {
    min = Vector3(FLT_MAX, FLT_MAX, FLT_MAX);
    max = Vector3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

void Boundbox::Expand(const Vector3& margin) {
    min -= margin;
    max += margin;
}

void Boundbox::CenterAtOrigin() {
    Vector3 centre;
    GetCenter(centre);
    min -= centre;
    max -= centre;
}

void Boundbox::Scale(const Vector3& v) {
    min = Vector3(min.x * v.x, min.y * v.y, min.z * v.z);
    max = Vector3(max.x * v.x, max.y * v.y, max.z * v.z);
}

void Boundbox::GetBoundingSphere(Vector3& centre, float& radius) const {
    if (IsEmpty()) { // its extent overflows to infinity
        centre = ZeroVector;
        radius = 0.0f;
        return;
    }
    centre = min + (max - min) / 2.0f;
    radius = Distance(centre, min);
}

void Boundbox::GetCapsule(Vector3& p0, Vector3& p1, float& radius) const {
    if (IsEmpty()) {
        p0 = p1 = ZeroVector;
        radius = 0.0f;
        return;
    }
    const Vector3 e = max - min;
    const Vector3 centre = min + e / 2.0f;
    p0 = p1 = centre;
    int axis;
    if (e.x >= e.y && e.x >= e.z)
        axis = 0;
    else if (e.y >= e.x && e.y >= e.z)
        axis = 1;
    else if (e.z >= e.x && e.z >= e.y)
        axis = 2;
    else { // only NaN extents get here
        QV_MATH_CHECK(false, "false");
        radius = 0.0f;
        return;
    }
    radius = std::max(Axis(e, (axis + 1) % 3), Axis(e, (axis + 2) % 3)) / 2.0f;
    float& start = Axis(p0, axis);
    float& end = Axis(p1, axis);
    start = Axis(min, axis) + radius;
    end = Axis(max, axis) - radius;
    static const char* const kCheckTexts[3] = {"pt0.x <= pt1.x", "pt0.y <= pt1.y",
                                               "pt0.z <= pt1.z"};
    QV_MATH_CHECK(start <= end, kCheckTexts[axis]);
    if (start > end)
        start = end = (Axis(min, axis) + Axis(max, axis)) / 2.0f;
}

bool Boundbox::IntersectsOriented(const Quat& q1, const Vector3& pos1, const Boundbox& other,
                                  const Quat& q2, const Vector3& pos2) const {
    // The rows of a quaternion's matrix are the images of the unit axes.
    const Matrix33 r1(q1), r2(q2);
    Vector3 centre1, centre2;
    GetCenter(centre1);
    other.GetCenter(centre2);
    const Vector3 d = (pos2 + centre2 * r2) - (pos1 + centre1 * r1);
    const Vector3 a[3] = {{r1.m[0][0], r1.m[0][1], r1.m[0][2]},
                          {r1.m[1][0], r1.m[1][1], r1.m[1][2]},
                          {r1.m[2][0], r1.m[2][1], r1.m[2][2]}};
    const Vector3 b[3] = {{r2.m[0][0], r2.m[0][1], r2.m[0][2]},
                          {r2.m[1][0], r2.m[1][1], r2.m[1][2]},
                          {r2.m[2][0], r2.m[2][1], r2.m[2][2]}};
    const Vector3 h1(GetSizeX() / 2.0f, GetSizeY() / 2.0f, GetSizeZ() / 2.0f);
    const Vector3 h2(other.GetSizeX() / 2.0f, other.GetSizeY() / 2.0f, other.GetSizeZ() / 2.0f);

    // Both sides of the test scale with the axis, so the cross-product axes need no
    // normalising; a zero axis (parallel edges) gives 0 < 0 and never separates.
    const auto separates = [&](const Vector3& axis) {
        const float extent1 = std::fabs(h1.x * a[0].Dot(axis)) + std::fabs(h1.y * a[1].Dot(axis)) +
                              std::fabs(h1.z * a[2].Dot(axis));
        const float extent2 = std::fabs(h2.x * b[0].Dot(axis)) + std::fabs(h2.y * b[1].Dot(axis)) +
                              std::fabs(h2.z * b[2].Dot(axis));
        return extent1 + extent2 < std::fabs(d.Dot(axis));
    };
    for (const Vector3& axis : a)
        if (separates(axis))
            return false;
    for (const Vector3& axis : b)
        if (separates(axis))
            return false;
    for (const Vector3& axisA : a)
        for (const Vector3& axisB : b)
            if (separates(CrossProduct(axisA, axisB)))
                return false;
    return true;
}

// The box of the eight turned corners, found without turning them: the centre turns as a point
// and each new half extent is the sum of the old ones weighted by |R|.
void Boundbox::GetRotatedBounds(const Quat& q, Boundbox& result) const {
    result.Reset();
    if (IsEmpty()) // its corners are not points
        return;
    const Matrix33 r(q); // the rows are the images of the axes; the zero quaternion turns nothing
    Vector3 centre, halfSize;
    GetCenter(centre);
    halfSize = (max - min) / 2.0f;
    const Vector3 turnedCentre = centre * r;
    Vector3 extent;
    for (int c = 0; c < 3; ++c)
        Axis(extent, c) = std::fabs(r.m[0][c]) * halfSize.x + std::fabs(r.m[1][c]) * halfSize.y +
                          std::fabs(r.m[2][c]) * halfSize.z;
    result.min = turnedCentre - extent;
    result.max = turnedCentre + extent;
}

std::ostream& Boundbox::WriteBinary(std::ostream& stream, const Boundbox& box) {
    const float values[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    return WriteFloatsBinary(stream, values, 6);
}

std::istream& Boundbox::ReadBinary(std::istream& stream, Boundbox& box) {
    float values[6];
    if (ReadFloatsBinary(stream, values, 6)) {
        box.min.Set(values[0], values[1], values[2]);
        box.max.Set(values[3], values[4], values[5]);
    }
    return stream;
}

std::ostream& operator<<(std::ostream& stream, const Boundbox& box) {
    stream << "Min: ";
    Vector3::WriteText(stream, box.min);
    stream << "  Max: ";
    Vector3::WriteText(stream, box.max);
    return stream << '\n' << std::flush;
}
