// The terrain's per-point and per-vertex hot paths: the file height that objects fall back to
// outside the cached block, the file normal, and the day/night shading of every drawn terrain
// vertex. Inputs are fixed random points over a 6 x 6 map of random heights; items/s is the
// figure to compare.

#include "terrain/DayNightCycle.h"
#include "terrain/NormalTable.h"
#include "terrain/QuadrantFile.h"
#include "terrain/TerrainFileBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr std::size_t kInputs = 4096; // a power of two: indices wrap with a mask

struct Map {
    Map() {
        std::mt19937 random(7);
        TerrainFileBuilder builder;
        builder.header = TerrainFileBuilder::MakeHeader(6, 6);
        builder.records.resize(36);
        for (int q = 0; q < 36; ++q) {
            QuadrantRecord& record = builder.records[size_t(q)];
            record.SetOrigin(float(q % 6) * 1024.0f, float(q / 6) * 1024.0f);
            for (int r = 0; r < 65; ++r)
                for (int c = 0; c < 65; ++c)
                    record.SetHeightByte(c, r, std::uint8_t(random() & 255));
        }
        bytes = builder.Build();
        file.OpenMemory(bytes.data(), bytes.size());
        std::uniform_real_distribution<float> coordinate(-100.0f, 6244.0f);
        for (std::size_t i = 0; i < kInputs; ++i) {
            points.emplace_back(coordinate(random), coordinate(random), 0.0f);
            masks.push_back(std::uint8_t(random()));
            normals.push_back(NormalTable(std::uint16_t(random() % kNormalTableSize)));
        }
    }
    std::vector<std::uint8_t> bytes;
    QuadrantFile file;
    std::vector<Vector3> points;
    std::vector<std::uint8_t> masks;
    std::vector<Vector3> normals;
};

const Map& TheMap() {
    static const Map map;
    return map;
}

void FileHeight(benchmark::State& state) {
    const Map& map = TheMap();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.file.GetHeight(map.points[i & (kInputs - 1)]));
        ++i;
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}
BENCHMARK(FileHeight);

void FileNormal(benchmark::State& state) {
    const Map& map = TheMap();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.file.GetNormal(map.points[i & (kInputs - 1)]));
        ++i;
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}
BENCHMARK(FileNormal);

// Late afternoon, between two shadowed keyframes, so that the light factor reads the masks.
void ShadeVertex(benchmark::State& state) {
    const Map& map = TheMap();
    DayNightCycle cycle;
    DayNightValues values;
    values.dayLength = 1000;
    values.sunsetSeconds = 300;
    for (int p = 0; p < 4; ++p)
        for (int c = 0; c < 3; ++c)
            values.light[p][c] = values.sky[p][c] = 100 + 30 * c;
    values.dayAmbientFraction = 0.3f;
    values.dayAmbientScale = 1.0f;
    cycle.SetShadowsOn(state.range(0) != 0);
    cycle.Setup(values);
    cycle.SetTime(0.09f);
    std::size_t i = 0;
    for (auto _ : state) {
        const std::size_t k = i & (kInputs - 1);
        benchmark::DoNotOptimize(cycle.ShadeVertex(map.masks[k], map.normals[k]));
        ++i;
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}
BENCHMARK(ShadeVertex)->Arg(1)->Arg(0)->ArgName("shadows");

} // namespace
