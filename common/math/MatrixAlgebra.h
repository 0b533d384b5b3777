#pragma once
// The pieces that Matrix33, Matrix43 and Matrix44 share. Each works on the matrix's m[r][c]
// array, row-major with row vectors: rows 0-2 hold the rotation part R, row 3 (where there is
// one) the translation t in columns 0-2.

#include "common/math/MathCore.h"
#include "common/math/Quat.h"
#include "common/math/Vector3.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <iterator>

namespace matrix_algebra {

template <class M>
constexpr std::size_t RowCount(const M& m) {
    return std::size(m.m);
}

template <class M>
constexpr std::size_t ColumnCount(const M& m) {
    return std::size(m.m[0]);
}

// v·R
template <class M>
Vector3 TransformVectorByRows(const M& matrix, const Vector3& v) {
    const auto& m = matrix.m;
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0],
            v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}

// v·R + t
template <class M>
Vector3 TransformPointByRows(const M& matrix, const Vector3& v) {
    const auto& m = matrix.m;
    return TransformVectorByRows(matrix, v) + Vector3(m[3][0], m[3][1], m[3][2]);
}

template <class M>
void TranslateRow(M& matrix, const Vector3& v) {
    matrix.m[3][0] += v.x;
    matrix.m[3][1] += v.y;
    matrix.m[3][2] += v.z;
}

// The transpose of the column-vector rotation, so that p·R rotates p like Quat::Rotate. The zero
// quaternion gives no rotation rather than NaNs.
template <class M>
void SetQuatRotation(M& matrix, const Quat& q) {
    const float norm = q.Dot(q);
    const float s = norm >= FLT_MIN ? 2.0f / norm : 0.0f;
    const float xs = q.x * s, ys = q.y * s, zs = q.z * s;
    auto& m = matrix.m;
    m[0][0] = 1.0f - (q.y * ys + q.z * zs);
    m[0][1] = q.x * ys + q.w * zs;
    m[0][2] = q.x * zs - q.w * ys;
    m[1][0] = q.x * ys - q.w * zs;
    m[1][1] = 1.0f - (q.x * xs + q.z * zs);
    m[1][2] = q.y * zs + q.w * xs;
    m[2][0] = q.x * zs + q.w * ys;
    m[2][1] = q.y * zs - q.w * xs;
    m[2][2] = 1.0f - (q.x * xs + q.y * ys);
}

// angles.x turns about z, angles.y about y, angles.z about x; a point is turned about x first.
template <class M>
void SetEulerRotation(M& matrix, const Vector3& angles) {
    const double ca = std::cos(angles.x), sa = std::sin(angles.x);
    const double cb = std::cos(angles.y), sb = std::sin(angles.y);
    const double cc = std::cos(angles.z), sc = std::sin(angles.z);
    auto& m = matrix.m;
    m[0][0] = static_cast<float>(ca * cb);
    m[0][1] = static_cast<float>(sa * cb);
    m[0][2] = static_cast<float>(-sb);
    m[1][0] = static_cast<float>(ca * sb * sc - sa * cc);
    m[1][1] = static_cast<float>(ca * cc + sa * sb * sc);
    m[1][2] = static_cast<float>(cb * sc);
    m[2][0] = static_cast<float>(ca * sb * cc + sa * sc);
    m[2][1] = static_cast<float>(sa * sb * cc - ca * sc);
    m[2][2] = static_cast<float>(cb * cc);
}

template <class M>
void SetIdentity(M& matrix) {
    for (std::size_t r = 0; r < RowCount(matrix); ++r)
        for (std::size_t c = 0; c < ColumnCount(matrix); ++c)
            matrix.m[r][c] = r == c ? 1.0f : 0.0f;
}

template <class M>
void SetZero(M& matrix) {
    for (auto& row : matrix.m)
        for (float& value : row)
            value = 0.0f;
}

// Copies the overlapping rows and columns.
template <class To, class From>
void CopyCommon(To& to, const From& from) {
    const std::size_t rows = std::min(RowCount(to), RowCount(from));
    const std::size_t columns = std::min(ColumnCount(to), ColumnCount(from));
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < columns; ++c)
            to.m[r][c] = from.m[r][c];
}

template <class M>
double UpperDeterminant(const M& matrix) {
    const auto& m = matrix.m;
    const double a = m[0][0], b = m[0][1], c = m[0][2];
    const double d = m[1][0], e = m[1][1], f = m[1][2];
    const double g = m[2][0], h = m[2][1], i = m[2][2];
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// The adjugate of the upper 3x3 (cofactor transpose): R·adj(R) = det(R)·I.
template <class To, class From>
void SetUpperAdjoint(To& to, const From& from) {
    const auto& m = from.m;
    const float a = m[0][0], b = m[0][1], c = m[0][2];
    const float d = m[1][0], e = m[1][1], f = m[1][2];
    const float g = m[2][0], h = m[2][1], i = m[2][2];
    to.m[0][0] = e * i - f * h;
    to.m[0][1] = c * h - b * i;
    to.m[0][2] = b * f - c * e;
    to.m[1][0] = f * g - d * i;
    to.m[1][1] = a * i - c * g;
    to.m[1][2] = c * d - a * f;
    to.m[2][0] = d * h - e * g;
    to.m[2][1] = b * g - a * h;
    to.m[2][2] = a * e - b * d;
}

// Product of the squared lengths of the first rowCount rows, over columnCount columns.
template <class M>
double RowLengthSquaredProduct(const M& matrix, std::size_t rowCount, std::size_t columnCount) {
    double product = 1.0;
    for (std::size_t r = 0; r < rowCount; ++r) {
        double lengthSquared = 0.0;
        for (std::size_t c = 0; c < columnCount; ++c)
            lengthSquared += static_cast<double>(matrix.m[r][c]) * matrix.m[r][c];
        product *= lengthSquared;
    }
    return product;
}

// A determinant is compared with the largest it could be for rows of these lengths (the
// product of the lengths), so a small but well-shaped matrix, a model scaled by 0.04 say, still
// inverts; only a matrix whose rows are (nearly) dependent counts as singular.
inline bool IsSingular(double determinant, double rowLengthSquaredProduct) {
    if (!(rowLengthSquaredProduct > 0.0))
        return true;
    return IsZero(determinant / std::sqrt(rowLengthSquaredProduct));
}

// Adjoint(M) / det, or all zeros when M is singular.
template <class M>
M InverseByAdjoint(const M& matrix, double determinant, double rowLengthSquaredProduct) {
    M result;
    if (IsSingular(determinant, rowLengthSquaredProduct)) {
        SetZero(result);
        return result;
    }
    matrix.Adjoint(result);
    const float reciprocal = static_cast<float>(1.0 / determinant);
    for (auto& row : result.m)
        for (float& value : row)
            value *= reciprocal;
    return result;
}

// Product of two affine transforms: R = Ra·Rb, t = ta·Rb + tb. The result may alias either.
template <class Out, class A, class B>
void MultiplyAffine(Out& out, const A& a, const B& b) {
    float result[4][3];
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            result[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] +
                           (r == 3 ? b.m[3][c] : 0.0f);
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            out.m[r][c] = result[r][c];
}

// m = m·diag(v): every row, the translation too, has its column j scaled by v_j.
template <class M>
void ScaleColumns(M& matrix, const Vector3& v) {
    const float factors[3] = {v.x, v.y, v.z};
    for (auto& row : matrix.m)
        for (std::size_t c = 0; c < 3; ++c)
            row[c] *= factors[c];
}

// Lengths of columns 0-2 of R.
template <class M>
Vector3 ColumnLengths(const M& matrix) {
    const auto& m = matrix.m;
    return {std::sqrt(m[0][0] * m[0][0] + m[1][0] * m[1][0] + m[2][0] * m[2][0]),
            std::sqrt(m[0][1] * m[0][1] + m[1][1] * m[1][1] + m[2][1] * m[2][1]),
            std::sqrt(m[0][2] * m[0][2] + m[1][2] * m[1][2] + m[2][2] * m[2][2])};
}

// Inverse of a rotation with uniform scale (scaled) or of a pure rotation, each with a
// translation in row 3. A matrix without scale to undo (column 0 of length 0) has no inverse and
// becomes all zeros, as a singular matrix does under Inverse.
template <class M>
void InvertAffineOrthogonal(M& matrix, bool scaled) {
    auto& m = matrix.m;
    float s = 1.0f;
    if (scaled) {
        const float lengthSquared = m[0][0] * m[0][0] + m[1][0] * m[1][0] + m[2][0] * m[2][0];
        if (!(lengthSquared >= FLT_MIN)) {
            for (std::size_t r = 0; r < 4; ++r)
                for (std::size_t c = 0; c < 3; ++c)
                    m[r][c] = 0.0f;
            return;
        }
        s = 1.0f / lengthSquared;
    }
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            m[r][c] *= s;
    const float t[3] = {m[3][0], m[3][1], m[3][2]};
    for (std::size_t r = 0; r < 3; ++r)
        m[3][r] = -(t[0] * m[r][0] + t[1] * m[r][1] + t[2] * m[r][2]);
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = r + 1; c < 3; ++c) {
            const float swap = m[r][c];
            m[r][c] = m[c][r];
            m[c][r] = swap;
        }
}

} // namespace matrix_algebra
