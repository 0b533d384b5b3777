/*
 * Builds, combines and inverts 3x3 matrices, mostly through the shared matrix_algebra templates.
 * The rotation functions turn their argument into a matrix and multiply it on the right, so with
 * row vectors the new rotation acts after the existing one. The 2D functions at the end read the
 * same storage as a planar transform and must not be mixed with the 3D ones on one matrix.
 */
#include "common/math/Matrix33.h"

#include "common/math/Matrix43.h"
#include "common/math/Matrix44.h"
#include "common/math/MatrixAlgebra.h"

using namespace matrix_algebra;

Matrix33::Matrix33() {
    SetIdentity(*this);
}

Matrix33::Matrix33(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                   float m21, float m22)
    : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}} {}

Matrix33::Matrix33(const Matrix43& matrix) {
    CopyCommon(*this, matrix);
}

Matrix33::Matrix33(const Matrix44& matrix) {
    CopyCommon(*this, matrix);
}

Matrix33::Matrix33(const Quat& q) {
    SetQuatRotation(*this, q);
}

Matrix33::Matrix33(const Vector3& axis, float angle) : Matrix33(Quat(axis, angle)) {}

Matrix33 Matrix33::FromEuler(const Vector3& angles) {
    Matrix33 result;
    SetEulerRotation(result, angles);
    return result;
}

Matrix33 operator*(const Matrix33& a, const Matrix33& b) {
    // A separate result keeps both operands intact, so operator*= also works when b is this
    // matrix.
    Matrix33 result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c];
    return result;
}

Matrix33& Matrix33::operator*=(const Matrix33& b) {
    return *this = *this * b;
}

void Matrix33::TransformNormal(const Vector3& normal, Vector3& result) const {
    // The inverse is computed anew on each call, and the result is not normalized: under a scale
    // of (2, 1, 1) the normal (1, 0, 0) becomes (0.5, 0, 0).
    Inverse(*this).TransformColumn(normal, result);
}

void Matrix33::Rotate(const Quat& q) {
    *this *= Matrix33(q);
}

void Matrix33::Rotate(const Vector3& axis, float angle) {
    *this *= Matrix33(axis, angle);
}

void Matrix33::Rotate(const Vector3& angles) {
    *this *= FromEuler(angles);
}

Matrix33 Rotated(const Matrix33& matrix, const Quat& q) {
    return matrix * Matrix33(q);
}

Matrix33 Rotated(const Matrix33& matrix, const Vector3& axis, float angle) {
    return matrix * Matrix33(axis, angle);
}

Matrix33 Rotated(const Matrix33& matrix, const Vector3& angles) {
    return matrix * Matrix33::FromEuler(angles);
}

float Matrix33::Determinant() const {
    return static_cast<float>(UpperDeterminant(*this));
}

void Matrix33::Adjoint(Matrix33& result) const {
    SetUpperAdjoint(result, *this);
}

Matrix33 Inverse(const Matrix33& matrix) {
    // The squared determinant cannot exceed the product of the squared row lengths, so that
    // product gives a scale for judging how small the determinant is.
    return InverseByAdjoint(matrix, UpperDeterminant(matrix),
                            RowLengthSquaredProduct(matrix, 3, 3));
}

void Matrix33::Multiply2D(const Matrix33& b) {
    // The old rows are still needed while m is overwritten.
    const Matrix33 a = *this;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + (r == 2 ? b.m[2][c] : 0.0f);
    m[0][2] = 0.0f;
    m[1][2] = 0.0f;
    m[2][2] = 1.0f;
}

Matrix33 Multiply2D(const Matrix33& a, const Matrix33& b) {
    Matrix33 result = a;
    result.Multiply2D(b);
    return result;
}

void Matrix33::InvertScaled2D() {
    // Uniform scale makes both columns equally long, so column 0 alone yields the squared scale.
    const float lengthSquared = m[0][0] * m[0][0] + m[1][0] * m[1][0];
    // Nothing to undo: no inverse, all zeros as under Inverse (m[2][2] still kept).
    const float s = lengthSquared >= FLT_MIN ? 1.0f / lengthSquared : 0.0f;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            m[r][c] *= s;
    // The inverse of scale·rotation is its transpose over the squared scale. The 2x2 part is
    // divided but not yet transposed here, so the indices read it crosswise and this must precede
    // the swap. Scale 2 with translation (6, 4) gives factor 0.25, diagonal 0.5 and translation
    // (-3, -2).
    const float tx = m[2][0], ty = m[2][1];
    m[2][0] = -(tx * m[0][0] + ty * m[0][1]);
    m[2][1] = -(tx * m[1][0] + ty * m[1][1]);
    const float swap = m[0][1];
    m[0][1] = m[1][0];
    m[1][0] = swap;
}

Matrix33 InvertScaled2D(const Matrix33& matrix) {
    // Working on a copy leaves the argument untouched.
    Matrix33 result = matrix;
    result.InvertScaled2D();
    return result;
}
