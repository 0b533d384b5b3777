// The unit controllers' own work: one think's contact scan for every creature of a crowd (500
// and 2,000 creatures of three players over a 4096-unit map, sight 300), and 100 creatures all
// given a move order in one frame (each makes its walk and plans its route in that frame; the
// flat stand-in ground routes straight, so this is the controllers' share without the terrain's
// path search).

#include "ai/SlaveCreatureAI.h"
#include "foundation/Random.h"
#include "units/Creature.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr float kMapSize = 4096.0f;
constexpr float kSight = 300.0f;

struct Crowd {
    Crowd(int32_t count, float spread) : game(&objects) {
        SetWorldGame(&game);
        RegisterControllers();
        Random::Seed(4321);
        for (int32_t id = 1; id <= count; ++id) {
            auto* creature = new Creature;
            creature->s.mId = id;
            creature->s.mPlayerId = 1 + id % 3;
            creature->s.mCollisionRadius = 5.0f;
            creature->s.mCollisionType = collision_bits::kCollidable | collision_bits::kSphere;
            creature->s.mbTargetable = 1;
            creature->mSightRange = kSight;
            creature->ms.mMaxSpeed = 60.0f;
            creature->SetPosition(
                Vector3(Random::Range(0.0f, spread), Random::Range(0.0f, spread), 0.0f));
            objects.AddObject(creature);
            int32_t newId = id;
            creature->HandleMessage(MsgSetId, reinterpret_cast<intptr_t>(&newId), 0);
            units.push_back(creature);
        }
    }
    ~Crowd() {
        SetControllerMaker(nullptr);
        SetWorldGame(nullptr);
    }
    static UnitAI& ControllerOf(Creature& creature) {
        return *static_cast<UnitAI*>(creature.mAI.get());
    }

    ObjectDatabase objects;
    DatabaseWorldGame game;
    std::vector<Creature*> units;
};

void BM_ContactScanOfEveryCreature(benchmark::State& state) {
    Crowd crowd(int32_t(state.range(0)), kMapSize);
    int64_t listed = 0;
    for (auto _ : state) {
        for (Creature* unit : crowd.units) {
            UnitAI& ai = Crowd::ControllerOf(*unit);
            ai.ScanContacts();
            listed += int64_t(ai.GetContacts().Creatures().size());
        }
    }
    state.counters["creatures_seen_per_scan"] =
        benchmark::Counter(double(listed) / double(state.iterations() * crowd.units.size()));
    state.SetItemsProcessed(state.iterations() * int64_t(crowd.units.size()));
}
BENCHMARK(BM_ContactScanOfEveryCreature)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_HundredUnitsOrderedInOneFrame(benchmark::State& state) {
    Crowd crowd(100, 1024.0f);
    int32_t wave = 0;
    for (auto _ : state) {
        const Vector3 goal(wave % 2 ? 200.0f : 3800.0f, 2000.0f, 0.0f);
        ++wave;
        for (Creature* unit : crowd.units) {
            auto order = std::make_unique<Order>();
            order->mKind = order_kind::kMove;
            order->mPoint = goal;
            Crowd::ControllerOf(*unit).SetOrder(std::move(order));
        }
        for (Creature* unit : crowd.units) // the frame: each thinks at once and starts walking
            Crowd::ControllerOf(*unit).Update(1.0f / 30.0f);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(crowd.units.size()));
}
BENCHMARK(BM_HundredUnitsOrderedInOneFrame)->Unit(benchmark::kMillisecond);

} // namespace
