// Fifty units terrified by one creature on the demo map, hosted headless: each flees its
// terrifier, planning its flight anew at most every half second. The counters give the path
// searches per unit and game second and the worst and 99th-percentile frames. Run from the
// build folder (the game's data in "game"; QV_GAME_DIR names another).

#include "ai/OrderRecord.h"
#include "ai/RuneEffectTasks.h"
#include "ai/UnitAI.h"
#include "foundation/Random.h"
#include "tests/ai/DemoWorld.h"
#include "units/Creature.h"
#include "world/WorldSound.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFleeing = 50;
const Vector3 kCentre(2000.0f, 2000.0f, 0.0f); // open ground in the demo's walkable square

using Clock = std::chrono::steady_clock;

// The tasks' timers run on game time, a frame's worth each frame.
uint32_t gGameMs = 1;
uint32_t GameMilliseconds() {
    return gGameMs;
}

// Puts the units that have calmed down back round the terrifier and sets them fleeing it.
void Terrify(DemoWorld& world, Creature& terrifier, const std::vector<int32_t>& ids) {
    for (int32_t id : ids) {
        Creature* unit = world.Find(id);
        if (!unit || unit->IsTerrified())
            continue;
        unit->SetPosition(kCentre + Vector3(Random::Range(-150.0f, 150.0f),
                                            Random::Range(-150.0f, 150.0f), 0.0f));
        if (UnitAI* ai = UnitAI::ControllerOf(*unit)) {
            ai->DropEverything();
            ai->SetEnabled(true);
        }
        unit->SetTerrified(true, terrifier.s.mId);
    }
}

void BM_FiftyTerrifiedFleeing(benchmark::State& state) {
    const char* folder = std::getenv("QV_GAME_DIR");
    DemoWorld world(folder ? folder : "game");
    if (!world.Load()) {
        state.SkipWithError("no demo scenario in the game folder");
        return;
    }
    world.SetPeace(true); // flight only, no fights
    SetMillisecondClock(GameMilliseconds);
    Random::Seed(36);
    Creature* terrifier = world.Spawn("ABA", 2, kCentre);
    std::vector<int32_t> ids;
    for (int i = 0; i < kFleeing; ++i)
        ids.push_back(world.Spawn("ABA", 1, kCentre)->s.mId);
    world.Run(0.5f);
    Terrify(world, *terrifier, ids);
    const int64_t searchesBefore = world.GetPathSearches();
    const uint64_t plansBefore = Terrified::GetPlanCount();
    std::vector<double> frames;
    for (auto _ : state) {
        const auto start = Clock::now();
        gGameMs += uint32_t(DemoWorld::kFrameSeconds * 1000.0f);
        world.Frame();
        frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // A flight ends out of the terrifier's sight: the unit comes back and flees again.
        if (frames.size() % 15 == 0) {
            state.PauseTiming();
            Terrify(world, *terrifier, ids);
            state.ResumeTiming();
        }
    }
    SetMillisecondClock(nullptr);
    const double gameSeconds = double(frames.size()) * DemoWorld::kFrameSeconds;
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) {
        state.counters["worst_frame_ms"] = frames.back();
        state.counters["p99_frame_ms"] = frames[frames.size() * 99 / 100];
    }
    state.counters["searches_per_unit_per_game_s"] =
        double(world.GetPathSearches() - searchesBefore) / gameSeconds / kFleeing;
    state.counters["flight_plans_per_unit_per_game_s"] =
        double(Terrified::GetPlanCount() - plansBefore) / gameSeconds / kFleeing;
}
BENCHMARK(BM_FiftyTerrifiedFleeing)->Unit(benchmark::kMillisecond)->Iterations(900);

} // namespace
