#pragma once
// The pictures that go with the demo terrain: two terrain texture sets (4 variants and 8
// transitions each) with their texture list, the cloud and water bitmaps, the scenario's
// top-down map picture, and the texture map the scenario carries.

#include "tools/mkdemo/TerrainShape.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mkdemo {

struct Rgb {
    int r, g, b;
};

// A 24-bit BMP of rows from the top, channels clamped to 0..255; makes the folder.
bool SaveBmp(const std::string& path, int width, int height, const std::vector<Rgb>& topDown);

// The 12 material names of terrain texture set s: variants 0..3, then transitions 1..8.
std::vector<std::string> TerrainTextureNames(int set);

bool WriteTerrainTextures(); // "bitmaps\..." and "bitmaps\terrain.cxp"
bool WriteSkyAndWater();     // "bitmaps\clouds.bmp", "bitmaps\water.bmp", "bitmaps\water.cxp"

// One byte per 2 x 2 cells: texture set + 1, rows from the highest y down.
std::vector<std::uint8_t> BuildTextureMap(const DemoLayout& layout, const HeightGrid& grid);
// The picture, and smaller copies of it (a briefing shows one): each a path and its side.
struct SmallerPicture {
    std::string path;
    int side = 0;
};
bool WriteTopDownPicture(const DemoLayout& layout, const HeightGrid& grid,
                         const std::vector<std::uint8_t>& textureMap, const std::string& path,
                         const std::vector<SmallerPicture>& smaller = {});

} // namespace mkdemo
