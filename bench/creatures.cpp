// Creatures on the demo map, hosted headless (the world update without rendering): 500
// creatures walking to far points, each frame as the host runs it, and 100 units ordered across
// the map in one frame. The counters give the path searches a second of play and the worst
// and 99th-percentile frames. Run from the build folder (the game's data in "game"; QV_GAME_DIR
// names another).

#include "ai/SlaveCreatureAI.h"
#include "foundation/Random.h"
#include "server/ServerFront.h"
#include "terrain/TerrainEngine.h"
#include "tests/ai/DemoWorld.h"
#include "units/Creature.h"
#include "world/ObjectDatabase.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kFighters[] = {"ABA", "BAA", "CAA", "Raider", "AAA"};
constexpr float kLow = 1300.0f, kHigh = 4800.0f; // inside the map's walkable square

// A point on open ground: clear of the plateau and the lake by a margin.
Vector3 OpenPoint() {
    for (;;) {
        const Vector3 p(Random::Range(kLow, kHigh), Random::Range(kLow, kHigh), 0.0f);
        if (std::hypot(p.x - 2300.0f, p.y - 3900.0f) > 520.0f &&
            std::hypot(p.x - 3400.0f, p.y - 2500.0f) > 560.0f)
            return p;
    }
}

// A goal at least 1500 units from where the unit stands.
Vector3 FarPoint(const Vector3& from) {
    for (;;) {
        const Vector3 p = OpenPoint();
        if (DemoWorld::FlatDistance(p, from) > 1500.0f)
            return p;
    }
}

std::unique_ptr<DemoWorld> MakeWorld(int count) {
    const char* folder = std::getenv("QV_GAME_DIR");
    auto world = std::make_unique<DemoWorld>(folder ? folder : "game");
    if (!world->Load())
        return nullptr;
    Random::Seed(26);
    for (int i = 0; i < count; ++i)
        world->Spawn(kFighters[i % 5], 1, OpenPoint());
    world->Run(1.0f); // every controller has thought once
    return world;
}

// Army 1's creatures by id: units pushed into the lake drown and leave the world.
std::vector<int32_t> ArmyOne(DemoWorld& world) {
    std::vector<int32_t> ids;
    for (Creature* creature : world.Creatures())
        if (creature->s.mPlayerId == 1)
            ids.push_back(creature->s.mId);
    return ids;
}

// Sends the creatures that are still there (the idle ones only, when asked) to far points.
void OrderAway(DemoWorld& world, const std::vector<int32_t>& ids, bool idleOnly) {
    for (int32_t id : ids) {
        Creature* creature = world.Find(id);
        if (!creature || (idleOnly && (!creature->mAI || creature->mAI->HasTasks())))
            continue;
        DemoWorld::OrderMove(1, {uint32_t(id)}, FarPoint(creature->s.mPosition));
    }
}

using Clock = std::chrono::steady_clock;

// The frame times' worst and 99th percentile, in milliseconds: a busy machine's stray spike
// shows in the first, the game's own in both.
void ReportFrames(benchmark::State& state, std::vector<double> frames, const char* name) {
    if (frames.empty())
        return;
    std::sort(frames.begin(), frames.end());
    state.counters[std::string("worst_") + name + "_ms"] = frames.back();
    state.counters[std::string("p99_") + name + "_ms"] = frames[frames.size() * 99 / 100];
}

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// 500 creatures walking; those that arrive are sent on again between timed frames.
void BM_FiveHundredWalking(benchmark::State& state) {
    auto world = MakeWorld(500);
    if (!world) {
        state.SkipWithError("no demo scenario in the game folder");
        return;
    }
    const std::vector<int32_t> ids = ArmyOne(*world);
    OrderAway(*world, ids, false);
    world->Run(0.5f);
    const int64_t searchesBefore = world->GetPathSearches();
    std::vector<double> frames;
    for (auto _ : state) {
        const auto start = Clock::now();
        world->Frame();
        frames.push_back(Milliseconds(Clock::now() - start));
        if (frames.size() % 30 == 0) {
            state.PauseTiming();
            OrderAway(*world, ids, true);
            state.ResumeTiming();
        }
    }
    const double gameSeconds = double(frames.size()) * DemoWorld::kFrameSeconds;
    ReportFrames(state, std::move(frames), "frame");
    state.counters["path_searches_per_game_s"] =
        double(world->GetPathSearches() - searchesBefore) / gameSeconds;
    state.counters["creatures_left"] = double(world->Creatures().size());
}
BENCHMARK(BM_FiveHundredWalking)->Unit(benchmark::kMillisecond);

// 100 units ordered across the map at once: the frame that takes the order plans every route.
void BM_HundredOrderedInOneFrame(benchmark::State& state) {
    auto world = MakeWorld(100);
    if (!world) {
        state.SkipWithError("no demo scenario in the game folder");
        return;
    }
    const std::vector<int32_t> ids = ArmyOne(*world);
    int64_t searches = 0;
    std::vector<double> frames;
    double planning = 0.0;
    for (auto _ : state) {
        const int64_t before = world->GetPathSearches();
        const auto start = Clock::now();
        OrderAway(*world, ids, false);
        world->Frame();
        const double ms = Milliseconds(Clock::now() - start);
        frames.push_back(ms);
        planning += ms;
        searches += world->GetPathSearches() - before;
        state.PauseTiming();
        world->Run(0.3f); // the walk under way before the next order
        state.ResumeTiming();
    }
    ReportFrames(state, std::move(frames), "order_frame");
    state.counters["path_searches_per_s"] = double(searches) / (planning / 1000.0);
}
BENCHMARK(BM_HundredOrderedInOneFrame)->Unit(benchmark::kMillisecond);

} // namespace
