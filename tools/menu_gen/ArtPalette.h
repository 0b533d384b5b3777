#pragma once
// The colours every front-end design shares (deep indigo grounds, violet light like the menu
// text's, amber sparks) and the faint textures the large grounds are dressed with.

#include "Picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

constexpr double kPi = 3.14159265358979;

constexpr Colour kNight{10, 6, 24};
constexpr Colour kIndigo{34, 18, 66};
constexpr Colour kDusk{70, 34, 110};
constexpr Colour kViolet{200, 110, 255};
constexpr Colour kAmber{255, 176, 60};
constexpr Colour kTeal{60, 210, 200};
constexpr Colour kWhite{250, 245, 255};

// A faint lattice of diamonds over a ground, for the large backgrounds.
inline double Lattice(double x, double y, double cell) {
    const double u = std::fmod(x + y, cell) / cell, v = std::fmod(x - y + 4096.0, cell) / cell;
    const double edge = std::min({u, 1.0 - u, v, 1.0 - v});
    return edge < 0.03 ? 1.0 - edge / 0.03 : 0.0;
}

// A number in [0, 1) fixed by a grid cell and a seed, so scattered details land in the same
// places on every build.
inline double CellNoise(int cellX, int cellY, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(cellX) * 0x8da6b343u ^
                      static_cast<std::uint32_t>(cellY) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (h & 0xFFFFFFu) / 16777216.0;
}

// Scattered soft points of light, at most one in each cell and in about `share` of the cells;
// 0 away from them, up to 1 at a bright one's middle. They are wider than a pixel so that
// averaging for the small screen does not wash them out.
inline double Scatter(double x, double y, double cell, double share, std::uint32_t seed) {
    const int cellX = static_cast<int>(std::floor(x / cell));
    const int cellY = static_cast<int>(std::floor(y / cell));
    if (CellNoise(cellX, cellY, seed) >= share)
        return 0.0;
    const double px = (cellX + 0.2 + 0.6 * CellNoise(cellX, cellY, seed + 1)) * cell;
    const double py = (cellY + 0.2 + 0.6 * CellNoise(cellX, cellY, seed + 2)) * cell;
    const double brightness = 0.3 + 0.7 * CellNoise(cellX, cellY, seed + 3);
    return brightness * std::max(0.0, 1.0 - std::hypot(x - px, y - py) / 1.7);
}
