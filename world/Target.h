#pragma once
// What a projectile, beam or AI task aims at: a point, or an object followed by its id.

#include "common/math/Vector3.h"

#include <cstdint>

class ObjectDatabase;

struct Target {
    bool mIsPoint = false;
    int32_t mObjectId = 0;
    Vector3 mPoint = Vector3::Zero();

    static Target AtPoint(const Vector3& point) { return {true, 0, point}; }
    static Target AtObject(int32_t id) { return {false, id, Vector3::Zero()}; }

    // The point, or the object's world collision centre; false (out untouched) when the object
    // is gone.
    bool GetPosition(const ObjectDatabase& objects, Vector3& out) const;
};
