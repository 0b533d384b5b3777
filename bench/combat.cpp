// Fights and shots. BM_ArmiesFight: two armies of 100 creatures meet in a 2000 x 2000 area and
// fight with their controllers and attack tasks for 30 game seconds; each frame is the host's
// world update without drawing (every object ticks, the collision pass, removals, the strips
// rebuilt). Counters: mean and 99th-percentile milliseconds per frame, path searches per game
// second, survivors. BM_SplashShots: one splash shot detonating among 500, 1000 and 2000
// objects, the cost per detonation (it should grow no worse than linearly).

#include "ai/AttackObject.h"
#include "ai/OrderRecord.h"
#include "ai/SlaveCreatureAI.h"
#include "foundation/Random.h"
#include "tests/world/CountingPathSearches.h"
#include "units/Creature.h"
#include "units/CreatureKinds.h"
#include "units/Projectile.h"
#include "units/UnitWorldGame.h"
#include "world/CollisionDetector.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/ObjectTypeBits.h"
#include "world/WorldGame.h"
#include "world/WorldLinks.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr float kFrameSeconds = 1.0f / 30.0f;
constexpr float kBattleSeconds = 30.0f;
constexpr float kAreaStart = 1000.0f; // the broad phase holds no negative coordinates
constexpr float kAreaSize = 2000.0f;
constexpr int32_t kArmySize = 100;

// Flat open ground that counts its path searches.
using CountingGround = CountingPathSearches<WorldGround>;

// A world of its own, installed for the benchmark's length.
struct Arena {
    Arena() : front(&objects), game(&objects) {
        SetServerFront(&front);
        SetWorldGame(&game);
        SetWorldGround(&ground);
        RegisterCreatureClasses();
        RegisterControllers();
    }
    ~Arena() {
        objects.DeleteAllObjects();
        SetControllerMaker(nullptr);
        SetWorldGround(nullptr);
        SetWorldGame(nullptr);
        SetServerFront(nullptr);
    }
    void Frame() {
        float dt = kFrameSeconds;
        objects.SendToAll(MsgTick, reinterpret_cast<intptr_t>(&dt), 0);
        objects.GetCollisionDetector().Update();
        objects.Update(dt);
        objects.GetCollisionDetector().Rebuild();
    }

    ObjectDatabase objects;
    StandaloneServerFront front;
    UnitWorldGame game;
    CountingGround ground;
};

// A fighter much like the demo's striders: two melee attacks, or a missile for every fourth.
Creature* AddFighter(Arena& arena, int32_t id, int32_t army, const Vector3& at) {
    auto* c = new Creature;
    c->mName = id % 4 == 0 ? "Spitter" : "Fighter";
    c->vs.mTotalHitPoints = c->vs.mCurHitPoints = 220;
    c->vs.mResistance.fill(230);
    c->vs.mPlacement = VObject::kFollowTerrain;
    c->p.mMeleeMinDamage[0] = 8, c->p.mMeleeMaxDamage[0] = 14;
    c->p.mMeleeMinDamage[1] = 12, c->p.mMeleeMaxDamage[1] = 20;
    c->mAttackRate[0] = 1.2f, c->mAttackRate[1] = 0.8f;
    c->mProjPerSecond = 0.8f;
    c->mMissileDamageFactor = 1.0f;
    if (id % 4 == 0) {
        c->mProjectileName = "Spit";
        c->p.mAiParam2 = 400.0f;
    }
    c->sv.mFleeParamA = 0.8f, c->sv.mFleeParamB = 0.6f;
    c->s.mCollisionRadius = 14.0f;
    c->s.mCollisionCenter = Vector3(0, 0, 14.0f);
    c->s.mCollisionType = collision_bits::kSphere | collision_bits::kCollidable |
                          collision_bits::kActiveCollider | collision_bits::kYields;
    c->s.mbTargetable = 1;
    c->ms.mMaxSpeed = 140.0f, c->ms.mAcceleration = 320.0f, c->ms.mMass = 1.5f;
    c->ms.mSlopeLimit = 0.8f, c->ms.mLateralGrip = 2.0f;
    c->mTurnRate = 4.0f, c->mSightRange = 550.0f, c->mNightFactor = 0.6f;
    c->s.mPlayerId = army;
    c->s.mId = id;
    c->SetPosition(at);
    arena.objects.AddObject(c);
    c->HandleMessage(MsgSetId, reinterpret_cast<intptr_t>(&id), 0);
    return c;
}

void AddSpitTemplate(Arena& arena) {
    auto* spit = new Projectile;
    spit->mName = "Spit";
    spit->mDamage = 18;
    spit->mDamageType = 2;
    spit->ms.mMaxSpeed = 320.0f;
    spit->s.mCollisionRadius = 3.0f;
    spit->s.mDuration = 3.0f;
    spit->s.mCollisionType = collision_bits::kSphere | collision_bits::kCollidable |
                             collision_bits::kActiveCollider | collision_bits::kShot;
    arena.objects.AddTemplate(spit);
}

void BM_ArmiesFight(benchmark::State& state) {
    std::vector<double> frames;
    int64_t searches = 0, survivors = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Random::Seed(77);
        auto arena = std::make_unique<Arena>();
        AddSpitTemplate(*arena);
        std::vector<int32_t> armies[2];
        for (int32_t i = 0; i < 2 * kArmySize; ++i) {
            const int32_t army = i < kArmySize ? 1 : 2;
            const float x =
                army == 1 ? Random::Range(0.0f, 500.0f) : Random::Range(1500.0f, 2000.0f);
            const Vector3 at(kAreaStart + x, kAreaStart + Random::Range(0.0f, kAreaSize), 0.0f);
            armies[army - 1].push_back(AddFighter(*arena, i + 1, army, at)->s.mId);
        }
        // Every fighter is sent at one of the other army's.
        for (int a = 0; a < 2; ++a)
            for (int32_t id : armies[a]) {
                auto order = std::make_unique<Order>();
                order->mKind = order_kind::kAttack;
                order->mTargetId = armies[1 - a][std::size_t(Random::Range(0, kArmySize - 1))];
                static_cast<Creature*>(arena->objects.Find(id))->mAI->SetOrder(std::move(order));
            }
        arena->objects.GetCollisionDetector().Rebuild();
        state.ResumeTiming();
        const int frameCount = int(kBattleSeconds / kFrameSeconds);
        for (int f = 0; f < frameCount; ++f) {
            const auto start = std::chrono::steady_clock::now();
            arena->Frame();
            frames.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        state.PauseTiming();
        searches += arena->ground.mSearches;
        for (GameThing* object : arena->objects.GetAllObjects())
            survivors += (object->ObjectTypeBits & type_bits::kCreature) != 0;
        arena.reset();
        state.ResumeTiming();
    }
    std::sort(frames.begin(), frames.end());
    double total = 0.0;
    for (double ms : frames)
        total += ms;
    const double runs = double(state.iterations());
    state.counters["mean_ms"] = frames.empty() ? 0.0 : total / double(frames.size());
    state.counters["p99_ms"] = frames.empty() ? 0.0 : frames[frames.size() * 99 / 100];
    state.counters["searches_per_s"] = double(searches) / (runs * kBattleSeconds);
    state.counters["survivors"] = double(survivors) / runs;
}
BENCHMARK(BM_ArmiesFight)->Unit(benchmark::kMillisecond)->Iterations(3);

// Tough targets that never die, spread over the area; one splash shot detonates per iteration.
void BM_SplashShots(benchmark::State& state) {
    Arena arena;
    Random::Seed(5);
    const int32_t count = int32_t(state.range(0));
    for (int32_t id = 1; id <= count; ++id) {
        Creature* c = AddFighter(arena, id, 1 + id % 2,
                                 Vector3(kAreaStart + Random::Range(0.0f, kAreaSize),
                                         kAreaStart + Random::Range(0.0f, kAreaSize), 0.0f));
        c->vs.mTotalHitPoints = c->vs.mCurHitPoints = 1 << 22;
        c->mAI.reset(); // only the damage is measured
    }
    auto* shot = new Projectile;
    shot->mDamage = 10;
    shot->mSplashRadius = 150.0f;
    shot->mMotionMode = Projectile::kStill;
    shot->s.mId = count + 1;
    arena.objects.AddObject(shot);
    int64_t detonations = 0;
    for (auto _ : state) {
        shot->SetPosition(Vector3(kAreaStart + Random::Range(0.0f, kAreaSize),
                                  kAreaStart + Random::Range(0.0f, kAreaSize), 0.0f));
        shot->mMotionMode = Projectile::kStick; // stays in the world after detonating
        shot->mLastHitTime = -1.0f, shot->mAge = 0.0f;
        shot->Detonate(nullptr);
        ++detonations;
    }
    state.SetItemsProcessed(detonations);
    state.SetComplexityN(count);
}
BENCHMARK(BM_SplashShots)->Arg(500)->Arg(1000)->Arg(2000)->Complexity(benchmark::oN);

} // namespace
