#pragma once
// The points a distance r to the four sides of a turned frame, in the plane: x and y of
// centre + RotateWithRows(rows, offset) for the offsets (0, r, 0), (0, -r, 0), (-r, 0, 0) and
// (r, 0, 0), in that order, bit for bit, without the products by the zero coordinates. A
// mover's feet ask them every tick.
//
// Each turned coordinate sums one product m·(±r) and two products m·0, then scales by the
// rows' reciprocal norm. While that product is finite and not zero and the m·0 are zeros (their
// rows finite), the sum is the product itself; m·(-r) is -(m·r), and adding it is subtracting
// m·r. Otherwise (a zero coordinate, whose sign the zeros decide; rows that are not finite) the
// answer is false and the caller turns the offsets.

#include "common/math/Quat.h"
#include "common/math/Vector2.h"

#include <cmath>
#include <limits>

inline bool TurnedSidesInPlane(const RotationRows& rows, const Vector3& centre, float r,
                               Vector2 (&sides)[4]) {
    const auto& m = rows.m;
    const float alongX0 = m[0][0] * r, alongX1 = m[1][0] * r;
    const float alongY0 = m[0][1] * r, alongY1 = m[1][1] * r;
    // One test for all four products: theirs is finite and not zero only when each is (an
    // underflow or overflow of it only sends the rare case to the caller); a zero from m·0 only
    // when both are.
    const float all = alongX0 * alongX1 * alongY0 * alongY1;
    if (!(std::fabs(all) > 0.0f && std::fabs(all) <= std::numeric_limits<float>::max() &&
          m[0][2] * 0.0f + m[1][2] * 0.0f == 0.0f))
        return false;
    const float n = rows.mInverseNorm;
    const Vector2 y(alongY0 * n, alongY1 * n), x(alongX0 * n, alongX1 * n);
    sides[0] = Vector2(centre.x + y.x, centre.y + y.y);
    sides[1] = Vector2(centre.x - y.x, centre.y - y.y);
    sides[2] = Vector2(centre.x - x.x, centre.y - x.y);
    sides[3] = Vector2(centre.x + x.x, centre.y + x.y);
    return true;
}
