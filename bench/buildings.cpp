// Buildings paying for themselves: one player's buildings under construction, each paying its
// share of anima every tick from the player's stores.

#include "server/RealServer.h"
#include "server/ServerFront.h"
#include "units/Building.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A spectre-less player 1 whose completed storage buildings hold the anima the others spend.
struct PayingWorld {
    explicit PayingWorld(int count) {
        auto server = std::make_unique<RealServer>(&objects, nullptr);
        host = server.get();
        InstallServer(std::move(server));
        for (int i = 0; i < count + 10; ++i) {
            auto* building = new Building;
            building->s.mId = i + 1;
            building->s.mPlayerId = 1;
            building->SetPosition(Vector3(float(i % 20) * 200.0f, float(i / 20) * 200.0f, 0.0f));
            building->vs.mTotalHitPoints = 500;
            building->mCost[0] = 200.0f;
            building->mCost[1] = 100.0f;
            building->mBuildTime = 1e6f; // never done while measured
            building->mFullScaleProgress = 0.5f;
            building->mStartScaleFraction = 0.5f;
            objects.AddObject(building);
            // The first ten stand complete and store what the rest pay with.
            if (i < 10) {
                for (float& capacity : building->mStore.mCapacity)
                    capacity = 1e9f;
            } else {
                paying.push_back(building);
            }
        }
        objects.UpdateNextId();
        host->SetUpPlayers(1);
        host->IncreasePlayerAnima(1, 1e8f, 0);
        host->IncreasePlayerAnima(1, 1e8f, 1);
        for (Building* building : paying)
            building->HandleMessage(MsgInitVisualsOnCreate, 0, 0);
    }
    ~PayingWorld() { ShutdownServer(); }

    ObjectDatabase objects;
    RealServer* host = nullptr;
    std::vector<Building*> paying;
};

void BM_BuildingsPayingEachTick(benchmark::State& state) {
    PayingWorld world(int(state.range(0)));
    float dt = 1.0f / 60.0f;
    for (auto _ : state)
        for (Building* building : world.paying)
            building->HandleMessage(MsgTick, reinterpret_cast<intptr_t>(&dt), 0);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["progress"] = world.paying.front()->mBuildProgress;
}
BENCHMARK(BM_BuildingsPayingEachTick)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
