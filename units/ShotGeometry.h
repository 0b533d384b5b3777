#pragma once
// The geometry the shot kinds share with nothing else: the energy spiral's six launch
// directions, the suck ray's travelling rings and the energy beam's tail.

#include "common/math/Quat.h"
#include "common/math/Vector3.h"

#include <cstdint>

inline constexpr int32_t kSpiralBalls = 6;

// Ball i of a spiral: (1, 0, 1) turned i x 60 degrees about the spiral's up axis, then by its
// orientation; unit length.
Vector3 SpiralBallDirection(int32_t ball, const Quat& orientation);

// Where ring i (0..2) of a suck ray stands, 0 at the muzzle to 1 at the hit point, with the ray's
// ring timer at `timer` (0..1 s): the three rings a third apart run from the hit point to the
// muzzle once a second.
float SuckRingParameter(float timer, int32_t ring);

// The tail of an energy beam whose head flies along `direction`: 100 units behind the head, or
// the launch point while the head is nearer than that to it.
Vector3 BeamTail(const Vector3& head, const Vector3& direction, const Vector3& launch);
