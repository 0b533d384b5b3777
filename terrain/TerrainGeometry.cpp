/*
 * Answers ground-plane questions and picks texture data for terrain. The box, triangle and ray
 * tests read x and y only, so height plays no part. PackCornerBytes and TransitionCase share one
 * byte order, corner 0 in the top byte, and must change together.
 */
#include "terrain/TerrainGeometry.h"

// Borders count as inside, so a point on the shared edge of two boxes is in both.
bool InBox(const Vector3& min, const Vector3& max, const Vector3& p) {
    return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y;
}

bool BoxesOverlap(const Vector3& minA, const Vector3& maxA, const Vector3& minB,
                  const Vector3& maxB) {
    return minA.x <= maxB.x && maxA.x >= minB.x && minA.y <= maxB.y && maxA.y >= minB.y;
}

bool InTriangle(const Vector3& a, const Vector3& c, const Vector2 normals[3], const Vector3& p) {
    const auto dot = [](const Vector3& from, const Vector3& to, const Vector2& n) {
        return (to.x - from.x) * n.x + (to.y - from.y) * n.y;
    };
    return dot(c, p, normals[0]) <= 0.0f && dot(c, p, normals[1]) <= 0.0f &&
           dot(a, p, normals[2]) <= 0.0f;
}

int RayExitEdge(const Vector3& origin, const Vector3& direction, const Vector3& c00,
                const Vector3& c10, const Vector3& c11, const Vector3& c01, float& distance) {
    // Tells which side of the ray's line a corner is on; the line crosses an edge whose two
    // corners differ. Of the two edges crossed, the direction's signs pick the one it leaves by.
    // From (8, 8) in a 0..16 square along (0.6, 0.8), c01 and c11 differ, giving edge 2 at
    // distance 8 / 0.8 = 10.
    const auto side = [&](const Vector3& corner) {
        return -direction.y * (corner.x - origin.x) + direction.x * (corner.y - origin.y) >= 0.0f;
    };
    int edge = -1;
    if (direction.y < 0.0f && side(c00) != side(c10)) {
        edge = 0;
        distance = (c00.y - origin.y) / direction.y;
    } else if (direction.y > 0.0001f && side(c01) != side(c11)) {
        edge = 2;
        distance = (c11.y - origin.y) / direction.y;
    }
    if (direction.x < 0.0f && side(c01) != side(c00)) {
        distance = (c00.x - origin.x) / direction.x;
        return 3;
    }
    if (direction.x > 0.0001f && side(c11) != side(c10)) {
        edge = 1;
        distance = (c11.x - origin.x) / direction.x;
    }
    return edge;
}

std::int32_t PackCornerBytes(int a, int b, int c, int d) {
    return std::int32_t(std::uint32_t(a & 0xFF) << 24 | std::uint32_t(b & 0xFF) << 16 |
                        std::uint32_t(c & 0xFF) << 8 | std::uint32_t(d & 0xFF));
}

TransitionCaseResult TransitionCase(std::int32_t packedCorners) {
    const std::uint32_t packed = std::uint32_t(packedCorners);
    const int corner[4] = {int(packed >> 24 & 0xFF), int(packed >> 16 & 0xFF),
                           int(packed >> 8 & 0xFF), int(packed & 0xFF)};
    // Only a byte's low four bits make its corner count as set. Corners 3, 3, 0, 0 give set 3,
    // hence transition 5 with value 3; a lone corner or a diagonal pair gives (0, 0).
    int set = 0;
    for (int k = 0; k < 4; ++k)
        if (corner[k] & 0x0F)
            set |= 1 << k;
    // Indexed by the set corners (bit k for corner k): the transition and the corner whose
    // byte names the set; -1 gives (0, 0).
    static constexpr int kCase[16][2] = {
        {0, -1},  {-1, -1}, {-1, -1}, {5, 0},  // none, 0, 1, 0+1
        {-1, -1}, {-1, -1}, {8, 1},   {4, 0},  // 2, 0+2, 1+2, 0+1+2
        {-1, -1}, {6, 0},   {-1, -1}, {3, 0},  // 3, 0+3, 1+3, 0+1+3
        {7, 2},   {2, 0},   {1, 1},   {0, 0}}; // 2+3, 0+2+3, 1+2+3, all
    const int* entry = kCase[set];
    if (entry[1] < 0)
        return {};
    return {entry[0], corner[entry[1]]};
}

void TerrainTexCoords(const Vector3& a, const Vector3& reference, float& u, float& v, int mode) {
    constexpr float kScale = 1.0f / 32.0f;
    if (mode == 1) {
        u = (a.x - reference.x) * kScale;
        v = (a.z - reference.z) * kScale;
    } else if (mode == 2) {
        u = (a.z - reference.z) * kScale;
        v = (a.y - reference.y) * kScale;
    } else {
        u = (a.x - reference.x) * kScale;
        v = (a.y - reference.y) * kScale;
    }
    // Keeps a coordinate near 1 just short of the texture's wrap: 32 units from the reference
    // gives 1.0, stored as 0.99, while 2.0 is left alone.
    const auto nudge = [](float& t) {
        if (t > 0.99f && t < 1.01f)
            t = 0.99f;
    };
    nudge(u);
    nudge(v);
}
