// The command bar's per-frame work. BM_CommandBarRecompose: a hive producing, with 40 orders
// waiting and its task at work, is selected; each iteration chooses the bar's menu again (as a
// change of the selection does) and draws the bar, counting the queue and the progress (the
// pictures are not loaded, so this is the bar's own work without blits).
// BM_PlacementGhost: the ghost of a storage under the pointer in a base of 100 buildings;
// each iteration is one frame: the placement test against the base's collision strips, the
// fountain search for the ring's colour and the ring's corners on the ground.

#include "ui/CommandBar.h"
#include "ai/BuildingAI.h"
#include "ai/OrderRecord.h"
#include "common/renderer/Surface.h"
#include "tests/fakes/FakeGameIntfHost.h"
#include "tests/fakes/FakeInterfaceWorld.h"
#include "ui/GameIntf.h"
#include "ui/WorldMarkers.h"
#include "units/Building.h"
#include "units/Creature.h"
#include "units/HiveBld.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectTypeBits.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kWaitingOrders = 40;
constexpr int kBaseBuildings = 100;
constexpr int32_t kBuildingCollision = 0xA; // as the demo's buildings: collidable

// The templates the bar names, found by name.
class TemplateWorld : public FakeInterfaceWorld {
public:
    using FakeInterfaceWorld::FakeInterfaceWorld;
    int32_t FindTemplateIndex(const char* name) override {
        for (size_t i = 0; i < mTemplates.size(); ++i)
            if (mTemplates[i]->mName == String(name))
                return int32_t(i);
        return -1;
    }
    GameThing* GetTemplateAt(int32_t index) override {
        return index >= 0 && index < int32_t(mTemplates.size()) ? mTemplates[size_t(index)].get()
                                                                : nullptr;
    }
    std::vector<std::unique_ptr<GameThing>> mTemplates;
};

void BM_CommandBarRecompose(benchmark::State& state) {
    FakeGameIntfHost host;
    TemplateWorld world(host);
    for (const char* name : {"AAA", "AAB", "AAC", "HiveBld2", "HiveBld3"}) {
        auto made = std::make_unique<Creature>();
        made->mName = String(name);
        made->s.mbAvailable = 1;
        made->p.mRequiredAnima[0] = 40.0f;
        world.mTemplates.push_back(std::move(made));
    }
    auto hive = std::make_unique<HiveBld>();
    hive->s.mId = 30;
    hive->s.mPlayerId = 1;
    hive->mName = String("HiveBld2");
    auto ai = std::make_unique<BuildingAI>(30);
    for (int i = 0; i < kWaitingOrders; ++i) {
        auto order = std::make_unique<Order>();
        order->mKind = order_kind::kBuild;
        order->mTargetId = i % 2;
        ai->PostOrder(std::move(order));
    }
    ai->QueueTask(std::make_unique<BuildCreature>(30, 0));
    hive->mAI = std::move(ai);
    hive->mProductionIndex = 0;
    hive->mProductionPrototype = world.mTemplates[0].get();
    hive->mProductionCostFactor = 1.0f;
    hive->mPaid[0] = 10.0f;
    host.mObjects[30] = std::move(hive);

    GameIntf intf(host);
    CommandBar bar(intf, host);
    const platform::Rect rect{195, 15, 454, 89};
    bar.Create(&rect);
    intf.mSelection = {30};
    Surface panel; // no picture: the bar's own work is measured
    for (auto _ : state) {
        bar.SetMode(CommandBar::kHiveMenu, host.FindObject(30));
        bar.Draw(&panel, 195, 15);
        benchmark::DoNotOptimize(bar.GetButton(0).count);
    }
    state.counters["queued"] = double(bar.GetButton(0).count);
}
BENCHMARK(BM_CommandBarRecompose)->Unit(benchmark::kMicrosecond);

void BM_PlacementGhost(benchmark::State& state) {
    ObjectDatabase objects;
    auto storage = std::make_unique<Building>();
    storage->mName = String("GreenStorage");
    storage->s.mCollisionRadius = 35.0f;
    storage->s.mCollisionCenter.z = 30.0f;
    objects.AddTemplate(storage.release());
    for (int32_t i = 0; i < kBaseBuildings; ++i) {
        auto* building = new Building;
        building->s.mId = 100 + i;
        building->s.mCollisionRadius = 35.0f;
        building->s.mCollisionType = kBuildingCollision;
        building->s.mCollisionCenter.z = 30.0f;
        building->s.mPosition =
            Vector3(3000.0f + 90.0f * float(i % 10), 3000.0f + 90.0f * float(i / 10), 0.0f);
        building->UpdateCollisionCenter();
        objects.AddObject(building);
    }
    objects.GetCollisionDetector().Rebuild();
    int32_t frame = 0, placeable = 0;
    for (auto _ : state) {
        // The pointer sweeps over the base.
        const Vector3 point(3000.0f + float(frame * 7 % 900), 3000.0f + float(frame * 13 % 900),
                            2.0f);
        ++frame;
        if (objects.CanPlaceTemplateAt(0, point))
            ++placeable;
        bool fountain = false;
        for (const GameThing* near : objects.GetFountains())
            fountain = fountain || (near->s.mPosition - point).LengthSquared() < 250.0f * 250.0f;
        const auto corners =
            world_markers::RingCorners(point, 35.0f, 0.3f, [](float, float) { return 0.0f; });
        benchmark::DoNotOptimize(corners);
        benchmark::DoNotOptimize(fountain);
    }
    state.counters["placeable"] = double(placeable) / double(frame > 0 ? frame : 1);
}
BENCHMARK(BM_PlacementGhost)->Unit(benchmark::kMicrosecond);

} // namespace
