// The local player's map knowledge and the minimap on a 6144-unit demo-sized world: one scan
// by 300 own creatures among 3000 objects (1000 enemy creatures, 500 buildings, 1200 rocks)
// through the world's own collision detector, and one minimap frame with 1000 remembered
// objects and the creatures in sight.

#include "common/renderer/Renderer.h"
#include "common/renderer/Surface.h"
#include "foundation/Random.h"
#include "tests/fakes/FakeGameIntfHost.h"
#include "tests/fakes/FakeInterfaceWorld.h"
#include "ui/MapKnowledge.h"
#include "ui/MapView.h"
#include "world/Actor.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr float kWorldSize = 6144.0f;
constexpr int32_t kOwnUnits = 300, kEnemyUnits = 1000, kBuildings = 500, kRocks = 1200;

// The host finds objects in the world's database.
class BenchHost : public FakeGameIntfHost {
public:
    // Keeps a reference, so the database has to outlive the host; Demo arranges this by its member
    // order.
    explicit BenchHost(ObjectDatabase& objects) : mDatabase(objects) {}
    GameThing* FindObject(int32_t id) override { return mDatabase.Find(id); }
    ObjectDatabase& mDatabase;
};

// The players' objects as the test sets them, and what they see from the real detector.
class BenchWorld : public FakeInterfaceWorld {
public:
    BenchWorld(BenchHost& host, ObjectDatabase& objects)
        : FakeInterfaceWorld(host), mDatabase(objects) {}
    void CollectSeenObjects(std::vector<int32_t>& others, std::vector<int32_t>& creatures,
                            const Vector3& point, float r) override {
        mDatabase.GetCollisionDetector().CollectSeenObjects(others, creatures, point, r);
    }
    // The call in the body is written with a leading :: because this member hides the free
    // function of the same name, and an unqualified call would look no further than the class.
    void CollectSeenByAny(std::vector<int32_t>& others, std::vector<int32_t>& creatures,
                          const std::vector<SightCircle>& lookers) override {
        ::CollectSeenByAny(mDatabase.GetCollisionDetector(), others, creatures, lookers);
    }
    ObjectDatabase& mDatabase;
};

// The member order matters: host is built from objects, and world from both, so each must be
// declared after what it refers to. Destruction runs the other way, and the database goes last.
struct Demo {
    ObjectDatabase objects;
    BenchHost host{objects};
    BenchWorld world{host, objects};

    Demo() {
        // A fixed seed before the first placement gives the same world on every run.
        // BM_MinimapDraw goes on drawing from the same sequence for its remembered objects.
        Random::Seed(38);
        int32_t id = 0;
        // Ids count up from 1 in order of placement: own creatures get 1 to 300, enemy creatures
        // 301 to 1300, buildings 1301 to 1800 and rocks 1801 to 3000. BM_MinimapDraw relies on the
        // first range.
        const auto place = [&](VObject* object, int32_t owner, int32_t kind) {
            object->s.mId = ++id;
            object->s.mPlayerId = owner;
            object->vs.mKillClass = kind;
            object->s.mCollisionRadius = 10.0f;
            object->s.mCollisionType = collision_bits::kSphere | collision_bits::kCollidable;
            // Keeps a margin of 1024 units on each side, so positions run from 1024 to 5120 on
            // both axes.
            object->SetPosition(Vector3(Random::Range(1024.0f, kWorldSize - 1024.0f),
                                        Random::Range(1024.0f, kWorldSize - 1024.0f), 0.0f));
            objects.AddObject(object);
            return object;
        };
        for (int32_t i = 0; i < kOwnUnits + kEnemyUnits; ++i) {
            auto* unit = new Actor;
            unit->ObjectTypeBits |= type_bits::kCreature;
            unit->mSightRange = 500.0f;
            unit->mNightFactor = 1.0f;
            const bool own = i < kOwnUnits;
            place(unit, own ? 1 : 2, 2);
            // Player 1's list in the fake world is filled by hand; adding the unit to the database
            // does not touch it.
            if (own)
                world.mPlayerObjects[1].push_back(unit);
        }
        // Owners cycle through 2, 3 and 4, so no building belongs to player 1. The type bit is
        // added after place has returned, which is still ahead of the rebuild below.
        for (int32_t i = 0; i < kBuildings; ++i)
            place(new VObject, 2 + i % 3, 1)->ObjectTypeBits |= type_bits::kBuilding;
        for (int32_t i = 0; i < kRocks; ++i)
            place(new VObject, 0, 0)->ObjectTypeBits |= type_bits::kScenery;
        // Done once, after all 3000 objects have their positions and type bits. The benchmarks
        // move none of them afterwards, so their loops need no rebuild of their own.
        objects.GetCollisionDetector().Rebuild();
        // The world starts without a spectre; BM_MinimapDraw makes and places its own.
        host.mSpectre.reset();
    }
};

void BM_MapKnowledgeScan(benchmark::State& state) {
    Demo demo;
    MapKnowledge knowledge(demo.host, demo.world, kWorldSize);
    for (auto _ : state) {
        knowledge.Update(MapKnowledge::kScanInterval); // a scan every call
        benchmark::DoNotOptimize(knowledge.GetRemembered().size());
    }
    // Both counters describe the state after the last scan and show how much the scan had to find.
    state.counters["remembered"] = double(knowledge.GetRemembered().size());
    state.counters["creatures_in_sight"] = double(knowledge.GetVisibleCreatures().size());
}
BENCHMARK(BM_MapKnowledgeScan)->Unit(benchmark::kMicrosecond);

uint8_t Created(int32_t, int32_t) {
    return 1;
}
uint8_t Destroyed() {
    return 1;
}

// The static makes the start happen once per process, even though the library may call a benchmark
// function several times while it settles the iteration count. A failed start is remembered too,
// and Window is tried only if Initialize succeeded.
bool StartRenderer() {
    static const bool started =
        gRenderer.Initialize(0, nullptr, Created, Destroyed) && gRenderer.Window(640, 480);
    return started;
}

// A frame of the minimap with 1000 remembered objects, 300 creatures in sight, the wedge and
// the fog as it stands (rebuilt only when a cell is explored).
void BM_MinimapDraw(benchmark::State& state) {
    if (!StartRenderer()) {
        state.SkipWithError("the renderer did not start");
        return;
    }
    Demo demo;
    demo.host.mSpectre = std::make_unique<Spectre>();
    demo.host.mSpectre->mSightRange = 2000.0f;
    demo.host.mSpectre->SetPlacement(Vector3(3000, 3000, 300), Quat());
    MapKnowledge knowledge(demo.host, demo.world, kWorldSize);
    // Ids from 10000 up lie clear of the demo's 1 to 3000, so the host's FindObject finds no live
    // object for them. The two small fields cycle through 1 to 5 and 0 to 7 to vary the entries.
    for (int32_t i = 0; i < 1000; ++i)
        knowledge.GetRemembered()[10000 + i] =
            SeenObject{Random::Range(1024.0f, 5120.0f), Random::Range(1024.0f, 5120.0f),
                       uint32_t(1 + i % 5), uint32_t(i % 8), 0};
    // These are the ids of player 1's own creatures, which the host can find. The map is filled
    // directly instead of by a scan, so the number in sight is exactly 300.
    for (int32_t id = 1; id <= kOwnUnits; ++id)
        knowledge.GetVisibleCreatures()[id] = SeenCreature{};
    // Marks four places on the diagonal: 1500, 2524, 3548 and 4572. Nothing is explored inside the
    // loop.
    for (float x = 1500.0f; x < 5000.0f; x += 1024.0f)
        knowledge.MarkExplored(Vector3(x, x, 0.0f));
    Surface target;
    target.CreateOffscreen(640, 480);
    MapView view(demo.host);
    const platform::Rect rect{0, 0, 128, 128};
    view.Create(&rect);
    // The view is given a pointer, so knowledge is declared before it and outlives it.
    view.SetMapKnowledge(&knowledge);
    uint32_t now = 0;
    for (auto _ : state) {
        // The game clock moves on by 33 a frame, so the frames are not all drawn at the same
        // moment.
        demo.host.mGameTime = (now += 33);
        // A 128-unit square placed at (502, 342) ends at (630, 470), inside the 640 x 480 target
        // with 10 to spare on both sides.
        view.Draw(&target, 502, 342);
    }
}
BENCHMARK(BM_MinimapDraw)->Unit(benchmark::kMicrosecond);

} // namespace
