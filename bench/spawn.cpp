// Creatures made as a hive makes them in play: each of the demo's five creature kinds spawned
// one after another into the demo world, hosted headless, each with its models, skeleton and
// motions from the game folder (the program works inside it, as the game does). One of each
// kind is made before the timing, as the scenario's own creatures are at load. The counters
// give the creatures made and how many of them have their animated model. Run from the build
// folder (the game's data in "game"; QV_GAME_DIR names another).

#include "bench/GameFolder.h"
#include "foundation/Random.h"
#include "tests/ai/DemoWorld.h"
#include "units/Creature.h"
#include "world/VObject.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr const char* kKinds[] = {"AAA", "ABA", "BAA", "CAA", "Raider"};

// A point on the open ground in the south-west of the demo map.
Vector3 OpenPoint() {
    return {Random::Range(1300.0f, 2000.0f), Random::Range(1300.0f, 2000.0f), 0.0f};
}

void BM_SpawnCreature(benchmark::State& state) {
    const char* kind = kKinds[state.range(0)];
    state.SetLabel(kind);
    if (!EnterGameFolder()) {
        state.SkipWithError("no game folder");
        return;
    }
    Random::Seed(50);
    auto world = std::make_unique<DemoWorld>(".");
    if (!world->Load()) {
        state.SkipWithError("no demo scenario in the game folder");
        return;
    }
    world->Spawn(kind, 1, OpenPoint()); // its files and motions are read once
    int64_t made = 0, animated = 0;
    for (auto _ : state) {
        Creature* creature = world->Spawn(kind, 1, OpenPoint());
        state.PauseTiming();
        made += creature ? 1 : 0;
        animated += creature && creature->HasAnimator() ? 1 : 0;
        state.ResumeTiming();
    }
    state.counters["creatures_made"] = double(made);
    state.counters["with_animated_model"] = double(animated);
}
BENCHMARK(BM_SpawnCreature)->DenseRange(0, 4)->Iterations(300)->Unit(benchmark::kMicrosecond);

} // namespace
