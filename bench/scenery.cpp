// Scenery on the per-frame paths: the tick of 1,000 scenery objects through SendToAll (view
// test, countdowns, idle animation checks) and the draw passes around the viewpoint, on models
// that draw nothing, so the figures are the world's own cost without rasterising.

#include "world/Scenery.h"
#include "models/Model.h"
#include "world/KeyPoint.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"
#include "world/WorldGame.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class SilentModel : public Model {
public:
    bool Build(ModelData*, FaceFilter) override { return true; }
    bool Render(uint32_t, uint32_t) override { return true; }
    void ApplyLight(Light*, bool) override {}
    void ApplyLightNoStore(Light*) override {}
    void SetMaterial(Material*) override {}
};

class BenchGame : public WorldGame {
public:
    ObjectDatabase* GetObjects() override { return &mObjects; }
    const GameThing* GetViewpoint() const override { return &mEye; }
    Model* LoadStaticModel(const String&) override { return &mModel; }

    ObjectDatabase mObjects;
    KeyPoint mEye;
    SilentModel mModel;
};

// 1,000 rocks and trees over the 3 x 3 quadrants around the viewpoint, visuals set up.
std::unique_ptr<BenchGame> MakeWorld() {
    auto game = std::make_unique<BenchGame>();
    game->mEye.s.mPosition = Vector3(1536.0f, 1536.0f, 200.0f);
    for (int32_t id = 1; id <= 1000; ++id) {
        Scenery* object = id % 2 ? new Scenery : new Foliage;
        object->s.mId = id;
        object->s.mRsrcType = 3;
        object->s.mCollisionRadius = 12.0f;
        object->mRsrcName = "rock";
        object->vs.mNumRsrc = 1;
        object->vs.mPlacement = VObject::kFollowTerrain;
        object->SetPosition(Vector3(float(id * 37 % 3072), float(id * 91 % 3072), 0.0f));
        game->mObjects.AddObject(object);
    }
    SetWorldGame(game.get());
    game->mObjects.SendToAll(MsgInitVisualsAfterLoad, 0, 0);
    game->mObjects.Update(0.0f);
    return game;
}

void BM_SceneryTick(benchmark::State& state) {
    auto game = MakeWorld();
    float elapsed = 1.0f / 30.0f;
    for (auto _ : state)
        game->mObjects.SendToAll(MsgTick, reinterpret_cast<intptr_t>(&elapsed), 0);
    state.SetItemsProcessed(state.iterations() * 1000);
    SetWorldGame(nullptr);
}
BENCHMARK(BM_SceneryTick);

void BM_SceneryDrawPasses(benchmark::State& state) {
    auto game = MakeWorld();
    float elapsed = 1.0f / 30.0f;
    game->mObjects.SendToAll(MsgTick, reinterpret_cast<intptr_t>(&elapsed), 0); // in view
    CellIterator start;
    for (auto _ : state) {
        game->mObjects.Draw();
        game->mObjects.DrawShadows(start);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    SetWorldGame(nullptr);
}
BENCHMARK(BM_SceneryDrawPasses);

} // namespace
