// The selection's hot paths among 2000 objects: the cursor pick of the running game's world
// along a ray, a box over a crowd (a quarter of it caught, each object tested against the box's
// side planes and the hill test), and a group order laid out in a block for 200 units.

#include "server/Order.h"
#include "tests/fakes/FakeGameIntfHost.h"
#include "tests/fakes/FakeInterfaceWorld.h"
#include "ui/GameIntf.h"
#include "ui/InterfaceWorld.h"
#include "units/Creature.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"
#include "world/WorldGame.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// The 45 x 45 grid has 2025 places, so the last row holds only 20 objects.
constexpr int32_t kObjects = 2000;

// 2000 objects on a 45 x 45 grid 4 units apart, from (-90, -90).
Vector3 GridPoint(int32_t i) {
    // The column is the remainder and the row the quotient: i = 47 is column 2, row 1, at (-82,
    // -86).
    return {-90.0f + 4.0f * float(i % 45), -90.0f + 4.0f * float(i / 45), 0.0f};
}

void BM_CursorPickAmong2000Objects(benchmark::State& state) {
    ObjectDatabase objects;
    for (int32_t i = 0; i < kObjects; ++i) {
        auto* object = new VObject();
        object->s.mId = i + 1;
        // The shift by 1000 puts the grid at 910 to 1086 on both axes, around the eye's x and y.
        object->s.mPosition = GridPoint(i) + Vector3(1000.0f, 1000.0f, 0.0f);
        object->s.mCollisionRadius = 1.5f;
        object->s.mCollisionType = collision_bits::kCollidable | collision_bits::kSphere;
        // The position was assigned directly, so the collision centre is refreshed before the
        // object joins the database.
        object->UpdateCollisionCenter();
        objects.AddObject(object);
    }
    DatabaseWorldGame game(&objects);
    SetWorldGame(&game);
    const Vector3 eye(1000.0f, 1000.0f, 120.0f);
    int32_t ray = 0, hits = 0;
    for (auto _ : state) {
        // Each pass aims at the next object's grid point and wraps after 2000, so the figure
        // averages steep and slanting rays.
        const Vector3 target = GridPoint(ray++ % kObjects) + Vector3(1000.0f, 1000.0f, 0.0f);
        GameThing* picked = GetInterfaceWorld().PickObject(eye, Normalized(target - eye));
        // Any object returned counts as a hit, even if it is not the one aimed at.
        hits += picked ? 1 : 0;
        benchmark::DoNotOptimize(picked);
    }
    // The game is a local, so the global pointer is cleared before it goes out of scope.
    SetWorldGame(nullptr);
    // The maximum with 1 keeps the division defined if no pass ran.
    state.counters["hit_share"] = double(hits) / double(std::max(ray, 1));
}
BENCHMARK(BM_CursorPickAmong2000Objects)->Unit(benchmark::kMicrosecond);

// Shared setting for the box and formation benchmarks: a host owning the units, with an interface
// and a fake world built on it.
class Crowd {
public:
    Crowd() {
        for (int32_t i = 0; i < kObjects; ++i) {
            auto unit = std::make_unique<Creature>();
            unit->s.mId = i + 1;
            // Ids are i + 1, so player 2 has ids 1, 5, 9 and so on, those with id % 4 == 1. The
            // formation benchmark relies on this.
            unit->s.mPlayerId = i % 4 == 0 ? 2 : 1;
            unit->s.mPosition = GridPoint(i);
            unit->s.mCollisionRadius = 1.5f;
            unit->vs.mPlacement |= VObject::kSelectable;
            unit->mVisible = 1;
            mHost.mObjects[i + 1] = std::move(unit);
        }
        // Of the grid's x values only the last two columns, 82 and 86, exceed 80.
        mWorld.mHidden = [](const Vector3& top) { return top.x > 80.0f; };
    }
    // The host must stay declared first, since the other two members are constructed from it.
    FakeGameIntfHost mHost;
    FakeInterfaceWorld mWorld{mHost};
    GameIntf mIntf{mHost};
};

void BM_BoxOverACrowdOf2000(benchmark::State& state) {
    Crowd crowd;
    for (auto _ : state) {
        // The press is repeated every pass because BoxSelect receives only the opposite corner.
        // The two points span 320 by 220 pixels.
        crowd.mIntf.OnLButtonDown(160, 80); // released above the panel (332)
        crowd.mIntf.BoxSelect(480, 300);
        benchmark::DoNotOptimize(crowd.mIntf.mSelection.data());
    }
    // Size of the selection after the last pass, not a sum over passes.
    state.counters["selected"] = double(crowd.mIntf.mSelection.size());
}
BENCHMARK(BM_BoxOverACrowdOf2000)->Unit(benchmark::kMicrosecond);

void BM_BlockOrderFor200Units(benchmark::State& state) {
    Crowd crowd;
    std::vector<int32_t> ids;
    // Skips player 2's units, so the group belongs to player 1: ids 2, 3, 4, 6, 7, 8 and on to
    // 267.
    for (int32_t id = 2; ids.size() < 200; ++id)
        if (id % 4 != 1)
            ids.push_back(id);
    Order order;
    order.mKind = 9;
    for (auto _ : state) {
        // Emptied every pass, inside the timing, so the records do not pile up and the orders
        // counter below shows one pass's orders.
        crowd.mWorld.mOrders.clear();
        crowd.mWorld.mMessages.clear();
        crowd.mIntf.PlaceFormation(ids, 2, Vector3(500.0f, 500.0f, 0.0f), order);
        benchmark::DoNotOptimize(crowd.mWorld.mOrders.data());
    }
    state.counters["orders"] = double(crowd.mWorld.mOrders.size());
}
BENCHMARK(BM_BlockOrderFor200Units)->Unit(benchmark::kMicrosecond);

} // namespace
