#pragma once
// A 3x3 matrix, row-major, for row vectors (v' = v·M): the bare rotation part of a transform.
// Two operations treat it as a 2D affine transform instead: rows 0-1 the 2x2 part, row 2 the
// translation.

#include "common/math/MatrixAlgebra.h"
#include "common/math/MatrixStream.h"
#include "common/math/Quat.h"
#include "common/math/Vector3.h"

#include <istream>
#include <ostream>

class Matrix43;
class Matrix44;

// Binary form: the floats in storage order (9×4 bytes); text form "[<a,b,...>,...]".
class Matrix33 : public MatrixStreamForms<Matrix33> {
public:
    float m[3][3];

    Matrix33();
    Matrix33(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
             float m22);
    explicit Matrix33(const Matrix43& matrix); // upper 3x3
    explicit Matrix33(const Matrix44& matrix); // upper 3x3
    explicit Matrix33(const Quat& q);
    Matrix33(const Vector3& axis, float angle);
    static Matrix33 FromEuler(const Vector3& angles);

    Matrix33& operator*=(const Matrix33& b);

    // v·M
    void TransformVector(const Vector3& v, Vector3& result) const {
        result = matrix_algebra::TransformVectorByRows(*this, v);
    }
    // M·v, v as a column.
    void TransformColumn(const Vector3& v, Vector3& result) const {
        result = Vector3(v.Dot(Row(0)), v.Dot(Row(1)), v.Dot(Row(2)));
    }
    // Inverse(M)·n: carries plane normals along with points transformed by M.
    void TransformNormal(const Vector3& normal, Vector3& result) const;

    // m = m·rotation
    void Rotate(const Quat& q);
    void Rotate(const Vector3& axis, float angle);
    void Rotate(const Vector3& angles); // Euler

    float Determinant() const;
    void Adjoint(Matrix33& result) const;

    // 2D affine product this = this·b; the third column becomes (0, 0, 1).
    void Multiply2D(const Matrix33& b);
    // 2D inverse of a rotation with uniform scale; m[2][2] keeps its value.
    void InvertScaled2D();

private:
    Vector3 Row(int r) const { return {m[r][0], m[r][1], m[r][2]}; }
};

Matrix33 operator*(const Matrix33& a, const Matrix33& b);
inline Vector3 operator*(const Vector3& v, const Matrix33& matrix) {
    return matrix_algebra::TransformVectorByRows(matrix, v);
}
inline Vector3 operator*(const Matrix33& matrix, const Vector3& v) {
    Vector3 result;
    matrix.TransformColumn(v, result);
    return result;
}

// All zeros when the matrix is singular.
Matrix33 Inverse(const Matrix33& matrix);
Matrix33 Rotated(const Matrix33& matrix, const Quat& q);
Matrix33 Rotated(const Matrix33& matrix, const Vector3& axis, float angle);
Matrix33 Rotated(const Matrix33& matrix, const Vector3& angles);
Matrix33 Multiply2D(const Matrix33& a, const Matrix33& b);
Matrix33 InvertScaled2D(const Matrix33& matrix);
