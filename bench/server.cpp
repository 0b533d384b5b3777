// The host's frame without rendering, and the area messages projectiles and effects send. Every
// object is collidable and the creatures are active colliders, so the frame's collision pass
// has its real work; the counters say how many pairs touched.

#include "foundation/Random.h"
#include "server/RealServer.h"
#include "server/ServerEnvironment.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"

#include <benchmark/benchmark.h>

namespace {

// A plain object that counts the contacts it is told of.
class CountingThing : public GameThing {
public:
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override {
        if (id == MsgCollision)
            ++gContacts;
        return GameThing::HandleMessage(id, arg1, arg2);
    }
    static inline int64_t gContacts = 0;
};

// A world of plain objects spread over an 8192-unit square, some of them creatures of player 1.
struct ServerWorld {
    explicit ServerWorld(int count) : server(&objects, nullptr) {
        Random random;
        for (int i = 0; i < count; ++i) {
            auto* object = new CountingThing;
            object->s.mId = i + 1;
            object->s.mPlayerId = i % 3 == 0 ? 1 : 0;
            object->s.mCollisionType = collision_bits::kSphere | collision_bits::kCollidable;
            if (i % 3 == 0) {
                object->ObjectTypeBits |= type_bits::kCreature;
                object->s.mCollisionType |= collision_bits::kActiveCollider;
            }
            object->s.mCollisionRadius = 5.0f + float(random.Next() % 20);
            object->SetPosition(
                Vector3(float(random.Next() % 8192), float(random.Next() % 8192), 0.0f));
            objects.AddObject(object);
        }
        objects.UpdateNextId();
        server.SetUpPlayers(1);
    }
    ObjectDatabase objects;
    RealServer server;
};

void BM_ServerUpdate(benchmark::State& state) {
    ServerWorld world(int(state.range(0)));
    CountingThing::gContacts = 0;
    for (auto _ : state)
        world.server.Update(0.033f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    int64_t colliders = 0;
    for (const GameThing* object = world.objects.GetColliders().GetHead(); object;
         object = world.objects.GetColliders().GetNext(object))
        ++colliders;
    state.counters["colliders"] = double(colliders);
    state.counters["contacts_per_frame"] =
        benchmark::Counter(double(CountingThing::gContacts), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ServerUpdate)->Arg(200)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

// One frame's worth of area calls: 50 scaled-damage blasts at 2000 objects.
void BM_FiftyAreaCalls(benchmark::State& state) {
    ServerWorld world(2000);
    const int32_t damage = 10 << 8;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) {
            const Vector3 centre(float(i * 160), float(i * 150), 0.0f);
            world.server.ApplyScaledDamage(centre, 10.0f, 60.0f, &damage, 0, false);
        }
    }
}
BENCHMARK(BM_FiftyAreaCalls)->Unit(benchmark::kMicrosecond);

} // namespace
