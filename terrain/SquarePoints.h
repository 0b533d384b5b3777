#pragma once

#include "common/math/Vector3.h"

#include <array>

// A square's centre (x and y of the point, on the ground plane) and its four corners, r off
// along both axes: what stands for an object in a view test.
inline std::array<Vector3, 5> SquarePoints(const Vector3& centre, float r) {
    const float x = centre.x, y = centre.y;
    return {{{x, y, 0.0f},
             {x + r, y + r, 0.0f},
             {x - r, y + r, 0.0f},
             {x - r, y - r, 0.0f},
             {x + r, y - r, 0.0f}}};
}
