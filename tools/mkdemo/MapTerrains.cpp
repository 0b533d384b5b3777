// The ground of the campaign's two missions and of the network map: "Terrain\tellmar.ter" (a
// ridge, a river and its ford), "Terrain\marsh.ter" (a marsh of drowned islands ringed by deep
// channels, a causeway across it) and "Terrain\springs.ter" (four starts alike under a quarter
// turn), each with its texture map and its map picture. Deep water drowns whatever does not
// float: that keeps striders off the marsh's islands, where floaters go. The river is also an
// obstacle, so that walkers find the ford instead of drowning.

#include "terrain/QuadrantFile.h"
#include "tools/mkdemo/Generators.h"
#include "tools/mkdemo/TerrainPictures.h"
#include "tools/mkdemo/TerrainRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace mkdemo {
namespace {

using Shape = std::function<float(float, float)>;

constexpr float kCentre = 3072.0f; // of a 6 x 6 map

float Smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float Bump(float x, float y, float cx, float cy, float sigma) {
    const float d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return std::exp(-d2 / (2.0f * sigma * sigma));
}

float SegmentDistance(float x, float y, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// Ground that rolls a little, so that no map is a table.
float Rolling(float x, float y, float amount) {
    return amount *
           (std::sin(x / 530.0f) * std::cos(y / 710.0f) + 0.5f * std::sin((x + 1.7f * y) / 330.0f));
}

// Tellmar: the river runs north to south west of the middle; at y 2500 its bed rises to a ford
// a strider wades; east of it the anima fields, then the ridge with the fort at its foot.
constexpr float kTellmarWater = 60.0f;

float TellmarRiverX(float y) {
    return 2950.0f + 160.0f * std::sin(y / 650.0f);
}

float TellmarHeight(float x, float y) {
    float h = 130.0f + Rolling(x, y, 14.0f);
    h += 270.0f *
         std::exp(
             -std::pow(SegmentDistance(x, y, 4650.0f, 2800.0f, 4500.0f, 5300.0f) / 280.0f, 2.0f) *
             0.5f);
    h += 60.0f * Bump(x, y, 1300.0f, 2900.0f, 380.0f); // a hill over the home fields
    const float ford = 1.0f - Smooth(150.0f, 250.0f, std::fabs(y - 2500.0f));
    const float bed = 8.0f + 46.0f * ford; // 6 deep at the ford, 52 elsewhere
    const float fromRiver = std::fabs(x - TellmarRiverX(y));
    return bed + (h - bed) * Smooth(120.0f, 290.0f, fromRiver);
}

// The marsh: dry land for the hive in the north and for the human camp in the south, between
// them shallow water a strider wades, four islands each ringed by a channel too deep for it,
// and a causeway down the middle.
constexpr float kMarshWater = 80.0f;
constexpr float kIslands[4][2] = {
    {1900.0f, 3250.0f}, {4200.0f, 3200.0f}, {2250.0f, 2250.0f}, {3950.0f, 2150.0f}};

float MarshHeight(float x, float y) {
    float h = 74.0f + Rolling(x, y, 3.0f); // 2 to 10 under the water
    for (const auto& island : kIslands) {
        const float d = std::hypot(x - island[0], y - island[1]);
        const float channel = Smooth(170.0f, 230.0f, d) * (1.0f - Smooth(360.0f, 430.0f, d));
        h = h + (14.0f - h) * channel;                            // the deep ring
        h = h + (96.0f - h) * (1.0f - Smooth(140.0f, 180.0f, d)); // the island
    }
    const float causeway = 1.0f - Smooth(90.0f, 150.0f, std::fabs(x - kCentre));
    h = std::max(h, 92.0f * causeway + h * (1.0f - causeway));
    const float north = Smooth(3900.0f, 4250.0f, y), south = 1.0f - Smooth(1500.0f, 1800.0f, y);
    const float dry = 140.0f + Rolling(x, y, 10.0f);
    return h + (dry - h) * std::max(north, south);
}

// Four springs: a lake in the middle and four arms of hills from it to the map's edge, each
// with a pass halfway, so that every start has its own corner and two neighbours to meet.
constexpr float kSpringsWater = 50.0f;

float SpringsQuarter(float x, float y) { // one arm, the southern one, and its corner's hills
    const float arm = SegmentDistance(x, y, kCentre, 2550.0f, kCentre, 1000.0f);
    const float pass = 1.0f - 0.85f * Bump(x, y, kCentre, 1800.0f, 150.0f);
    const float hills = 170.0f * std::exp(-0.5f * (arm / 170.0f) * (arm / 170.0f)) * pass;
    return hills + 25.0f * Bump(x, y, 1250.0f, 1250.0f, 250.0f) +
           14.0f * std::sin(std::hypot(x - 1700.0f, y - 1700.0f) / 260.0f);
}

float SpringsHeight(float x, float y) {
    float h = 110.0f;
    float rx = x, ry = y;
    for (int turn = 0; turn < 4; ++turn) {
        h += SpringsQuarter(rx, ry);
        const float nx = 2.0f * kCentre - ry, ny = rx; // a quarter turn about the middle
        rx = nx, ry = ny;
    }
    const float lake = std::hypot(x - kCentre, y - kCentre);
    const float shore = Smooth(260.0f, 430.0f, lake);
    return 12.0f + (h - 12.0f) * shore;
}

// Tellmar's river where it is too deep to wade, north and south of the ford: the path search
// sends everything that walks through the ford.
std::vector<Polyline2> TellmarRiverBanks() {
    std::vector<Polyline2> banks;
    for (const auto& [from, to] : {std::pair{2665.0f, 5400.0f}, std::pair{700.0f, 2335.0f}}) {
        std::vector<Vector2> west, east;
        for (float y = from;; y = std::min(y + 200.0f, to)) {
            west.emplace_back(TellmarRiverX(y) - 190.0f, y);
            east.emplace_back(TellmarRiverX(y) + 190.0f, y);
            if (y >= to)
                break;
        }
        // Counter-clockwise, as the path search offsets corners outwards.
        std::vector<Vector2> outline(east.begin(), east.end());
        outline.insert(outline.end(), west.rbegin(), west.rend());
        outline.push_back(outline.front());
        Polyline2 bank;
        bank.SetPoints(outline);
        banks.push_back(bank);
    }
    return banks;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

bool WriteMap(const char* name, float waterLevel, const Shape& shape, const std::string& picture,
              const std::vector<Polyline2>& holes = {},
              const std::vector<SmallerPicture>& smaller = {}) {
    DemoLayout layout;
    layout.waterLevel = waterLevel;
    layout.lakeX = layout.lakeY = layout.plateauX = layout.plateauY = -5000.0f; // not here
    const HeightGrid grid(layout, shape);
    TerrainFileBuilder builder;
    if (!BuildTerrain(layout, grid, holes, builder))
        return false;
    const std::string terrain = std::string("Terrain/") + name + ".ter";
    const std::vector<std::uint8_t> textureMap = BuildTextureMap(layout, grid);
    QuadrantFile check;
    if (!WriteFile(terrain, builder.Build()) || !check.Open(terrain.c_str())) {
        std::fprintf(stderr, "mkdemo: %s was not written or does not read back\n", terrain.c_str());
        return false;
    }
    return WriteFile(std::string("Terrain/") + name + ".tmap", textureMap) &&
           WriteTopDownPicture(layout, grid, textureMap, picture, smaller);
}

bool GenerateMapTerrains() {
    return WriteMap("tellmar", kTellmarWater, TellmarHeight, "Campaign/Mission01.bmp",
                    TellmarRiverBanks()) &&
           WriteMap("marsh", kMarshWater, MarshHeight, "Campaign/Mission02.bmp") &&
           // The network map's briefing shows it while a game on it loads.
           WriteMap("springs", kSpringsWater, SpringsHeight, "Scenarios/Four_Springs.bmp", {},
                    {{"bitmaps/640x480/Four_SpringsMap.bmp", 128},
                     {"bitmaps/320x240/Four_SpringsMap.bmp", 64}});
}

const bool kRegistered = RegisterGenerator("map-terrains", GenerateMapTerrains);

} // namespace
} // namespace mkdemo
