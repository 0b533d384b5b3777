#pragma once
// The full 4x4 matrix, row-major, for row vectors like Matrix43: rows 0-2, columns 0-2 are R,
// row 3 columns 0-2 the translation, column 3 is (0, 0, 0, 1) for an affine transform and holds
// the projective terms otherwise. Homogeneous 4-vectors travel in a Quat (x, y, z, w).

#include "common/math/MatrixAlgebra.h"
#include "common/math/MatrixStream.h"
#include "common/math/Quat.h"
#include "common/math/Vector3.h"

#include <istream>
#include <ostream>

class Matrix33;
class Matrix43;

// Binary form: the floats in storage order (16×4 bytes); text form "[<a,b,...>,...]".
class Matrix44 : public MatrixStreamForms<Matrix44> {
public:
    float m[4][4];

    constexpr Matrix44()
        : m{{1.0f, 0.0f, 0.0f, 0.0f},
            {0.0f, 1.0f, 0.0f, 0.0f},
            {0.0f, 0.0f, 1.0f, 0.0f},
            {0.0f, 0.0f, 0.0f, 1.0f}} {}
    constexpr Matrix44(float m00, float m01, float m02, float m03, float m10, float m11, float m12,
                       float m13, float m20, float m21, float m22, float m23, float m30, float m31,
                       float m32, float m33)
        : m{{m00, m01, m02, m03},
            {m10, m11, m12, m13},
            {m20, m21, m22, m23},
            {m30, m31, m32, m33}} {}
    explicit Matrix44(const Matrix43& matrix); // column 3 = (0, 0, 0, 1)
    explicit Matrix44(const Matrix33& matrix); // no translation
    explicit Matrix44(const Quat& q) : Matrix44() { matrix_algebra::SetQuatRotation(*this, q); }
    Matrix44(const Vector3& axis, float angle) : Matrix44(Quat(axis, angle)) {}
    // Identity moved by translation.
    explicit constexpr Matrix44(const Vector3& translation)
        : m{{1.0f, 0.0f, 0.0f, 0.0f},
            {0.0f, 1.0f, 0.0f, 0.0f},
            {0.0f, 0.0f, 1.0f, 0.0f},
            {translation.x, translation.y, translation.z, 1.0f}} {}
    static Matrix44 FromEuler(const Vector3& angles);

    Matrix44& operator=(const Quat& q) { return *this = Matrix44(q); }

    Matrix44& operator*=(const Matrix44& b);
    // Product of two affine transforms; both inputs' column 3 is ignored and the result's is
    // (0, 0, 0, 1).
    void MultiplyAffine(const Matrix44& b);

    void Translate(const Vector3& v) { matrix_algebra::TranslateRow(*this, v); }
    void GetTranslation(Vector3& result) const { result = Vector3(m[3][0], m[3][1], m[3][2]); }

    // v·R
    void TransformVector(const Vector3& v, Vector3& result) const {
        result = matrix_algebra::TransformVectorByRows(*this, v);
    }
    // v·R + t: w taken as 1 and never divided by.
    void TransformPoint(const Vector3& v, Vector3& result) const {
        result = matrix_algebra::TransformPointByRows(*this, v);
    }
    // (x, y, z, w)·M with all sixteen terms: clip coordinates; the caller divides by w.
    void TransformHomogeneous(const Quat& p, Quat& result) const {
        result = Quat(p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + p.w * m[3][0],
                      p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + p.w * m[3][1],
                      p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + p.w * m[3][2],
                      p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + p.w * m[3][3]);
    }
    // Plane coefficients (a, b, c, d) that follow the points this matrix transforms.
    void TransformPlane(const Quat& plane, Quat& result) const;

    // M·diag(v.x, v.y, v.z, 1)
    void Scale(const Vector3& v) { matrix_algebra::ScaleColumns(*this, v); }
    // M·rotation
    void Rotate(const Quat& q) { *this *= Matrix44(q); }
    void Rotate(const Vector3& axis, float angle) { *this *= Matrix44(axis, angle); }
    void Rotate(const Vector3& angles) { *this *= FromEuler(angles); } // Euler
    void Rotate(float a, float b, float c) { Rotate(Vector3(a, b, c)); }

    float Determinant() const;
    void Adjoint(Matrix44& result) const;
    // Exact only for an affine rotation with uniform scale, or without scale; not tested.
    // Column 3 keeps its values.
    void InvertScaled() { matrix_algebra::InvertAffineOrthogonal(*this, true); }
    void InvertRigid() { matrix_algebra::InvertAffineOrthogonal(*this, false); }
};

inline Matrix44 operator*(const Matrix44& a, const Matrix44& b) {
    Matrix44 result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.m[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] +
                             a.m[r][3] * b.m[3][c];
    return result;
}

inline Matrix44& Matrix44::operator*=(const Matrix44& b) {
    return *this = *this * b;
}

// c = a·b
inline void MultiplyMatrix4(const Matrix44& a, const Matrix44& b, Matrix44& c) {
    c = a * b;
}

inline Matrix44 MultiplyAffine(const Matrix44& a, const Matrix44& b) {
    Matrix44 result = a;
    result.MultiplyAffine(b);
    return result;
}

inline Vector3 operator*(const Vector3& v, const Matrix44& matrix) {
    return matrix_algebra::TransformPointByRows(matrix, v);
}

inline Quat operator*(const Quat& p, const Matrix44& matrix) {
    Quat result;
    matrix.TransformHomogeneous(p, result);
    return result;
}

inline Quat& Quat::operator*=(const Matrix44& matrix) {
    matrix.TransformHomogeneous(*this, *this);
    return *this;
}

// The 4-vector p as a column: result_i = row_i·(x, y, z, w).
inline Quat operator*(const Matrix44& matrix, const Quat& p) {
    const auto& m = matrix.m;
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3] * p.w,
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3] * p.w,
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3] * p.w,
            m[3][0] * p.x + m[3][1] * p.y + m[3][2] * p.z + m[3][3] * p.w};
}

inline Matrix44 Scaled(const Matrix44& matrix, const Vector3& v) {
    Matrix44 result = matrix;
    result.Scale(v);
    return result;
}

Matrix44 Rotated(const Matrix44& matrix, const Quat& q);
Matrix44 Rotated(const Matrix44& matrix, const Vector3& axis, float angle);
Matrix44 Rotated(const Matrix44& matrix, const Vector3& angles);

// All zeros when the matrix is singular.
Matrix44 Inverse(const Matrix44& matrix);
Matrix44 InvertScaled(const Matrix44& matrix);
Matrix44 InvertRigid(const Matrix44& matrix);
