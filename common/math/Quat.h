#pragma once
// Rotations as quaternions x, y, z, w (w last; identity (0, 0, 0, 1)). A Quat also carries the
// homogeneous 4-vectors and plane coefficients that the 4x4 matrix multiplies.

#include "common/math/Vector3.h"

#include <cfloat>
#include <istream>
#include <ostream>

class Matrix33;
class Matrix43;
class Matrix44;

// The products of one quaternion, kept to rotate many vectors by it.
struct RotationFactors {
    float mA, mB, mC, mD; // x², y², z², w²
    float mTwoXY, mTwoXZ, mTwoYZ, mTwoZW, mTwoYW, mTwoXW;
    float mInverseNorm; // 1 / (mA + mB + mC + mD)
};

struct Quat {
    float x, y, z, w;

    constexpr Quat() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // The pure quaternion (v, 0).
    explicit constexpr Quat(const Vector3& v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}
    // Rotation by angle radians about axis; a zero axis gives the identity.
    Quat(const Vector3& axis, float angle) { FromAxisAngle(axis, angle); }
    // Shortest rotation taking direction from onto direction to.
    Quat(const Vector3& from, const Vector3& to);
    // Rotation of the matrix's upper 3x3.
    explicit Quat(const Matrix33& m);
    explicit Quat(const Matrix43& m);
    explicit Quat(const Matrix44& m);
    // Angles in the Euler order of the matrices: x about z, y about y, z about x.
    static Quat FromEuler(const Vector3& angles);

    void Set(float x_, float y_, float z_, float w_) {
        x = x_;
        y = y_;
        z = z_;
        w = w_;
    }
    void FromAxisAngle(const Vector3& axis, float angle);
    // The rotation by angle radians about the z axis: the bits of Quat(UnitZ, angle), without
    // the axis's length and the divisions by it.
    static Quat AboutZ(float angle);

    // this = this·b
    Quat& operator*=(const Quat& b);
    // this = this·m, as a homogeneous 4-vector (defined with Matrix44).
    Quat& operator*=(const Matrix44& m);

    float Dot(const Quat& q) const { return x * q.x + y * q.y + z * q.z + w * q.w; }

    // q·v·q⁻¹, so a quaternion of any length rotates without scaling. The zero quaternion
    // leaves v as it is.
    void Rotate(const Vector3& v, Vector3& result) const;
    void GetRotationFactors(RotationFactors& result) const;

    // The zero quaternion stays zero.
    void Normalize();
    void Negate() {
        x = -x;
        y = -y;
        z = -z;
        w = -w;
    }
    Quat Conjugate() const { return {-x, -y, -z, w}; }
    // The zero quaternion has no inverse and comes back zero.
    Quat Inverse() const {
        const float n = Dot(*this);
        if (n == 0.0f)
            return Conjugate();
        return {-x / n, -y / n, -z / n, w / n};
    }
    void Exp();
    void Log();

    // The two points on the unit sphere whose great arc this unit rotation spans.
    void ToArcPoints(Vector3& from, Vector3& to) const;

    // 16 bytes: x, y, z, w.
    static std::ostream& WriteBinary(std::ostream& stream, const Quat& q);
    static std::istream& ReadBinary(std::istream& stream, Quat& q);
    // "<x, y, z, w>"; the rotation reader normalises, the 4-vector reader does not.
    static std::ostream& WriteText(std::ostream& stream, const Quat& q);
    static std::istream& ReadText(std::istream& stream, Quat& q);
    static std::istream& ReadTextUnnormalized(std::istream& stream, Quat& q);
};

// Hamilton product a·b.
inline Quat operator*(const Quat& a, const Quat& b) {
    return {a.y * b.z - a.z * b.y + a.w * b.x + b.w * a.x,
            a.z * b.x - a.x * b.z + a.w * b.y + b.w * a.y,
            a.x * b.y - a.y * b.x + a.w * b.z + b.w * a.z,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

inline Quat& Quat::operator*=(const Quat& b) {
    *this = *this * b;
    return *this;
}

inline RotationFactors ComputeRotationFactors(const Quat& q) {
    RotationFactors f;
    f.mA = q.x * q.x;
    f.mB = q.y * q.y;
    f.mC = q.z * q.z;
    f.mD = q.w * q.w;
    f.mTwoXY = 2.0f * q.x * q.y;
    f.mTwoXZ = 2.0f * q.x * q.z;
    f.mTwoYZ = 2.0f * q.y * q.z;
    f.mTwoZW = 2.0f * q.z * q.w;
    f.mTwoYW = 2.0f * q.y * q.w;
    f.mTwoXW = 2.0f * q.x * q.w;
    f.mInverseNorm = 1.0f / (f.mA + f.mB + f.mC + f.mD);
    return f;
}

// The factors summed into the rows of the rotation's matrix, to turn many vectors by one
// rotation without summing them again.
struct RotationRows {
    float m[3][3];
    float mInverseNorm;
};

inline RotationRows ComputeRotationRows(const RotationFactors& f) {
    return {{{f.mA + f.mD - f.mC - f.mB, f.mTwoXY - f.mTwoZW, f.mTwoYW + f.mTwoXZ},
             {f.mTwoXY + f.mTwoZW, f.mD + f.mB - f.mA - f.mC, f.mTwoYZ - f.mTwoXW},
             {f.mTwoXZ - f.mTwoYW, f.mTwoYZ + f.mTwoXW, f.mD + f.mC - f.mB - f.mA}},
            f.mInverseNorm};
}

// Each row is summed in its own order (the diagonal term first): other orders round otherwise.
inline void RotateWithRows(const RotationRows& rows, const Vector3& v, Vector3& result) {
    const auto& m = rows.m;
    const float r = rows.mInverseNorm;
    result = Vector3((m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z) * r,
                     (m[1][1] * v.y + m[1][0] * v.x + m[1][2] * v.z) * r,
                     (m[2][2] * v.z + m[2][0] * v.x + m[2][1] * v.y) * r);
}

inline void RotateWithFactors(const RotationFactors& f, const Vector3& v, Vector3& result) {
    RotateWithRows(ComputeRotationRows(f), v, result);
}

// The factors of q, or of the identity when q is (nearly) zero: such a quaternion has no
// rotation to give and its reciprocal norm would not be finite.
inline RotationFactors ComputeRotationFactorsOrIdentity(const Quat& q) {
    const RotationFactors f = ComputeRotationFactors(q);
    if (f.mA + f.mB + f.mC + f.mD >= FLT_MIN)
        return f;
    return ComputeRotationFactors(Quat());
}

inline RotationRows ComputeRotationRowsOrIdentity(const Quat& q) {
    return ComputeRotationRows(ComputeRotationFactorsOrIdentity(q));
}

// The rows of q's inverse, given q's own rows: those of ComputeRotationRowsOrIdentity(q.Inverse()).
// A quaternion of norm exactly 1 inverts to its conjugate, whose rows are q's transposed bit for
// bit: each entry sums the same products, the signs flipped in pairs, and x - (-y) is x + y.
inline RotationRows ComputeInverseRotationRows(const Quat& q, const RotationRows& rows) {
    if (q.Dot(q) != 1.0f)
        return ComputeRotationRowsOrIdentity(q.Inverse());
    const auto& m = rows.m;
    return {{{m[0][0], m[1][0], m[2][0]}, {m[0][1], m[1][1], m[2][1]}, {m[0][2], m[1][2], m[2][2]}},
            rows.mInverseNorm};
}

inline void Quat::Rotate(const Vector3& v, Vector3& result) const {
    RotateWithFactors(ComputeRotationFactorsOrIdentity(*this), v, result);
}

Quat RotationBetween(const Vector3& from, const Vector3& to);
Quat Exp(const Quat& q);
Quat Log(const Quat& q);
// Spherical interpolation along the shorter arc (a is flipped, not b); not renormalised.
void Slerp(Quat& result, const Quat& a, const Quat& b, float t);
// Component-wise interpolation along the shorter arc (a is flipped); not renormalised.
Quat Lerp(const Quat& a, const Quat& b, float t);

inline std::ostream& operator<<(std::ostream& stream, const Quat& q) {
    return Quat::WriteText(stream, q);
}
