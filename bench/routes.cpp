// Route queries as the walks ask them, on the demo map hosted headless with 40 buildings
// standing: the demo's own and sites of the demo's building kinds on free ground until there
// are 40. Each query is the ground's FindPath between two seeded random free points, so that
// it goes round the footprints laid over the obstacle polygons; per-query times are gathered
// and their median, 99th percentile and worst are reported as counters (microseconds). A
// second benchmark times laying the footprints anew after a building comes or goes. Run from
// the build folder, which holds the game folder.

#include "ai/SlaveCreatureAI.h"
#include "foundation/Random.h"
#include "server/ServerFront.h"
#include "tests/ai/EconomyWorld.h"
#include "units/Building.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/TerrainGround.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kBuildings = 40;
constexpr int kQueries = 2000;
constexpr const char* kKinds[] = {"GreenStorage", "AnimaPlant", "GCritBld", "GunTower1"};

int CountBuildings(ObjectDatabase& objects) {
    int count = 0;
    for (const GameThing* object : objects.GetAllObjects())
        count += (object->ObjectTypeBits & type_bits::kBuilding) ? 1 : 0;
    return count;
}

bool FarFromBuildings(ObjectDatabase& objects, const Vector3& p, float margin) {
    for (const GameThing* object : objects.GetAllObjects())
        if ((object->ObjectTypeBits & type_bits::kBuilding) &&
            DemoWorld::FlatDistance(object->s.mPosition, p) < object->GetCollisionRadius() + margin)
            return false;
    return true;
}

Vector3 FreePoint(ObjectDatabase& objects, float margin) {
    for (;;) {
        const Vector3 p(Random::Range(1150.0f, 5000.0f), Random::Range(1150.0f, 5000.0f), 0.0f);
        if (GetWorldGround().IsPassable(p, margin) && FarFromBuildings(objects, p, margin))
            return p;
    }
}

struct RouteWorld {
    RouteWorld() {
        world = std::make_unique<EconomyWorld>();
        if (!world->Load())
            return;
        world->GetGround().SetRoundBuildings(true);
        Random::Seed(4646);
        ObjectDatabase& objects = world->GetObjects();
        // The sites stand nearer the bases and the road between them than elsewhere.
        for (int i = 0; CountBuildings(objects) < kBuildings; ++i) {
            const GameThing* kind = objects.FindTemplate(String(kKinds[i % 4]));
            const Vector3 at = FreePoint(objects, 120.0f);
            SpawnObjectForArmy(1 + i % 2, kind, &at, false);
        }
        world->Run(0.1f);
        for (int i = 0; i < kQueries; ++i) {
            const Vector3 from = FreePoint(objects, 30.0f);
            queries.emplace_back(from, FreePoint(objects, 30.0f));
        }
        ok = true;
    }
    std::unique_ptr<EconomyWorld> world;
    std::vector<std::pair<Vector3, Vector3>> queries;
    bool ok = false;
};

RouteWorld& TheWorld() {
    static RouteWorld world;
    return world;
}

void RouteQueriesAmongFortyBuildings(benchmark::State& state) {
    RouteWorld& routes = TheWorld();
    if (!routes.ok) {
        state.SkipWithError("the demo did not load: run from the build folder");
        return;
    }
    const WorldGround& ground = GetWorldGround();
    std::vector<Vector3> path;
    ground.FindPath(routes.queries[0].first, routes.queries[0].second, path, true); // lay them
    std::vector<double> micros;
    int64_t found = 0, waypoints = 0;
    for (auto _ : state) {
        for (const auto& [from, to] : routes.queries) {
            const auto start = std::chrono::steady_clock::now();
            found += ground.FindPath(from, to, path, true) ? 1 : 0;
            const auto end = std::chrono::steady_clock::now();
            micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
            waypoints += int64_t(path.size());
        }
    }
    std::sort(micros.begin(), micros.end());
    const auto footprints = static_cast<const TerrainGround&>(ground).GetFootprints().size();
    state.counters["buildings"] = double(footprints);
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["worst_us"] = micros.back();
    state.counters["found_share"] = double(found) / double(micros.size());
    state.counters["waypoints_per_route"] = double(waypoints) / double(micros.size());
    state.SetItemsProcessed(int64_t(micros.size()));
}
BENCHMARK(RouteQueriesAmongFortyBuildings)->Iterations(5)->Unit(benchmark::kMillisecond);

// The route world's footprints as the narrowest walkers' routes lay them, and its terrain
// file; null (the benchmark skipped) when the demo did not load.
const QuadrantFile* FootprintsToLay(benchmark::State& state, std::vector<Footprint>& all) {
    RouteWorld& routes = TheWorld();
    if (!routes.ok) {
        state.SkipWithError("the demo did not load: run from the build folder");
        return nullptr;
    }
    all = static_cast<const TerrainGround&>(GetWorldGround()).GetFootprints();
    return routes.world->GetTerrain().GetAtlas()->GetFile();
}

// A building razed and put back: every time the footprints change, the next route lays them
// over the polygons again (merging, the graph of each region that holds one, over the one it
// had: here one building is back and another gone since the last laying).
void FootprintsLaidAnewAfterABuildingGoes(benchmark::State& state) {
    std::vector<Footprint> all;
    const QuadrantFile* laidOn = FootprintsToLay(state, all);
    if (!laidOn)
        return;
    const QuadrantFile& file = *laidOn;
    const RouteWorld& routes = TheWorld();
    FootprintRoutes overlay;
    Polyline2 path;
    const Vector2 from(routes.queries[0].first.x, routes.queries[0].first.y);
    const Vector2 to(routes.queries[0].second.x, routes.queries[0].second.y);
    size_t gone = 0;
    for (auto _ : state) {
        std::vector<Footprint> some = all;
        some.erase(some.begin() + std::ptrdiff_t(gone++ % all.size()));
        overlay.SetFootprints(std::move(some));
        benchmark::DoNotOptimize(overlay.FindPath(file, from, to, path, true));
    }
    state.counters["buildings"] = double(all.size() - 1);
}
BENCHMARK(FootprintsLaidAnewAfterABuildingGoes)->Unit(benchmark::kMicrosecond);

// One building falls, the table laid round every footprint standing: the next route lays the
// footprints again over that table. Each building falls in turn. Reports the footprints and
// corners laid, and per fall the corners new to the table and the pairs of corners whose links
// were kept or tested again (a first laying tests every pair that may link).
void OneBuildingFalls(benchmark::State& state) {
    std::vector<Footprint> all;
    const QuadrantFile* laidOn = FootprintsToLay(state, all);
    if (!laidOn)
        return;
    const QuadrantFile& file = *laidOn;
    std::vector<size_t> buildings;
    for (size_t i = 0; i < all.size(); ++i)
        if (!all[i].apart)
            buildings.push_back(i);
    FootprintRoutes overlay;
    overlay.SetFootprints(all);
    overlay.GetOverlay(file, true);
    const FootprintRegionGraph::Counts first = overlay.GetLayingCounts(true);
    int64_t falls = 0, fresh = 0, kept = 0, tested = 0;
    for (auto _ : state) {
        state.PauseTiming();
        overlay.SetFootprints(all);
        overlay.GetOverlay(file, true);
        std::vector<Footprint> standing = all;
        standing.erase(standing.begin() +
                       std::ptrdiff_t(buildings[size_t(falls) % buildings.size()]));
        state.ResumeTiming();
        overlay.SetFootprints(std::move(standing));
        benchmark::DoNotOptimize(&overlay.GetOverlay(file, true));
        const FootprintRegionGraph::Counts counts = overlay.GetLayingCounts(true);
        ++falls;
        fresh += counts.freshCorners;
        kept += counts.linksKept;
        tested += counts.linksTested;
    }
    state.counters["footprints"] = double(all.size());
    state.counters["buildings"] = double(buildings.size());
    state.counters["corners"] = double(first.corners);
    state.counters["pairs_tested_laying_first"] = double(first.linksTested);
    state.counters["corners_new_per_fall"] = double(fresh) / double(falls);
    state.counters["links_kept_per_fall"] = double(kept) / double(falls);
    state.counters["links_tested_per_fall"] = double(tested) / double(falls);
}
BENCHMARK(OneBuildingFalls)->Unit(benchmark::kMicrosecond);

// The same footprints laid by a table that has none before it: what a fall cost before the
// table was laid over what it had.
void FootprintsLaidAfresh(benchmark::State& state) {
    std::vector<Footprint> all;
    const QuadrantFile* file = FootprintsToLay(state, all);
    if (!file)
        return;
    for (auto _ : state) {
        FootprintRoutes overlay;
        overlay.SetFootprints(all);
        benchmark::DoNotOptimize(&overlay.GetOverlay(*file, true));
    }
    state.counters["footprints"] = double(all.size());
}
BENCHMARK(FootprintsLaidAfresh)->Unit(benchmark::kMicrosecond);

} // namespace
