#pragma once
// Small geometry operations shared by the terrain meshes, queries and drawing.

#include "common/math/Vector2.h"
#include "common/math/Vector3.h"

#include <cstdint>

bool InBox(const Vector3& min, const Vector3& max, const Vector3& p);
bool BoxesOverlap(const Vector3& minA, const Vector3& maxA, const Vector3& minB,
                  const Vector3& maxB);
// (p - c) . n0 <= 0, (p - c) . n1 <= 0 and (p - a) . n2 <= 0, in the ground plane.
bool InTriangle(const Vector3& a, const Vector3& c, const Vector2 normals[3], const Vector3& p);

// The square edge a ray from origin along the unit direction leaves by: 0 low y, 1 high x,
// 2 high y, 3 low x, or -1; distance receives the ray length to it.
int RayExitEdge(const Vector3& origin, const Vector3& direction, const Vector3& c00,
                const Vector3& c10, const Vector3& c11, const Vector3& c01, float& distance);

// Each corner byte is masked to 8 bits before packing, so that an index of -1 leaves the other
// corners alone.
std::int32_t PackCornerBytes(int a, int b, int c, int d);

struct TransitionCaseResult {
    int transition = 0; // 0 plain, 1..8 the transition textures
    int value = 0;      // the corner byte that names the texture set
};
TransitionCaseResult TransitionCase(std::int32_t packedCorners);

// mode 1 projects onto x-z, mode 2 onto z-y, anything else onto x-y; 32 units a texture repeat.
void TerrainTexCoords(const Vector3& a, const Vector3& reference, float& u, float& v, int mode);
