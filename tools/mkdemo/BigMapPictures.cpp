// The big map's pictures: "fow.bmp", the 15 edge tiles laid over unexplored cells next to
// explored ones (black is transparent), "mapicons.bmp", the 10 x 10 symbols by map kind and
// owner (128,128,128 is transparent), and the window's fringe "bigmapfringe1.bmp" for both
// screen sizes.

#include "tools/mkdemo/Generators.h"
#include "tools/mkdemo/TerrainPictures.h"
#include "ui/BigMapViewport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mkdemo {
namespace {

constexpr int kFogTile = 64;
constexpr Rgb kFog{30, 30, 30};
constexpr Rgb kClear{0, 0, 0};
constexpr Rgb kIconKey{128, 128, 128};
constexpr int kIconColumns = 9, kIconKinds = 8;

// A repeatable hash noise in 0..1.
float Hash(int x, int y, int seed) {
    std::uint32_t h = std::uint32_t(x) * 2654435761u ^ std::uint32_t(y) * 2246822519u ^
                      std::uint32_t(seed) * 3266489917u;
    h = (h ^ (h >> 15)) * 668265263u;
    return float((h ^ (h >> 13)) & 0xFFFF) / 65535.0f;
}

// Fog thins out toward each explored side in a ragged fringe: near the side most pixels let
// the map through, a third of the way in none does.
std::vector<Rgb> FogTiles() {
    const int width = kFogTile * bigmapfog::kTileCount;
    std::vector<Rgb> pixels(size_t(width) * kFogTile, kFog);
    for (int tile = 0; tile < bigmapfog::kTileCount; ++tile) {
        const int mask = bigmapfog::MaskOfTile(tile);
        for (int v = 0; v < kFogTile; ++v) {
            for (int u = 0; u < kFogTile; ++u) {
                const float fu = (float(u) + 0.5f) / kFogTile, fv = (float(v) + 0.5f) / kFogTile;
                float nearest = 1.0f;
                if (mask & 1)
                    nearest = std::min(nearest, fv);
                if (mask & 2)
                    nearest = std::min(nearest, 1.0f - fu);
                if (mask & 4)
                    nearest = std::min(nearest, 1.0f - fv);
                if (mask & 8)
                    nearest = std::min(nearest, fu);
                const float density = std::clamp(nearest / 0.35f, 0.0f, 1.0f);
                const float grain = 0.7f * Hash(u, v, tile) + 0.3f * Hash(u / 4, v / 4, tile + 40);
                Rgb& pixel = pixels[size_t(v) * size_t(width) + size_t(tile * kFogTile + u)];
                if (density <= grain)
                    pixel = kClear;
                else
                    pixel.r = pixel.g = pixel.b = 26 + int(8.0f * Hash(u, v, 77));
            }
        }
    }
    return pixels;
}

// Owner columns 0..5, the flash column, owners 6 and 7.
constexpr Rgb kColumnColours[kIconColumns] = {{57, 57, 57},  {255, 210, 0},  {48, 48, 235},
                                              {140, 70, 70}, {72, 139, 22},  {151, 151, 151},
                                              {255, 0, 0},   {200, 90, 200}, {240, 140, 40}};
constexpr Rgb kFountainColours[3] = {{150, 255, 0}, {0, 192, 255}, {196, 0, 0}};
constexpr int kFlashColumn = 6;

// Whether a point of a 10 x 10 cell lies inside the symbol of a map kind.
bool Inside(int kind, int x, int y) {
    if (x < 0 || y < 0 || x >= 10 || y >= 10)
        return false;
    const float dx = float(x) - 4.5f, dy = float(y) - 4.5f;
    switch (kind) {
    case 1: // a structure: a square
        return std::max(std::fabs(dx), std::fabs(dy)) <= 4.0f;
    case 2: // a creature: a round dot
        return std::hypot(dx, dy) <= 3.6f;
    case 3: // a special object: a diamond
        return std::fabs(dx) + std::fabs(dy) <= 4.6f;
    case 4: // a triangle, point up
        return y >= 1 && y <= 8 && std::fabs(dx) <= 0.5f * float(y);
    case 5: // a fountain: a rounded drop
        return std::hypot(dx, dy * 0.9f + 0.4f) <= 4.4f;
    default: // a cross
        return std::min(std::fabs(dx), std::fabs(dy)) <= 1.5f;
    }
}

// 2 inside, 1 on the outline (inside with a neighbour outside), 0 outside.
int Shape(int kind, int x, int y) {
    if (!Inside(kind, x, y))
        return 0;
    const bool edge = !Inside(kind, x - 1, y) || !Inside(kind, x + 1, y) ||
                      !Inside(kind, x, y - 1) || !Inside(kind, x, y + 1);
    return edge ? 1 : 2;
}

Rgb SymbolColour(int kind, int column) {
    if (column == kFlashColumn)
        return kColumnColours[kFlashColumn];
    if (kind == 3)
        return {255, 255, 255};
    if (kind == 5 && column < 3)
        return kFountainColours[column];
    return kColumnColours[column];
}

std::vector<Rgb> MapIcons(int& width, int& height) {
    const int side = BigMapViewport::kSymbolSize;
    width = kIconColumns * side;
    height = 20 * kIconKinds - 20 + side;
    std::vector<Rgb> pixels(size_t(width) * size_t(height), kIconKey);
    for (int kind = 1; kind <= kIconKinds; ++kind) {
        for (int column = 0; column < kIconColumns; ++column) {
            const Rgb colour = SymbolColour(kind, column);
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    const int part = Shape(kind, x, y);
                    if (part == 0)
                        continue;
                    const size_t at =
                        size_t(20 * kind - 20 + y) * size_t(width) + size_t(column * side + x);
                    pixels[at] = part == 1 ? Rgb{16, 16, 16} : colour;
                }
            }
        }
    }
    return pixels;
}

// A dark bevelled plate the size of the information window.
std::vector<Rgb> Fringe(int side) {
    std::vector<Rgb> pixels(size_t(side) * size_t(side));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int edge = std::min(std::min(x, y), std::min(side - 1 - x, side - 1 - y));
            const float glow = edge < 3 ? 1.0f - float(edge) / 3.0f : 0.0f;
            const float grain = Hash(x, y, 5) * 10.0f;
            pixels[size_t(y) * size_t(side) + size_t(x)] = {int(24 + 90 * glow + grain),
                                                            int(18 + 60 * glow + grain),
                                                            int(40 + 120 * glow + grain)};
        }
    }
    return pixels;
}

bool GenerateBigMapPictures() {
    int iconWidth = 0, iconHeight = 0;
    const std::vector<Rgb> icons = MapIcons(iconWidth, iconHeight);
    return SaveBmp("bitmaps/fow.bmp", kFogTile * bigmapfog::kTileCount, kFogTile, FogTiles()) &&
           SaveBmp("bitmaps/mapicons.bmp", iconWidth, iconHeight, icons) &&
           SaveBmp("bitmaps/640x480/bigmapfringe1.bmp", 332, 332, Fringe(332)) &&
           SaveBmp("bitmaps/320x240/bigmapfringe1.bmp", 166, 166, Fringe(166));
}

const bool kRegistered = RegisterGenerator("bigmap", GenerateBigMapPictures);

} // namespace
} // namespace mkdemo
