#include "common/math/Matrix43.h"

#include "common/math/Matrix33.h"
#include "common/math/Matrix44.h"

#include <cmath>

using namespace matrix_algebra;

Matrix43::Matrix43(const Matrix33& matrix) : Matrix43() {
    CopyCommon(*this, matrix);
}

Matrix43::Matrix43(const Matrix44& matrix) {
    CopyCommon(*this, matrix);
}

Matrix43 Matrix43::FromEuler(const Vector3& angles) {
    Matrix43 result;
    SetEulerRotation(result, angles);
    return result;
}

namespace {

// The unit axis least aligned with f, made perpendicular to it.
Vector3 PerpendicularTo(const Vector3& f) {
    const float ax = std::fabs(f.x), ay = std::fabs(f.y), az = std::fabs(f.z);
    const Vector3 axis = ax <= ay && ax <= az ? UnitX : (ay <= az ? UnitY : UnitZ);
    return Normalized(axis - axis.Dot(f) * f);
}

} // namespace

void Matrix43::LookAt(const Vector3& eye, const Vector3& target, const Vector3& up) {
    Vector3 f = Normalized(target - eye);
    if (f.LengthSquared() == 0.0f) // the eye on the target: look along z rather than nowhere
        f = UnitZ;
    Vector3 u = up - up.Dot(f) * f;
    // An up along the view gives no up at all; any perpendicular keeps the view invertible.
    u = ::IsZero(u.Length()) ? PerpendicularTo(f) : Normalized(u);
    const Vector3 r = Handedness != 0 ? CrossProduct(f, u) : CrossProduct(u, f);
    *this = Matrix43(r.x, u.x, f.x, r.y, u.y, f.y, r.z, u.z, f.z, -r.Dot(eye), -u.Dot(eye),
                     -f.Dot(eye));
}

void Matrix43::TransformPlane(const Quat& plane, Quat& result) const {
    result = Inverse(*this) * plane;
}

void Matrix43::RemoveScale() {
    Vector3 scale;
    GetScale(scale);
    // A column of length 0 has no scale to undo and stays as it is.
    const auto reciprocal = [](float s) {
        const float r = 1.0f / s;
        return std::isfinite(r) ? r : 1.0f;
    };
    Scale(Vector3(reciprocal(scale.x), reciprocal(scale.y), reciprocal(scale.z)));
}

Matrix43 Rotated(const Matrix43& matrix, const Quat& q) {
    return matrix * Matrix43(q);
}

Matrix43 Rotated(const Matrix43& matrix, const Vector3& axis, float angle) {
    return matrix * Matrix43(axis, angle);
}

Matrix43 Rotated(const Matrix43& matrix, const Vector3& angles) {
    return matrix * Matrix43::FromEuler(angles);
}

float Matrix43::Determinant() const {
    return static_cast<float>(UpperDeterminant(*this));
}

void Matrix43::Adjoint(Matrix43& result) const {
    // adj([R 0; t 1]) = [adj(R) 0; -t·adj(R) det(R)]
    SetUpperAdjoint(result, *this);
    const Vector3 t(m[3][0], m[3][1], m[3][2]);
    Vector3 moved;
    result.TransformVector(t, moved);
    result.m[3][0] = -moved.x;
    result.m[3][1] = -moved.y;
    result.m[3][2] = -moved.z;
}

Matrix43 Inverse(const Matrix43& matrix) {
    return InverseByAdjoint(matrix, UpperDeterminant(matrix),
                            RowLengthSquaredProduct(matrix, 3, 3));
}

Matrix43 InvertScaled(const Matrix43& matrix) {
    Matrix43 result = matrix;
    result.InvertScaled();
    return result;
}

Matrix43 InvertRigid(const Matrix43& matrix) {
    Matrix43 result = matrix;
    result.InvertRigid();
    return result;
}
