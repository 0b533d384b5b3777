/*
 * General 4x4 operations, including matrices whose fourth column is not (0, 0, 0, 1). Determinant,
 * adjoint and inverse rest on cofactors computed in double, since they subtract products that may
 * nearly cancel. Rotations and conversions reuse the shared templates.
 */
#include "common/math/Matrix44.h"

#include "common/math/Matrix33.h"
#include "common/math/Matrix43.h"

using namespace matrix_algebra;

namespace {

// Determinant of the 3x3 left when row and column are struck out.
double Minor(const Matrix44& matrix, int row, int column) {
    // The indices that survive the strike-out: row 1 leaves rows 0, 2 and 3.
    int rows[3], columns[3];
    for (int i = 0, r = 0, c = 0; i < 4; ++i) {
        if (i != row)
            rows[r++] = i;
        if (i != column)
            columns[c++] = i;
    }
    const auto at = [&](int r, int c) -> double { return matrix.m[rows[r]][columns[c]]; };
    return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
           at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
           at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
}

double Cofactor(const Matrix44& matrix, int row, int column) {
    const double minor = Minor(matrix, row, column);
    // Signs alternate like a chessboard, with plus at (0, 0).
    return (row + column) % 2 == 0 ? minor : -minor;
}

double FullDeterminant(const Matrix44& matrix) {
    double determinant = 0.0;
    // Laplace expansion along row 0.
    for (int c = 0; c < 4; ++c)
        determinant += matrix.m[0][c] * Cofactor(matrix, 0, c);
    return determinant;
}

bool IsAffine(const Matrix44& matrix) {
    // Exact comparison on purpose of the test: a fourth column that is only nearly affine counts
    // as general.
    return matrix.m[0][3] == 0.0f && matrix.m[1][3] == 0.0f && matrix.m[2][3] == 0.0f &&
           matrix.m[3][3] == 1.0f;
}

} // namespace

// CopyCommon fills just the elements both sizes share; the rest keep what Matrix44() gave them.
Matrix44::Matrix44(const Matrix43& matrix) : Matrix44() {
    CopyCommon(*this, matrix);
}

Matrix44::Matrix44(const Matrix33& matrix) : Matrix44() {
    CopyCommon(*this, matrix);
}

Matrix44 Matrix44::FromEuler(const Vector3& angles) {
    Matrix44 result;
    SetEulerRotation(result, angles);
    return result;
}

void Matrix44::MultiplyAffine(const Matrix44& b) {
    // The qualifier is required, because the plain name would find this member instead of the
    // template.
    matrix_algebra::MultiplyAffine(*this, *this, b);
    // The fourth column is set outright, so whatever either operand held there is ignored.
    m[0][3] = m[1][3] = m[2][3] = 0.0f;
    m[3][3] = 1.0f;
}

void Matrix44::TransformPlane(const Quat& plane, Quat& result) const {
    // A plane p holds the points with v·p = 0, and (v·M)·(Inverse(M)·p) = v·p, so transformed
    // points stay on the transformed plane.
    result = Inverse(*this) * plane;
}

Matrix44 Rotated(const Matrix44& matrix, const Quat& q) {
    return matrix * Matrix44(q);
}

Matrix44 Rotated(const Matrix44& matrix, const Vector3& axis, float angle) {
    return matrix * Matrix44(axis, angle);
}

Matrix44 Rotated(const Matrix44& matrix, const Vector3& angles) {
    return matrix * Matrix44::FromEuler(angles);
}

float Matrix44::Determinant() const {
    return static_cast<float>(FullDeterminant(*this));
}

void Matrix44::Adjoint(Matrix44& result) const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.m[c][r] = static_cast<float>(Cofactor(*this, r, c));
}

Matrix44 Inverse(const Matrix44& matrix) {
    // An affine matrix's determinant is that of R; its translation, however far, must not make
    // the matrix look singular.
    const double rowProduct = IsAffine(matrix) ? RowLengthSquaredProduct(matrix, 3, 3)
                                               : RowLengthSquaredProduct(matrix, 4, 4);
    // With R the identity and translation (1000, 0, 0), the determinant is 1 and the three-row
    // product is 1, while four rows would give about 1,000,000.
    return InverseByAdjoint(matrix, FullDeterminant(matrix), rowProduct);
}

Matrix44 InvertScaled(const Matrix44& matrix) {
    Matrix44 result = matrix;
    result.InvertScaled();
    return result;
}

Matrix44 InvertRigid(const Matrix44& matrix) {
    // The member inverts in place, so the copy is what preserves the caller's matrix.
    Matrix44 result = matrix;
    result.InvertRigid();
    return result;
}
