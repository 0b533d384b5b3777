// The terrain frame over the demo map at 640 x 480 and the default detail (level selection,
// occlusion, shading and drawing through the software rasteriser), a walk across quadrant
// corners (the median and the worst frame, the quadrant meshes built included), ground heights
// for 200 objects, and line-of-sight queries. Run from the build folder: it reads game/.

#include "bench/ThreadTime.h"
#include "common/renderer/Renderer.h"
#include "platform/graphics/Device3D.h"
#include "platform/graphics/GraphicsEnvironment.h"
#include "terrain/TerrainSettings.h"
#include "tools/terrain_viewer/DemoTerrainScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

namespace {

uint8_t NoCameras(int32_t, int32_t) {
    return 1;
}
uint8_t NothingToDestroy() {
    return 1;
}

// The renderer on the rasteriser and the demo terrain, made once, in the game folder.
TerrainEngine& Scene() {
    static std::unique_ptr<TerrainEngine> engine = [] {
        std::filesystem::current_path("game");
        platform::ResetGraphicsEnvironment();
        platform::Graphics().rasterize = true;
        gRenderer.Initialize(0, nullptr, NoCameras, NothingToDestroy);
        gRenderer.Window(640, 480);
        gRenderer.SetNearPlane(4.0f);
        gRenderer.SetFarPlane(2000.0f);
        gRenderer.SetFieldOfView(1.0471976f);
        gRenderer.SetAspectRatio(640.0f / 480.0f);
        demo_scene::FindBitmapsInTheGameFolder();
        auto made = std::make_unique<TerrainEngine>();
        demo_scene::LoadDemoTerrain(*made);
        gTerrainSettings.terrainLod = 3;
        made->Update(0.0f);
        gRenderer.BeginScene();
        return made;
    }();
    return *engine;
}

void Look(TerrainEngine& engine, const Vector3& eye, const Vector3& target) {
    gRenderer.SetViewFromDirection(eye, target - eye, UnitZ);
    engine.SetViewpointMatrix(eye, gRenderer.mViewMatrix);
}

// A moving view, so that selection and occlusion run every frame.
void BM_TerrainFrame(benchmark::State& state) {
    TerrainEngine& engine = Scene();
    std::uint32_t triangles = 0;
    int frame = 0;
    for (auto _ : state) {
        const float s = float(frame++ % 64);
        Look(engine, Vector3(2700 + s, 2000 + s, 260), Vector3(3400 + s, 2500, 40));
        gRenderer.ClearViewport();
        triangles = engine.Render();
    }
    state.counters["triangles"] = float(triangles);
}
BENCHMARK(BM_TerrainFrame)->Unit(benchmark::kMillisecond);

// A walk with the view of BM_TerrainFrame, diagonally past its place and back, 8 units a frame
// at its height (or 60 above higher ground): it crosses the corners (2048, 1024) and
// (3072, 2048) each way. One iteration is one frame; the view is put at the walk's start before
// the first (getting there from wherever the view was is a jump that loads the whole block of
// quadrants, not a step of the walk). The counters give the median, 99th-percentile and worst
// frame by the wall clock and the worst by the thread's processor time (a frame during which the
// machine ran something else on the core shows only in the first), the worst of the frames that
// cross into another quadrant, what a frame drew and how many quadrant meshes were built along
// the walk (ahead of the crossings or at them).
void BM_TerrainWalkAcrossQuadrantCorners(benchmark::State& state) {
    TerrainEngine& engine = Scene();
    constexpr int kSteps = 200; // from (1600, 576) to (3192, 2168) and back
    const auto walkTo = [&](int step) {
        const float x = 1600.0f + 8.0f * float(step), y = x - 1024.0f;
        const Vector3 eye(x, y, std::max(260.0f, engine.GetFileHeight(x, y) + 60.0f));
        Look(engine, eye, eye + Vector3(700, 500, -220));
        gRenderer.ClearViewport();
        return engine.Render();
    };
    walkTo(0);
    const std::uint32_t builtBefore = engine.GetQuadrantBuildCount();
    platform::raster::RasterStats& stats = gRenderer.mDevice->Stats();
    const platform::raster::RasterStats statsBefore = stats;
    std::vector<double> frames;
    double worstCrossing = 0.0, worstCpu = 0.0;
    std::uint64_t triangles = 0;
    int frame = 0, column = -1, row = -1;
    for (auto _ : state) {
        const int step =
            frame % (2 * kSteps) < kSteps ? frame % kSteps : kSteps - 1 - frame % kSteps;
        ++frame;
        const double cpuStart = ThreadMilliseconds();
        const auto start = std::chrono::steady_clock::now();
        triangles += walkTo(step);
        frames.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        worstCpu = std::max(worstCpu, ThreadMilliseconds() - cpuStart);
        int c = 0, r = 0;
        engine.GetAtlas()->GetViewQuadrant(c, r);
        if (column >= 0 && (c != column || r != row))
            worstCrossing = std::max(worstCrossing, frames.back());
        column = c;
        row = r;
    }
    std::sort(frames.begin(), frames.end());
    const double n = double(frames.size());
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["p99_ms"] = frames[frames.size() * 99 / 100];
    state.counters["worst_ms"] = frames.back();
    state.counters["worst_cpu_ms"] = worstCpu;
    state.counters["worst_crossing_ms"] = worstCrossing;
    state.counters["triangles"] = double(triangles) / n;
    state.counters["pixels"] = double(stats.pixels - statsBefore.pixels) / n;
    state.counters["quadrants_built"] = engine.GetQuadrantBuildCount() - builtBefore;
    state.counters["frames"] = n;
}
BENCHMARK(BM_TerrainWalkAcrossQuadrantCorners)->Iterations(4 * 200)->Unit(benchmark::kMillisecond);

void BM_GetHeightFor200Objects(benchmark::State& state) {
    TerrainEngine& engine = Scene();
    Look(engine, Vector3(2700, 2000, 260), Vector3(3400, 2500, 40));
    engine.Render();
    std::mt19937 random(3);
    std::uniform_real_distribution<float> spread(1200.0f, 4000.0f);
    std::vector<Vector3> objects;
    for (int i = 0; i < 200; ++i)
        objects.emplace_back(spread(random), spread(random), 0.0f);
    for (auto _ : state)
        for (const Vector3& p : objects)
            benchmark::DoNotOptimize(engine.GetHeight(p.x, p.y));
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_GetHeightFor200Objects)->Unit(benchmark::kMicrosecond);

void BM_LineOfSight(benchmark::State& state) {
    TerrainEngine& engine = Scene();
    std::mt19937 random(5);
    std::uniform_real_distribution<float> spread(500.0f, 5600.0f), along(-600.0f, 600.0f);
    std::vector<std::pair<Vector3, Vector3>> segments;
    for (int i = 0; i < 1024; ++i) {
        const Vector3 a(spread(random), spread(random), 0.0f);
        const Vector3 b(a.x + along(random), a.y + along(random), 0.0f);
        segments.emplace_back(Vector3(a.x, a.y, engine.GetFileHeight(a.x, a.y) + 10.0f),
                              Vector3(b.x, b.y, engine.GetFileHeight(b.x, b.y) + 10.0f));
    }
    size_t i = 0;
    Vector3 hit;
    for (auto _ : state) {
        const auto& s = segments[i++ & 1023];
        benchmark::DoNotOptimize(engine.LineOfSight(s.first, s.second, hit));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LineOfSight);

} // namespace
