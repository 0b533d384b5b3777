// The collision detector's per-frame work in worlds of 250, 1,000 and 4,000 objects, 70 % of
// them actors driving, spread over an 8192-unit map or packed into one 256-unit band along y (every
// object in one or two strips: the worst case of the strips). Each frame moves the movers,
// runs the collision pass, rebuilds the strips and asks the area queries a frame of AI and
// interface would; movers that arrive are sent on between timed frames. The counters give the
// pool's high-water mark, the contacts and the distance the movers covered per frame.

#include "foundation/Random.h"
#include "world/Actor.h"
#include "world/CollisionDetector.h"
#include "world/CollisionPool.h"
#include "world/GameThing.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/VObject.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr float kMapSize = 8192.0f;
constexpr float kBandStart = 4096.0f;
constexpr float kBandWidth = 256.0f;
constexpr float kFrameSeconds = 1.0f / 30.0f;
constexpr int kRadiusQueries = 40; // AI contact lists and the interface's overlays
constexpr int kFreeSphereQueries = 10;
constexpr int kSeenQueries = 10;

// A moving object: a real actor driving to a point of its area, counting its contacts.
class BenchMover : public Actor {
public:
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override {
        if (id == MsgCollision)
            ++gContacts;
        return Actor::HandleMessage(id, arg1, arg2);
    }
    static inline int64_t gContacts = 0;
};

struct World {
    ObjectDatabase objects;
    std::vector<Vector3> queryPoints;
    std::vector<BenchMover*> movers;
    float low = 0.0f, high = kMapSize;
};

void Populate(World& world, int32_t count, bool packed) {
    Random::Seed(1234);
    const float low = world.low = packed ? kBandStart : 0.0f;
    const float high = world.high = packed ? kBandStart + kBandWidth : kMapSize;
    for (int32_t id = 1; id <= count; ++id) {
        const Vector3 at(Random::Range(0.0f, kMapSize), Random::Range(low, high), 0.0f);
        GameThing* object = nullptr;
        if (id % 10 < 7) {
            auto* mover = new BenchMover;
            mover->ms.mMaxSpeed = 60.0f;
            mover->ms.mAcceleration = 60.0f;
            mover->ms.mLateralGrip = 90.0f;
            mover->ms.mSlopeLimit = 0.8f;
            mover->mTurnRate = 3.0f;
            mover->vs.mPlacement |= VObject::kFollowTerrain; // a mover off the ground stays put
            mover->DriveTo(Vector3(Random::Range(0.0f, kMapSize), Random::Range(low, high), 0),
                           false);
            mover->s.mCollisionType = collision_bits::kSphere | collision_bits::kCollidable |
                                      collision_bits::kActiveCollider | collision_bits::kYields;
            mover->s.mCollisionRadius = Random::Range(6.0f, 12.0f);
            mover->s.mCollisionCenter = Vector3(0, 0, mover->s.mCollisionRadius);
            world.movers.push_back(mover);
            object = mover;
        } else {
            object = new GameThing; // rocks and trees
            object->ObjectTypeBits |= type_bits::kScenery;
            object->s.mCollisionType = collision_bits::kCylinder | collision_bits::kCollidable;
            object->s.mCollisionRadius = Random::Range(15.0f, 40.0f);
            object->s.mCollisionCenter = Vector3(0, 0, 10.0f);
        }
        object->s.mId = id;
        object->SetPosition(at);
        world.objects.AddObject(object);
    }
    for (int i = 0; i < kRadiusQueries; ++i)
        world.queryPoints.emplace_back(Random::Range(0.0f, kMapSize), Random::Range(low, high), 0);
    world.objects.GetCollisionDetector().Rebuild();
}

void RunQueries(World& world) {
    CollisionDetector& detector = world.objects.GetCollisionDetector();
    for (const Vector3& point : world.queryPoints) {
        CollisionHits hits;
        detector.CollectInRadius(hits, point, 600.0f);
        benchmark::DoNotOptimize(hits.IsEmpty());
    }
    for (int i = 0; i < kFreeSphereQueries; ++i)
        benchmark::DoNotOptimize(detector.IsSphereFree(world.queryPoints[i], 20.0f));
    std::vector<int32_t> others, creatures;
    for (int i = 0; i < kSeenQueries; ++i) {
        others.clear();
        creatures.clear();
        detector.CollectSeenObjects(others, creatures, world.queryPoints[i], 800.0f);
    }
}

// A populated world with the pool's mark and the contact count reset, as each benchmark starts.
struct BenchWorld : World {
    explicit BenchWorld(const benchmark::State& state) {
        Populate(*this, int32_t(state.range(0)), state.range(1) != 0);
        CollisionPool::Get().ResetHighWaterMark();
        BenchMover::gContacts = 0;
        for (const BenchMover* mover : movers)
            mLastPositions.push_back(mover->s.mPosition);
    }
    void Tick() { objects.SendToAll(MsgTick, reinterpret_cast<intptr_t>(&mFrameSeconds), 0); }

    // Between timed frames: adds up how far the movers went, and sends the arrived ones on.
    void Keep(benchmark::State& state) {
        if (++mFrames % 30 != 0)
            return;
        state.PauseTiming();
        for (size_t i = 0; i < movers.size(); ++i) {
            BenchMover& mover = *movers[i];
            mMoved += (mover.s.mPosition - mLastPositions[i]).Length();
            mLastPositions[i] = mover.s.mPosition;
            if (!mover.IsMoving())
                mover.DriveTo(Vector3(Random::Range(0.0f, kMapSize), Random::Range(low, high), 0),
                              false);
        }
        state.ResumeTiming();
    }

    float mFrameSeconds = kFrameSeconds;
    int64_t mFrames = 0;
    double mMoved = 0.0;
    std::vector<Vector3> mLastPositions;
};

void Report(benchmark::State& state, const BenchWorld& world) {
    CollisionPool& pool = CollisionPool::Get();
    state.counters["pool_high_water"] = double(pool.GetHighWaterMark());
    state.counters["contacts_per_frame"] =
        benchmark::Counter(double(BenchMover::gContacts), benchmark::Counter::kAvgIterations);
    // Only frames the movers ran (the rebuild and the queries alone move nothing).
    state.counters["mover_distance_per_frame"] =
        benchmark::Counter(world.mMoved, benchmark::Counter::kAvgIterations);
}

// The whole frame: tick, pass, rebuild, queries.
void BM_CollisionFrame(benchmark::State& state) {
    BenchWorld world(state);
    CollisionDetector& detector = world.objects.GetCollisionDetector();
    for (auto _ : state) {
        world.Tick();
        detector.Update();
        detector.Rebuild();
        RunQueries(world);
        world.Keep(state);
    }
    Report(state, world);
}

// One part of the frame at a time; the movers still move so the contacts stay realistic.
template <int Part>
void BM_CollisionPart(benchmark::State& state) {
    BenchWorld world(state);
    CollisionDetector& detector = world.objects.GetCollisionDetector();
    for (auto _ : state) {
        state.PauseTiming();
        if (Part != 0)
            world.Tick();
        state.ResumeTiming();
        switch (Part) {
        case 0:
            world.Tick();
            break;
        case 1:
            detector.Update();
            break;
        case 2:
            detector.Rebuild();
            break;
        default:
            RunQueries(world);
        }
        if (Part == 1) {
            state.PauseTiming();
            detector.Rebuild();
            state.ResumeTiming();
        }
        world.Keep(state);
    }
    Report(state, world);
}

void Worlds(benchmark::internal::Benchmark* bench) {
    bench->ArgNames({"objects", "packed"});
    for (int packed : {0, 1})
        for (int count : {250, 1000, 2000, 4000})
            bench->Args({count, packed});
    bench->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_CollisionFrame)->Apply(Worlds);
BENCHMARK(BM_CollisionPart<0>)->Name("BM_Tick")->Apply(Worlds);
BENCHMARK(BM_CollisionPart<1>)->Name("BM_CollisionPass")->Apply(Worlds);
BENCHMARK(BM_CollisionPart<2>)->Name("BM_Rebuild")->Apply(Worlds);
BENCHMARK(BM_CollisionPart<3>)->Name("BM_Queries")->Apply(Worlds);

} // namespace
