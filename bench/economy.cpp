// The anima books of one player on the demo map, hosted headless: 50 standing anima plants and
// 10 engineers among the player's 300 objects. Each frame every plant credits what it drew,
// each engineer a crystal's worth (as its pick-up does), and the player pays for construction
// and healing; once the stores are full every credit walks all the player's objects for room.
// The goal is under 0.1 ms a frame. Run from the build folder (the game's data in "game").

#include "ai/AnimaAccounts.h"
#include "server/ServerFront.h"
#include "tests/ai/EconomyWorld.h"
#include "units/Building.h"
#include "world/ObjectDatabase.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kPlants = 50, kEngineers = 10, kObjects = 300;

Vector3 Spot(int i) {
    return Vector3(1300.0f + float(i % 20) * 60.0f, 1100.0f + float(i / 20) * 60.0f, 0.0f);
}

// Player 1 with 50 standing plants, 10 engineers and fighters up to 300 objects.
std::unique_ptr<EconomyWorld> MakeWorld() {
    auto world = std::make_unique<EconomyWorld>();
    if (!world->Load())
        return nullptr;
    world->SetPeace(true);
    ObjectDatabase& objects = world->GetObjects();
    const GameThing* plant = objects.FindTemplate(String("AnimaPlant"));
    for (int i = 0; i < kPlants; ++i)
        if (auto* made = dynamic_cast<Building*>(SpawnObjectForArmy(1, plant, nullptr, false))) {
            made->SetPosition(Spot(i));
            made->mBuildProgress = Building::kConstructedProgress;
        }
    for (int i = 0; i < kEngineers; ++i)
        world->Spawn("AAA", 1, Spot(kPlants + i));
    for (int i = GetPlayerObjectCount(1); i < kObjects; ++i)
        world->Spawn("ABA", 1, Spot(kPlants + kEngineers + i % 200));
    RecalculatePlayerAnima(1);
    world->Run(0.1f);
    return world;
}

// One frame's credits and payments; `spendAll` pays out what came in, so that the stores keep
// room (otherwise they fill and every credit walks all the stores).
void RunBooks(benchmark::State& state, bool spendAll) {
    std::unique_ptr<EconomyWorld> world = MakeWorld();
    if (!world) {
        state.SkipWithError("no demo scenario in the game folder");
        return;
    }
    AnimaAccounts& books = GetAnimaAccounts();
    constexpr float kIncome = float(kPlants) * 0.05f + float(kEngineers) * 50.0f;
    for (auto _ : state) {
        for (int i = 0; i < kPlants; ++i)
            books.Credit(1, 0.05f, 1);
        for (int i = 0; i < kEngineers; ++i)
            books.Credit(1, 50.0f, 1);
        books.Spend(1, {0.0f, 2.0f, 0.0f});  // a building going up
        books.Spend(1, {0.5f, 0.25f, 0.0f}); // a heal's chunk
        if (spendAll)
            books.Spend(1, {0.0f, kIncome, 0.0f}); // production
        benchmark::DoNotOptimize(books.Balance(1));
    }
    state.counters["player_objects"] = double(GetPlayerObjectCount(1));
}

void BM_AnimaBooksStoresFull(benchmark::State& state) {
    RunBooks(state, false);
}
BENCHMARK(BM_AnimaBooksStoresFull)->Unit(benchmark::kMicrosecond);

void BM_AnimaBooksWithRoom(benchmark::State& state) {
    RunBooks(state, true);
}
BENCHMARK(BM_AnimaBooksWithRoom)->Unit(benchmark::kMicrosecond);

} // namespace
