/*
 * Makes rotations from matrices, axes and direction pairs, interpolates them, and reads and writes
 * them. The matrix constructors share one template that reads only the upper 3x3, and the Euler
 * form goes through a matrix too. RotationBetween finds an axis and an angle and leaves the rest
 * to FromAxisAngle. Since q and -q are the same rotation, Slerp, Lerp and ToArcPoints each choose
 * a sign first to get the shorter arc.
 */
#include "common/math/Quat.h"

#include "common/math/FloatSinCos.h"

#include "common/math/MathCheck.h"
#include "common/math/MathStream.h"
#include "common/math/Matrix33.h"
#include "common/math/Matrix43.h"
#include "common/math/Matrix44.h"

#include <cmath>
#include <numbers>

namespace {

// Starting from the largest diagonal term keeps s away from 0 for every rotation.
template <class Matrix>
Quat QuatFromRotationRows(const Matrix& matrix) {
    const auto& m = matrix.m;
    const float trace = m[0][0] + m[1][1] + m[2][2];
    // For a rotation the trace is 4w² - 1, so s is 2|w| and above 1 here. A quarter turn about z
    // has trace 1: s = 1.414, k = 0.354, z = (1 + 1)·k = 0.707 and w = 0.707. Scale in the rows
    // would upset these relations.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f);
        const float k = 0.5f / s;
        return {(m[1][2] - m[2][1]) * k, (m[2][0] - m[0][2]) * k, (m[0][1] - m[1][0]) * k,
                s * 0.5f};
    }
    int i = 0;
    if (m[0][0] < m[1][1])
        i = 1;
    if (m[i][i] < m[2][2])
        i = 2;
    // j and k follow i cyclically, which keeps the sign of the w term right. A half turn about z
    // has diagonal (-1, -1, 1): i = 2, j = 0, k = 1, s = 2, so z = 1 and w = 0.
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;
    // With i the largest diagonal term and a trace of at most 0 this root is at least 1.
    const float s = std::sqrt(m[i][i] - (m[k][k] + m[j][j]) + 1.0f);
    const float half = 0.5f / s;
    float v[3];
    v[i] = s * 0.5f;
    v[j] = (m[i][j] + m[j][i]) * half;
    v[k] = (m[i][k] + m[k][i]) * half;
    return {v[0], v[1], v[2], (m[j][k] - m[k][j]) * half};
}

} // namespace

Quat::Quat(const Vector3& from, const Vector3& to) : Quat(RotationBetween(from, to)) {}
Quat::Quat(const Matrix33& m) : Quat(QuatFromRotationRows(m)) {}
Quat::Quat(const Matrix43& m) : Quat(QuatFromRotationRows(m)) {}
Quat::Quat(const Matrix44& m) : Quat(QuatFromRotationRows(m)) {}

Quat Quat::FromEuler(const Vector3& angles) {
    return Quat(Matrix33::FromEuler(angles));
}

void Quat::FromAxisAngle(const Vector3& axis, float angle) {
    const float length = axis.Length();
    if (::IsZero(length)) {
        Set(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    const double half = static_cast<double>(angle) / 2.0;
    const float s = static_cast<float>(std::sin(half));
    // Dividing by length here lets the caller pass an axis that is not of unit length.
    Set(s * axis.x / length, s * axis.y / length, s * axis.z / length,
        static_cast<float>(std::cos(half)));
}

Quat Quat::AboutZ(float angle) {
    // As FromAxisAngle with a unit axis: s·0 keeps the sign of s on the zero terms, and a NaN.
    float s, c;
    FloatSinCos(static_cast<double>(angle) / 2.0, s, c);
    return {s * 0.0f, s * 0.0f, s, c};
}

Quat RotationBetween(const Vector3& from, const Vector3& to) {
    const Vector3 f = Normalized(from);
    const Vector3 g = Normalized(to);
    Vector3 axis = CrossProduct(f, g);
    // Rounding can push the sine of two unit vectors just above 1, where asin gives NaN.
    const float sine = std::fmin(axis.Length(), 1.0f);
    float angle = std::asin(sine);
    // asin reaches only a quarter turn, so the dot product's sign tells the obtuse case: from (1,
    // 0, 0) to (-1, 1, 0) the sine is 0.707, asin gives 45 degrees and the angle becomes 135.
    if (f.Dot(g) < 0.0f)
        angle = std::numbers::pi_v<float> - angle;
    if (IsZero(angle))
        return Quat();
    // The cross product is too short here to give a direction. (0, f.z, -f.y) is perpendicular to
    // f but vanishes when f lies along x, hence UnitZ for that case.
    if (IsZero(std::numbers::pi_v<float> - angle)) // opposite: any axis across f will do
        axis = IsZero(f.y * f.y + f.z * f.z) ? UnitZ : Vector3(0.0f, f.z, -f.y);
    axis.Normalize();
    Quat result(axis, angle);
    result.Normalize();
    return result;
}

void Quat::GetRotationFactors(RotationFactors& rotationFactors) const {
    rotationFactors = ComputeRotationFactors(*this);
    QV_MATH_CHECK(
        rotationFactors.mA + rotationFactors.mB + rotationFactors.mC + rotationFactors.mD != 0.0f,
        "rotationFactors.mA + rotationFactors.mB + rotationFactors.mC + "
        "rotationFactors.mD != 0.0f");
}

void Quat::Normalize() {
    const float length = std::sqrt(Dot(*this));
    if (length == 0.0f)
        return;
    Set(x / length, y / length, z / length, w / length);
}

// The angle is theta itself, not theta/2: these are the plain quaternion exp and log.
void Quat::Exp() {
    const float theta = std::sqrt(x * x + y * y + z * z);
    // sin(theta) / theta tends to 1, so the small case avoids 0/0. The old w is not read: (0, 0,
    // pi/2, 0) becomes (0, 0, 1, 0), a half turn about z.
    const float factor = IsZero(theta) ? 1.0f : std::sin(theta) / theta;
    Set(x * factor, y * factor, z * factor, std::cos(theta));
}

void Quat::Log() {
    const float theta = std::sqrt(x * x + y * y + z * z);
    // atan2 needs no unit length and copes with negative w, giving an angle from 0 to pi. The
    // quaternion's length is not kept in the result.
    const float angle = std::atan2(theta, w);
    const float factor = theta > 0.0f ? angle / theta : theta;
    Set(x * factor, y * factor, z * factor, 0.0f);
}

Quat Exp(const Quat& q) {
    Quat result = q;
    result.Exp();
    return result;
}

Quat Log(const Quat& q) {
    Quat result = q;
    result.Log();
    return result;
}

void Slerp(Quat& result, const Quat& a, const Quat& b, float t) {
    Quat from = a;
    float c = a.Dot(b);
    // A negative cosine means a and b lie in opposite halves. Flipping a keeps the rotation but
    // makes t = 0 return -a, while t = 1 still returns b.
    if (c < 0.0f) {
        c = -c;
        from.Negate();
    }
    float s0 = 1.0f - t;
    float s1 = t;
    // Nearly equal rotations (and inputs longer than unit, whose cosine passes 1) interpolate
    // linearly: acos and the division by sin(omega) would lose everything or give NaN there.
    if (!IsZero(1.0f - c) && c < 1.0f) {
        const float omega = std::acos(c);
        const float sinOmega = std::sin(omega);
        // The two weights keep unit inputs at unit length: with omega at 90 degrees and t = 0.5
        // both are 0.707.
        s0 = std::sin((1.0f - t) * omega) / sinOmega;
        s1 = std::sin(t * omega) / sinOmega;
    }
    result.Set(s0 * from.x + s1 * b.x, s0 * from.y + s1 * b.y, s0 * from.z + s1 * b.z,
               s0 * from.w + s1 * b.w);
}

Quat Lerp(const Quat& a, const Quat& b, float t) {
    Quat from = a;
    if (a.Dot(b) < 0.0f)
        from.Negate();
    // The straight line cuts inside the sphere, so halfway between perpendicular unit inputs the
    // length is 0.707.
    return {from.x + (b.x - from.x) * t, from.y + (b.y - from.y) * t, from.z + (b.z - from.z) * t,
            from.w + (b.w - from.w) * t};
}

void Quat::ToArcPoints(Vector3& from, Vector3& to) const {
    const float s = std::sqrt(x * x + y * y);
    // A unit vector in the xy plane across the rotation axis. With the axis along z every such
    // vector qualifies, and UnitY is taken.
    from = IsZero(s) ? UnitY : Vector3(-y / s, x / s, 0.0f);
    // This is w·from + (x, y, z) × from, which turns from by half the rotation angle: a quarter
    // turn about z takes UnitY to (-0.707, 0.707, 0), 45 degrees away.
    to = Vector3(w * from.x - z * from.y, w * from.y + z * from.x, x * from.y - y * from.x);
    // Negating from alone gives the arc of -q, the same rotation, and keeps the arc within 90
    // degrees.
    if (w < 0.0f)
        from = Vector3(-from.x, -from.y, 0.0f);
}

std::ostream& Quat::WriteBinary(std::ostream& stream, const Quat& q) {
    const float values[4] = {q.x, q.y, q.z, q.w};
    return WriteFloatsBinary(stream, values, 4);
}

std::istream& Quat::ReadBinary(std::istream& stream, Quat& q) {
    float values[4];
    // The components go in as stored, without normalising, and a failed read leaves q as it was.
    if (ReadFloatsBinary(stream, values, 4))
        q.Set(values[0], values[1], values[2], values[3]);
    return stream;
}

std::ostream& Quat::WriteText(std::ostream& stream, const Quat& q) {
    const float values[4] = {q.x, q.y, q.z, q.w};
    return WriteFloatTuple(stream, values, 4, ", ");
}

std::istream& Quat::ReadText(std::istream& stream, Quat& q) {
    ReadTextUnnormalized(stream, q);
    q.Normalize();
    return stream;
}

std::istream& Quat::ReadTextUnnormalized(std::istream& stream, Quat& q) {
    // The order must match WriteText, and each number is parsed straight into q rather than into a
    // temporary array as in ReadBinary.
    ReadFloatText(stream, q.x);
    ReadFloatText(stream, q.y);
    ReadFloatText(stream, q.z);
    ReadFloatText(stream, q.w);
    return ExpectChar(stream, '>');
}
