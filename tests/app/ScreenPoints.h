#pragma once
// Finds where on the screen a point of the world shows, for tests that click in the 3D view of
// the real program.

#include "app/Application.h"
#include "common/math/Vector3.h"
#include "ui/InterfaceWorld.h"

#include <limits>

struct ScreenPoint {
    int32_t x = -1, y = -1;
    float miss = std::numeric_limits<float>::max(); // the ray's distance from the point
};

// The point of the 3D view whose pick ray passes nearest the world point.
inline ScreenPoint ScreenPointOf(const Vector3& point) {
    ScreenPoint best;
    InterfaceWorld& world = GetInterfaceWorld();
    for (int32_t y = 0; y < gApplication.GetViewHeight(); y += 2)
        for (int32_t x = 0; x < gApplication.GetScreenWidth(); x += 2) {
            Vector3 eye, direction;
            if (!world.GetPickRay(x, y, eye, direction))
                return best;
            const Vector3 offset = point - eye;
            const float along = offset.Dot(direction);
            const float miss = along > 0.0f ? (offset - direction * along).Length() : 1e9f;
            if (miss < best.miss)
                best = {x, y, miss};
        }
    return best;
}
