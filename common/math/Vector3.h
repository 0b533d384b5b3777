#pragma once
// The program's 3D point and direction: three single-precision floats x, y, z, nothing else.

#include "common/math/MathCore.h"

#include <istream>
#include <ostream>

class Matrix43;

struct Vector3 {
    float x, y, z;

    // Left unset on purpose: arrays of positions are filled by their owners.
    Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    static constexpr Vector3 Zero() { return {0.0f, 0.0f, 0.0f}; }

    void Set(float x_, float y_, float z_) {
        x = x_;
        y = y_;
        z = z_;
    }

    Vector3& operator+=(const Vector3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    Vector3& operator-=(const Vector3& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    Vector3& operator*=(float f) {
        x *= f;
        y *= f;
        z *= f;
        return *this;
    }
    // Transforms this vector as a point (defined with Matrix43).
    Vector3& operator*=(const Matrix43& m);

    float Dot(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }
    // result = this × other
    void Cross(Vector3& result, const Vector3& v) const {
        result = Vector3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
    }
    float LengthSquared() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(LengthSquared()); }

    // Only a length of exactly 0 is left alone: tiny vectors still become unit vectors.
    void Normalize() {
        const float length = Length();
        if (length != 0.0f) {
            x /= length;
            y /= length;
            z /= length;
        }
    }

    bool IsUnit() const { return ::IsZero(1.0f - Length()); }
    bool IsZero() const { return ::IsZero(x) && ::IsZero(y) && ::IsZero(z); }

    // Approximate: each difference within the tolerance. Not transitive.
    bool operator==(const Vector3& v) const {
        return ::IsZero(x - v.x) && ::IsZero(y - v.y) && ::IsZero(z - v.z);
    }
    bool operator!=(const Vector3& v) const { return !(*this == v); }

    // 12 bytes: x, y, z.
    static std::ostream& WriteBinary(std::ostream& stream, const Vector3& v);
    static std::istream& ReadBinary(std::istream& stream, Vector3& v);
    // "<x, y, z>"; the reader is tolerant and leaves components the text lacks unchanged.
    static std::ostream& WriteText(std::ostream& stream, const Vector3& v);
    static std::istream& ReadText(std::istream& stream, Vector3& v);
};

inline constexpr Vector3 UnitX{1.0f, 0.0f, 0.0f};
inline constexpr Vector3 UnitY{0.0f, 1.0f, 0.0f};
inline constexpr Vector3 UnitZ{0.0f, 0.0f, 1.0f};
inline constexpr Vector3 ZeroVector{0.0f, 0.0f, 0.0f};

inline Vector3 operator+(const Vector3& a, const Vector3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vector3 operator-(const Vector3& a, const Vector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vector3 operator-(const Vector3& v) {
    return {-v.x, -v.y, -v.z};
}
inline Vector3 operator*(float f, const Vector3& v) {
    return {f * v.x, f * v.y, f * v.z};
}
inline Vector3 operator*(const Vector3& v, float f) {
    return {v.x * f, v.y * f, v.z * f};
}
// One reciprocal, three products.
inline Vector3 operator/(const Vector3& v, float f) {
    const float r = 1.0f / f;
    return {v.x * r, v.y * r, v.z * r};
}

inline float DotProduct(const Vector3& a, const Vector3& b) {
    return a.Dot(b);
}
inline Vector3 CrossProduct(const Vector3& a, const Vector3& b) {
    Vector3 result;
    a.Cross(result, b);
    return result;
}
inline Vector3 Normalized(const Vector3& v) {
    Vector3 result = v;
    result.Normalize();
    return result;
}
inline float DistanceSquared(const Vector3& a, const Vector3& b) {
    return (a - b).LengthSquared();
}
inline float Distance(const Vector3& a, const Vector3& b) {
    return (a - b).Length();
}
// The squared distance in the ground plane (x and y).
inline float GroundDistanceSquared(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

inline std::ostream& operator<<(std::ostream& stream, const Vector3& v) {
    return Vector3::WriteText(stream, v);
}
