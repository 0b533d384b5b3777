#pragma once
// The program's 2D point and direction (the ground plane of the terrain and path code).

#include "common/math/MathCore.h"

#include <istream>
#include <ostream>

struct Vector2 {
    float x, y;

    // Left unset on purpose, like Vector3.
    Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    void Set(float x_, float y_) {
        x = x_;
        y = y_;
    }
    Vector2& operator+=(const Vector2& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vector2& operator-=(const Vector2& v) {
        x -= v.x;
        y -= v.y;
        return *this;
    }

    float Dot(const Vector2& v) const { return x * v.x + y * v.y; }
    float LengthSquared() const { return x * x + y * y; }
    float Length() const { return std::sqrt(LengthSquared()); }
    bool IsUnit() const { return ::IsZero(1.0f - Length()); }

    // 8 bytes: x, y.
    static std::ostream& WriteBinary(std::ostream& stream, const Vector2& v);
    static std::istream& ReadBinary(std::istream& stream, Vector2& v);
    // "<x, y>"
    static std::ostream& WriteText(std::ostream& stream, const Vector2& v);
    static std::istream& ReadText(std::istream& stream, Vector2& v);
};

inline Vector2 operator+(const Vector2& a, const Vector2& b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vector2 operator-(const Vector2& a, const Vector2& b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vector2 operator*(float f, const Vector2& v) {
    return {f * v.x, f * v.y};
}
inline Vector2 operator*(const Vector2& v, float f) {
    return {v.x * f, v.y * f};
}
inline Vector2 operator/(const Vector2& v, float f) {
    const float r = 1.0f / f;
    return {v.x * r, v.y * r};
}

inline float DotProduct(const Vector2& a, const Vector2& b) {
    return a.Dot(b);
}
inline float DistanceSquared(const Vector2& a, const Vector2& b) {
    return (a - b).LengthSquared();
}

// A zero vector comes back unchanged instead of as NaNs: path code normalises edge directions
// of polygons that may hold repeated corners.
inline Vector2 Normalized(const Vector2& v) {
    const float length = v.Length();
    if (length == 0.0f)
        return v;
    return {v.x / length, v.y / length};
}

inline std::ostream& operator<<(std::ostream& stream, const Vector2& v) {
    return Vector2::WriteText(stream, v);
}
