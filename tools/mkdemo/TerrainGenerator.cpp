// The demo terrain: "Terrain\demo.ter" with its texture map, textures, sky and water pictures
// and the scenario's map picture. "terrain-fixtures" adds a small 3 x 3 map and the Huffman-
// coded ".tgz" form of the demo map.

#include "foundation/HuffmanEncoder.h"
#include "terrain/QuadrantFile.h"
#include "tools/mkdemo/Generators.h"
#include "tools/mkdemo/TerrainPictures.h"
#include "tools/mkdemo/TerrainRecords.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace mkdemo {
namespace {

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

// The game's own reader must take what was written.
bool ReadsBack(const std::string& path) {
    QuadrantFile file;
    if (file.Open(path.c_str()))
        return true;
    std::fprintf(stderr, "mkdemo: %s does not read back\n", path.c_str());
    return false;
}

bool GenerateTerrain() {
    const DemoLayout layout;
    const HeightGrid grid(layout);
    TerrainFileBuilder builder;
    if (!BuildDemoTerrain(layout, grid, builder))
        return false;
    const std::vector<std::uint8_t> textureMap = BuildTextureMap(layout, grid);
    return WriteBytes("Terrain/demo.ter", builder.Build()) && ReadsBack("Terrain/demo.ter") &&
           WriteBytes("Terrain/demo.tmap", textureMap) && WriteTerrainTextures() &&
           WriteSkyAndWater() &&
           WriteTopDownPicture(layout, grid, textureMap, "Scenarios/demo.bmp");
}

// A 3 x 3 map of one gentle slope, for quick checks by hand.
bool WriteSmallMap(const std::string& path) {
    DemoLayout layout;
    layout.quadrants = 3;
    layout.lakeX = layout.lakeY = layout.plateauX = layout.plateauY = -5000.0f;
    layout.waterLevel = -1.0f;
    const HeightGrid grid(layout);
    TerrainFileBuilder builder;
    builder.header = TerrainFileBuilder::MakeHeader(3, 3);
    builder.records = BuildQuadrantRecords(layout, grid);
    builder.waterLevel = -1.0f;
    return WriteBytes(path, builder.Build()) && ReadsBack(path);
}

bool GenerateFixtures() {
    std::ifstream demo("Terrain/demo.ter", std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(demo)),
                                          std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        std::fprintf(stderr, "mkdemo: Terrain/demo.ter is missing\n");
        return false;
    }
    return WriteBytes("Terrain/demo.tgz", HuffmanEncode(bytes)) &&
           WriteSmallMap("Terrain/fixture3.ter");
}

const bool kRegistered = RegisterGenerator("terrain", GenerateTerrain) &&
                         RegisterGenerator("terrain-fixtures", GenerateFixtures);

} // namespace
} // namespace mkdemo
