#pragma once
// The program's affine transform: rows 0-2 are the images of the x, y and z axes (rotation
// with any scale, R), row 3 is the translation t. Points are row vectors: p' = p·R + t, and
// A then B is A·B. It stands for the 4x4 matrix whose fourth column is (0, 0, 0, 1).

#include "common/math/MatrixAlgebra.h"
#include "common/math/MatrixStream.h"
#include "common/math/Quat.h"
#include "common/math/Vector3.h"

#include <istream>
#include <ostream>

class Matrix33;
class Matrix44;

// Binary form: the floats in storage order (12×4 bytes); text form "[<a,b,...>,...]".
class Matrix43 : public MatrixStreamForms<Matrix43> {
public:
    float m[4][3];

    constexpr Matrix43() : m{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {}} {}
    constexpr Matrix43(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                       float m21, float m22, float m30, float m31, float m32)
        : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}, {m30, m31, m32}} {}
    // Identity rotation, moved by translation.
    explicit constexpr Matrix43(const Vector3& translation)
        : m{{1.0f, 0.0f, 0.0f},
            {0.0f, 1.0f, 0.0f},
            {0.0f, 0.0f, 1.0f},
            {translation.x, translation.y, translation.z}} {}
    explicit Matrix43(const Quat& q) : m{} { matrix_algebra::SetQuatRotation(*this, q); }
    Matrix43(float qx, float qy, float qz, float qw) : Matrix43(Quat(qx, qy, qz, qw)) {}
    Matrix43(const Vector3& axis, float angle) : Matrix43(Quat(axis, angle)) {}
    explicit Matrix43(const Matrix33& matrix);
    explicit Matrix43(const Matrix44& matrix); // columns 0-2
    static Matrix43 FromEuler(const Vector3& angles);

    Matrix43& operator=(const Quat& q) { return *this = Matrix43(q); }

    // The view transform: world points to the viewer's frame (x right, y up, z along the view).
    void LookAt(const Vector3& eye, const Vector3& target, const Vector3& up);

    Matrix43& operator*=(const Matrix43& b) {
        matrix_algebra::MultiplyAffine(*this, *this, b);
        return *this;
    }

    // v·R, no translation.
    void TransformVector(const Vector3& v, Vector3& result) const {
        result = matrix_algebra::TransformVectorByRows(*this, v);
    }
    // v·R + t
    void TransformPoint(const Vector3& v, Vector3& result) const {
        result = matrix_algebra::TransformPointByRows(*this, v);
    }
    // Plane coefficients (a, b, c, d) that follow the points this matrix transforms.
    void TransformPlane(const Quat& plane, Quat& result) const;

    void GetTranslation(Vector3& result) const { result = Vector3(m[3][0], m[3][1], m[3][2]); }
    void ClearTranslation() { m[3][0] = m[3][1] = m[3][2] = 0.0f; }
    void Translate(const Vector3& v) { matrix_algebra::TranslateRow(*this, v); }

    // Lengths of the columns of R: the scale of a rotation followed by a scaling.
    void GetScale(Vector3& result) const { result = matrix_algebra::ColumnLengths(*this); }
    // m = m·diag(v)
    void Scale(const Vector3& v) { matrix_algebra::ScaleColumns(*this, v); }
    void RemoveScale();

    // m = m·rotation
    void Rotate(const Vector3& axis, float angle) { *this *= Matrix43(axis, angle); }
    void Rotate(const Quat& q) { *this *= Matrix43(q); }
    void Rotate(const Vector3& angles) { *this *= FromEuler(angles); } // Euler
    void Rotate(float a, float b, float c) { Rotate(Vector3(a, b, c)); }

    // Of R.
    float Determinant() const;
    // The adjugate of the 4x4 form, less its fourth column.
    void Adjoint(Matrix43& result) const;
    // Exact only for a rotation with uniform scale, or a pure rotation; the input is not tested.
    void InvertScaled() { matrix_algebra::InvertAffineOrthogonal(*this, true); }
    void InvertRigid() { matrix_algebra::InvertAffineOrthogonal(*this, false); }
};

inline Matrix43 operator*(const Matrix43& a, const Matrix43& b) {
    Matrix43 result;
    matrix_algebra::MultiplyAffine(result, a, b);
    return result;
}

inline Vector3 operator*(const Vector3& v, const Matrix43& matrix) {
    return matrix_algebra::TransformPointByRows(matrix, v);
}

inline Vector3& Vector3::operator*=(const Matrix43& matrix) {
    return *this = matrix_algebra::TransformPointByRows(matrix, *this);
}

// The 4-vector p = (x, y, z, w) as a row: (x, y, z)·R + w·t, w unchanged.
inline Quat operator*(const Quat& p, const Matrix43& matrix) {
    const auto& m = matrix.m;
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + p.w * m[3][0],
            p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + p.w * m[3][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + p.w * m[3][2], p.w};
}

// The 4-vector p as a column: (p·row0, p·row1, p·row2, p·t + w) with p = (x, y, z).
inline Quat operator*(const Matrix43& matrix, const Quat& p) {
    const auto& m = matrix.m;
    return {p.x * m[0][0] + p.y * m[0][1] + p.z * m[0][2],
            p.x * m[1][0] + p.y * m[1][1] + p.z * m[1][2],
            p.x * m[2][0] + p.y * m[2][1] + p.z * m[2][2],
            p.x * m[3][0] + p.y * m[3][1] + p.z * m[3][2] + p.w};
}

inline Matrix43 Translated(const Matrix43& matrix, const Vector3& v) {
    Matrix43 result = matrix;
    result.Translate(v);
    return result;
}

inline Matrix43 Scaled(const Matrix43& matrix, const Vector3& v) {
    Matrix43 result = matrix;
    result.Scale(v);
    return result;
}

Matrix43 Rotated(const Matrix43& matrix, const Quat& q);
Matrix43 Rotated(const Matrix43& matrix, const Vector3& axis, float angle);
Matrix43 Rotated(const Matrix43& matrix, const Vector3& angles);

// All zeros when R is singular.
Matrix43 Inverse(const Matrix43& matrix);
Matrix43 InvertScaled(const Matrix43& matrix);
Matrix43 InvertRigid(const Matrix43& matrix);
