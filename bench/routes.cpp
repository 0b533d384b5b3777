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
    const auto footprints =
        static_cast<const TerrainGround&>(ground).GetFootprints().size();
    state.counters["buildings"] = double(footprints);
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
    state.counters["worst_us"] = micros.back();
    state.counters["found_share"] = double(found) / double(micros.size());
    state.counters["waypoints_per_route"] = double(waypoints) / double(micros.size());
    state.SetItemsProcessed(int64_t(micros.size()));
}
BENCHMARK(RouteQueriesAmongFortyBuildings)->Iterations(5)->Unit(benchmark::kMillisecond);

// A building razed and put back: every time the footprints change, the next route lays them
// over the polygons again (merging, the graph of each region that holds one).
void FootprintsLaidAnewAfterABuildingGoes(benchmark::State& state) {
    RouteWorld& routes = TheWorld();
    if (!routes.ok) {
        state.SkipWithError("the demo did not load: run from the build folder");
        return;
    }
    std::vector<Footprint> all =
        static_cast<const TerrainGround&>(GetWorldGround()).GetFootprints();
    FootprintRoutes overlay;
    const QuadrantFile& file = *routes.world->GetTerrain().GetAtlas()->GetFile();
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

} // namespace
