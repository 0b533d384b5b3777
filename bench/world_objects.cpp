// The object database's hot paths: the per-frame tick through SendToAll, lookups by id, and the
// churn of short-lived objects (add, mark, purge) at several world sizes, to show that removal
// does not grow with the number of objects.

#include "world/GameThing.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// A world of `count` objects with ids 1..count spread over the map; every fourth one has a
// lifetime long enough to tick down through the whole run.
void Populate(ObjectDatabase& objects, int32_t count) {
    for (int32_t id = 1; id <= count; ++id) {
        auto* object = new GameThing;
        object->s.mId = id;
        object->s.mDuration = id % 4 == 0 ? 1e9f : 0.0f;
        object->SetPosition(Vector3(float(id * 37 % 60000), float(id * 91 % 60000), 0.0f));
        objects.AddObject(object);
    }
    objects.Update(0.0f);
}

void BM_TickSendToAll(benchmark::State& state) {
    ObjectDatabase objects;
    Populate(objects, int32_t(state.range(0)));
    float elapsed = 1.0f / 30.0f;
    for (auto _ : state)
        objects.SendToAll(MsgTick, reinterpret_cast<intptr_t>(&elapsed), 0);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TickSendToAll)->Arg(2000)->Arg(8000);

void BM_Find(benchmark::State& state) {
    ObjectDatabase objects;
    const int32_t count = int32_t(state.range(0));
    Populate(objects, count);
    int32_t id = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(objects.Find(id));
        id = id * 7 % (count + 1) + 1; // wanders over every id
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Find)->Arg(2000)->Arg(8000);

// One second of churn: 200 objects leave from all over the lists, then 200 new ones arrive.
void BM_AddAndPurge200(benchmark::State& state) {
    ObjectDatabase objects;
    const int32_t count = int32_t(state.range(0));
    Populate(objects, count);
    std::vector<int32_t> live;
    for (int32_t id = 1; id <= count; ++id)
        live.push_back(id);
    int32_t nextId = count + 1;
    size_t cursor = 0;
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            cursor = (cursor + 7919) % live.size(); // spread over old and new objects
            objects.MarkForRemoval(objects.Find(live[cursor]));
            auto* object = new GameThing;
            object->s.mId = nextId;
            live[cursor] = nextId++;
            objects.AddObject(object);
        }
        objects.Update(0.0f);
    }
    state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_AddAndPurge200)->Arg(500)->Arg(2000)->Arg(8000)->Arg(32000);

} // namespace
