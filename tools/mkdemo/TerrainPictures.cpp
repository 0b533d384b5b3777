/*
 * Paints the terrain's bitmaps from arithmetic and hash noise alone, so the same layout gives the
 * same pictures on each run. Pixels are collected as rows of Rgb and pass through SaveBmp, which
 * makes the folder; the text lists beside them rely on that and are written afterwards.
 * BuildTextureMap chooses grass or rock per cell, and WriteTopDownPicture reads that choice back,
 * so both must be given the same layout and grid. Picture and map rows start at the highest y,
 * while grid rows start at the lowest.
 */
#include "tools/mkdemo/TerrainPictures.h"

#include "common/renderer/Bmp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace mkdemo {
namespace {

constexpr int kTextureSide = 64;
// Indexed by set number, so only sets 0 and 1 exist.
const char* const kSetNames[2] = {"tgrass", "trock"};

// Corners (0 low x low y, 1 high x low y, 2 high x high y, 3 low x high y) that carry the
// overlay in each transition case 1..8.
constexpr bool kTransitionCorners[8][4] = {{false, true, true, true},  {true, false, true, true},
                                           {true, true, false, true},  {true, true, true, false},
                                           {true, true, false, false}, {true, false, false, true},
                                           {false, false, true, true}, {false, true, true, false}};

// A cheap repeatable hash noise in 0..1.
float Noise(int x, int y, int seed) {
    // Unsigned arithmetic wraps by definition, so the large products are well defined and the
    // result is the same everywhere.
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u +
                      std::uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // The low 16 bits divided by 65535 make both 0 and 1 reachable; Noise(0, 0, 0) is exactly 0.
    return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

Rgb SetColour(int set, int x, int y, int seed) {
    // Half the noise changes at each pixel and half in 4 x 4 blocks, which gives fine grain over
    // broader patches. With n = 0.5, set 0 comes out as (60, 135, 45).
    const float n = Noise(x, y, seed) * 0.5f + Noise(x / 4, y / 4, seed + 7) * 0.5f;
    if (set == 0)
        return {int(40 + 40 * n), int(100 + 70 * n), int(30 + 30 * n)};
    return {int(100 + 60 * n), int(90 + 55 * n), int(80 + 45 * n)};
}

} // namespace

// The vector must hold width x height pixels: the bitmap receives a bare pointer and cannot check
// the size.
bool SaveBmp(const std::string& path, int width, int height, const std::vector<Rgb>& topDown) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::vector<std::uint8_t> bgr;
    bgr.reserve(topDown.size() * 3);
    for (const Rgb& c : topDown) {
        // A 24-bit BMP stores blue first. Without the clamp a value of 300 would wrap to 44
        // instead of becoming 255.
        bgr.push_back(std::uint8_t(std::clamp(c.b, 0, 255)));
        bgr.push_back(std::uint8_t(std::clamp(c.g, 0, 255)));
        bgr.push_back(std::uint8_t(std::clamp(c.r, 0, 255)));
    }
    BMP bmp;
    bmp.SetImage24(width, height, bgr.data());
    std::ofstream file(path, std::ios::binary);
    // Write returns 0 on success, and is not called when the file failed to open.
    return file && bmp.Write(file) == 0;
}

namespace {

// Variant or transition texture: the set's ground where the overlay reaches, grass elsewhere.
std::vector<Rgb> TexturePixels(int set, int variant, const bool* corners) {
    std::vector<Rgb> pixels;
    const float cornerX[4] = {0, 1, 1, 0}, cornerY[4] = {0, 0, 1, 1};
    for (int y = 0; y < kTextureSide; ++y) {
        for (int x = 0; x < kTextureSide; ++x) {
            // Without corners the texture is a plain variant, covered entirely by the set's own
            // ground.
            bool overlay = corners == nullptr;
            if (corners) {
                // The starting value is larger than any distance within the unit square, so the
                // first corner of each kind replaces it.
                float nearestSet = 9.0f, nearestClear = 9.0f;
                const float u = (float(x) + 0.5f) / kTextureSide,
                            v = (float(y) + 0.5f) / kTextureSide;
                for (int c = 0; c < 4; ++c) {
                    const float d = std::hypot(u - cornerX[c], v - cornerY[c]) +
                                    0.08f * Noise(x, y, set * 31 + variant);
                    (corners[c] ? nearestSet : nearestClear) =
                        std::min(corners[c] ? nearestSet : nearestClear, d);
                }
                // The nearest corner decides. Case 5 marks corners 0 and 1, both at v = 0, so
                // pixel rows 0 to 31 get the overlay and rows 32 to 63 the grass.
                overlay = nearestSet < nearestClear;
            }
            // The twelve variants stay below 16, so no two textures of the sets share a seed. For
            // set 0 both choices are grass, and its transitions differ only in their noise.
            pixels.push_back(SetColour(overlay ? set : 0, x, y, set * 16 + variant));
        }
    }
    return pixels;
}

} // namespace

// The order is relied on by WriteTerrainTextures: entries 0 to 3 are the plain variants, and entry
// 4 is transition 1, which uses the first row of kTransitionCorners.
std::vector<std::string> TerrainTextureNames(int set) {
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i)
        names.push_back(std::string(kSetNames[set]) + std::to_string(i) + ".bmp");
    for (int t = 1; t <= 8; ++t)
        names.push_back(std::string(kSetNames[set]) + "_t" + std::to_string(t) + ".bmp");
    return names;
}

// The folder the game searches for its bitmaps (".\\bitmaps\\"), spelt as the other
// generators spell it: on a case-sensitive file system a "Bitmaps" beside it would be a second
// folder the game never looks in.
constexpr const char* kBitmapFolder = "bitmaps/";

bool WriteTerrainTextures() {
    std::string list = "// terrain.cxp - the terrain texture sets of the demo map.\n";
    bool ok = true;
    for (int set = 0; set < 2; ++set) {
        const std::vector<std::string> names = TerrainTextureNames(set);
        for (int i = 0; i < 12; ++i) {
            const bool* corners = i < 4 ? nullptr : kTransitionCorners[i - 4];
            // After a failed save no further picture is attempted, but the loop goes on so that
            // the list still names all the textures.
            ok = ok && SaveBmp(kBitmapFolder + names[size_t(i)], kTextureSide, kTextureSide,
                               TexturePixels(set, i, corners));
            list += "material " + names[size_t(i)] + "\nend\n";
        }
    }
    // Comes after the loop because SaveBmp creates the folder. The temporary stream is closed at
    // the end of the statement.
    std::ofstream(std::string(kBitmapFolder) + "terrain.cxp") << list;
    return ok;
}

bool WriteSkyAndWater() {
    std::vector<Rgb> clouds, water;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const float n = 0.6f * Noise(x / 8, y / 8, 3) + 0.4f * Noise(x / 2, y / 2, 4);
            // White runs from 150 to 255, and blue is 20 higher up to the limit: the darkest cloud
            // is (150, 150, 170), the brightest pure white.
            const int white = int(150 + 105 * n);
            clouds.push_back({white, white, std::min(255, white + 20)});
        }
    }
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const float n = Noise(x / 2, y / 2, 9);
            water.push_back({int(20 + 30 * n), int(60 + 50 * n), int(140 + 70 * n)});
        }
    }
    const std::string folder = kBitmapFolder;
    const bool ok = SaveBmp(folder + "clouds.bmp", 128, 128, clouds) &&
                    SaveBmp(folder + "water.bmp", 64, 64, water);
    std::ofstream(folder + "water.cxp")
        << "// water.cxp - the demo water.\nmaterial water.bmp\nend\n";
    return ok;
}

std::vector<std::uint8_t> BuildTextureMap(const DemoLayout& layout, const HeightGrid& grid) {
    const int side = layout.quadrants * 32;
    std::vector<std::uint8_t> map(size_t(side) * size_t(side));
    for (int ty = 0; ty < side; ++ty) {
        for (int tx = 0; tx < side; ++tx) {
            const float x = float(tx) * 32.0f, y = float(ty) * 32.0f;
            // Map entries are 32 units apart and grid vertices 16, hence the doubling: entry 10
            // lies at x = 320, which is vertex 20.
            const Vector3 n = grid.Normal(tx * 2, ty * 2);
            const bool onPlateau =
                std::hypot(x - layout.plateauX, y - layout.plateauY) < layout.plateauRadius + 40.0f;
            // Besides the plateau and a 40-unit rim around it, ground steeper than about 32
            // degrees is rock, since a unit normal's z is the cosine of the slope.
            const bool rock = onPlateau || n.z < 0.85f;
            // Row ty = 0, the lowest y, goes into the last row of the map. The byte is the set
            // number plus one: 1 for grass, 2 for rock.
            map[size_t(side - 1 - ty) * size_t(side) + size_t(tx)] = rock ? 2 : 1;
        }
    }
    return map;
}

namespace {

// Each pixel of the smaller square the mean of the block of the larger one it covers.
std::vector<Rgb> Shrunk(const std::vector<Rgb>& pixels, int side, int smallSide) {
    std::vector<Rgb> small;
    small.reserve(size_t(smallSide) * size_t(smallSide));
    for (int row = 0; row < smallSide; ++row)
        for (int column = 0; column < smallSide; ++column) {
            // Each block ends where the next begins, so no pixel is skipped or counted twice when
            // shrinking: 10 rows into 4 gives rows 0-1, 2-4, 5-6 and 7-9.
            const int top = row * side / smallSide, bottom = (row + 1) * side / smallSide;
            const int left = column * side / smallSide, right = (column + 1) * side / smallSide;
            int r = 0, g = 0, b = 0, count = 0;
            // Takes at least one row, as the next loop takes one column. If the target were larger
            // than the source, a block could be empty and the mean would divide by zero.
            for (int y = top; y < std::max(bottom, top + 1); ++y)
                for (int x = left; x < std::max(right, left + 1); ++x) {
                    const Rgb& c = pixels[size_t(y) * size_t(side) + size_t(x)];
                    r += c.r, g += c.g, b += c.b, ++count;
                }
            small.push_back({r / count, g / count, b / count});
        }
    return small;
}

} // namespace

bool WriteTopDownPicture(const DemoLayout& layout, const HeightGrid& grid,
                         const std::vector<std::uint8_t>& textureMap, const std::string& path,
                         const std::vector<SmallerPicture>& smaller) {
    // One pixel per 8-unit texel over the mapped square, 1024 units in from every edge, north
    // up.
    constexpr float kTexel = 8.0f, kMargin = 1024.0f, kVertexSpacing = 16.0f, kMapCell = 32.0f;
    const float world = layout.WorldSize();
    // A world of 8192 units gives (8192 - 2048) / 8 = 768 pixels a side; one no larger than the
    // two margins still gives a single pixel.
    const int side = std::max(int((world - 2.0f * kMargin) / kTexel), 1);
    const int mapSide = layout.quadrants * 32;
    std::vector<Rgb> pixels;
    pixels.reserve(size_t(side) * size_t(side));
    const Vector3 light = layout.LightDirection(4);
    const float top = grid.MaxHeight();
    for (int row = 0; row < side; ++row) {
        for (int tx = 0; tx < side; ++tx) {
            const float x = kMargin + (float(tx) + 0.5f) * kTexel;
            const float y = world - kMargin - (float(row) + 0.5f) * kTexel;
            // Rounds to the nearest vertex. Pixels are half as wide as the vertex spacing, so
            // neighbours often share one: x = 1036 and x = 1044 both use column 65.
            const int column = int(x / kVertexSpacing + 0.5f),
                      gridRow = int(y / kVertexSpacing + 0.5f);
            const float h = grid.Height(column, gridRow);
            Rgb c;
            if (h < layout.waterLevel) {
                c = {30, 70, 160};
            } else {
                // Ground facing away from the light keeps 0.35 of its colour instead of turning
                // black.
                const float shade =
                    0.35f + 0.65f * std::max(0.0f, light.Dot(grid.Normal(column, gridRow)));
                // Brightness rises from 0.55 at the waterline to 1.2 at the highest point. The
                // division needs some ground above the water level.
                const float lift =
                    0.55f + 0.65f * (h - layout.waterLevel) / (top - layout.waterLevel);
                // Map rows count down from the highest y, so the row is measured from the far
                // edge, matching the flip in BuildTextureMap.
                const int mapRow = std::clamp(int((world - y) / kMapCell), 0, mapSide - 1);
                const int mapColumn = std::clamp(int(x / kMapCell), 0, mapSide - 1);
                const Rgb base =
                    textureMap[size_t(mapRow) * size_t(mapSide) + size_t(mapColumn)] == 2
                        ? Rgb{130, 115, 100}
                        : Rgb{70, 135, 55};
                const float grain = 0.92f + 0.16f * Noise(tx, row, 91);
                // The factors multiply to at most about 1.3, which takes the brightest channel,
                // grass green at 135, to just under 175.
                c = {int(float(base.r) * shade * lift * grain),
                     int(float(base.g) * shade * lift * grain),
                     int(float(base.b) * shade * lift * grain)};
            }
            pixels.push_back(c);
        }
    }
    // The copies are averaged from the finished pixels and saved first; if one fails, the full
    // picture is not written.
    for (const SmallerPicture& copy : smaller)
        if (!SaveBmp(copy.path, copy.side, copy.side, Shrunk(pixels, side, copy.side)))
            return false;
    return SaveBmp(path, side, side, pixels);
}

} // namespace mkdemo
