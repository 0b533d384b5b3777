// The effects of a busy battle, one frame at a time: 20 producing buildings throwing sparks,
// 200 unit halos, and gore (blood sprays and smoke over damaged buildings), ticked and drawn on
// the renderer's device at 640 x 480 with the rasteriser filling the sprites. The argument is
// the particle-detail setting (9 is full detail, 0 a tenth); the counters give the particles
// alive per frame.

#include "common/renderer/Material.h"
#include "common/renderer/Renderer.h"
#include "platform/graphics/GraphicsEnvironment.h"
#include "units/EffectRecipes.h"
#include "units/Gore.h"
#include "units/Halo.h"
#include "units/UnitWorldGame.h"
#include "units/Zots.h"
#include "world/EffectTextures.h"
#include "world/KeyPoint.h"
#include "world/ObjectDatabase.h"
#include "world/ObjectMessages.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// A Battle lays the whole scene out in its constructor and puts the shared settings back in its
// destructor. RunBattle builds one per run, ticks it undrawn as a warm-up, then times Frame, which
// sends a tick to every object and, if asked, renders the effects. The renderer, the world game,
// the detail factor and the status box mode are global, so two Battles must not be alive at once.
constexpr int kBuildings = 20;
constexpr int kHalos = 200;
constexpr int kBlood = 40;
constexpr int kSmoke = 10;
constexpr float kFrameSeconds = 1.0f / 30.0f;
const Vector3 kViewer(0.0f, -900.0f, 500.0f);

uint8_t NoCameras(int32_t, int32_t) {
    return 1;
}
uint8_t NothingToDestroy() {
    return 1;
}

class BattleGame : public UnitWorldGame {
public:
    // The base is constructed before mObjects, so its constructor may keep this pointer but must
    // not use the database through it yet.
    BattleGame() : UnitWorldGame(&mObjects) { mViewpoint = &mEye; }
    bool ShowMarkers() const override { return true; }

    ObjectDatabase mObjects;
    KeyPoint mEye;
};

// Every sprite shares one untextured material, so the figures are the effects' own work and
// the rasteriser's fill, not texture loading.
void ShareMaterial(AnimatedSprite& sprite, Material& material) {
    sprite.mMaterial = &material;
}

class Battle {
public:
    explicit Battle(int detailSetting) {
        platform::ResetGraphicsEnvironment();
        platform::Graphics().rasterize = true;
        gRenderer.Initialize(0, nullptr, NoCameras, NothingToDestroy);
        gRenderer.Window(640, 480);
        gRenderer.SetFarPlane(4000.0f);
        gRenderer.SetViewFromDirection(kViewer, ZeroVector - kViewer, UnitZ);
        gRenderer.SetWorldMatrix(Matrix44());
        // Setting 9 gives (9 + 1) * 0.1 = 1.0 and setting 0 gives 0.1. It is set before the
        // effects are created, so anything they read during setup already has the wanted value.
        EffectsDetailFactor = float(detailSetting + 1) * 0.1f;
        SetWorldGame(&mGame);
        SetStatusBoxMode(1);
        // The game's viewpoint matches the renderer's camera.
        mGame.mEye.SetPosition(kViewer);
        // One counter keeps ids unique across kinds: buildings take 1 to 20, units and their halos
        // alternate through 21 to 420, blood takes 421 to 460 and smoke 461 to 470.
        int32_t id = 1;
        for (int i = 0; i < kBuildings; ++i) {
            auto* zots = Add(new Zots, id++, Spread(i, kBuildings, 600.0f));
            // Kinds run from 2 to 7 and wrap, so building 6 is kind 2 again. The kind is set
            // before the message, so it is in place when the visuals are initialised.
            zots->mBuildingKind = 2 + i % 6;
            zots->HandleMessage(MsgInitVisuals, 0, 0);
            for (AnimatedSprite* sprite :
                 {&zots->mParticleA, &zots->mParticleB, &zots->mRing, &zots->mBlast})
                ShareMaterial(*sprite, mMaterial);
        }
        for (int i = 0; i < kHalos; ++i) {
            auto* unit = Add(new VObject, id++, Spread(i, kHalos, 500.0f));
            unit->s.mCollisionRadius = 15.0f;
            unit->s.mPlayerId = 1 + i % 4;
            auto* halo = Add(new Halo, id++, unit->s.mPosition);
            // The halo is tied to its unit by id, so the unit must have been given its id first.
            halo->Setup(unit->s.mPlayerId, unit->s.mId, 1);
            ShareMaterial(halo->mParticle, mMaterial);
        }
        for (int i = 0; i < kBlood; ++i) {
            auto* blood = Add(new BloodyBits, id++, Spread(i, kBlood, 400.0f));
            blood->Setup(i % 4, 20.0f, false, 10.0f);
            ShareMaterial(blood->mParticle, mMaterial);
        }
        for (int i = 0; i < kSmoke; ++i) {
            auto* smoke = Add(new Debris, id++, Spread(i, kSmoke, 600.0f));
            smoke->Setup();
            ShareMaterial(smoke->mSmoke, mMaterial);
        }
        // The scene stays open until the destructor, so no timed frame includes opening or closing
        // one.
        gRenderer.BeginScene();
    }
    ~Battle() {
        gRenderer.EndScene();
        SetStatusBoxMode(0);
        SetWorldGame(nullptr);
        EffectsDetailFactor = 1.0f;
        gRenderer.ReleaseAll();
        platform::ResetGraphicsEnvironment();
    }

    // The tick carries the address of a local, so a handler must read the value during the call
    // and not keep the pointer.
    void Frame(bool draw) {
        float seconds = kFrameSeconds;
        mGame.mObjects.SendToAll(MsgTick, reinterpret_cast<intptr_t>(&seconds), 0);
        if (draw)
            for (VObject* effect : mEffects)
                effect->Render();
    }

    int64_t AliveParticles() const {
        int64_t alive = 0;
        for (const VObject* effect : mEffects) {
            if (auto* zots = dynamic_cast<const Zots*>(effect)) {
                alive += zots->mStream.GetAliveCount();
                for (const auto& emitter : zots->mEmitters)
                    alive += emitter.GetAliveCount();
            } else if (auto* halo = dynamic_cast<const Halo*>(effect)) {
                alive += halo->mSphere.GetAliveCount();
            } else if (auto* blood = dynamic_cast<const BloodyBits*>(effect)) {
                alive += blood->mFountain.GetAliveCount();
            } else if (auto* smoke = dynamic_cast<const Debris*>(effect)) {
                alive += smoke->mFountain.GetAliveCount();
            }
        }
        return alive;
    }

private:
    // Spaces objects evenly round an ellipse half as deep as it is wide: i = 5 of 20 at radius 600
    // is a quarter turn, about (0, 300, 0).
    static Vector3 Spread(int i, int count, float radius) {
        const float angle = 6.2831853f * float(i) / float(count);
        return Vector3(radius * std::cos(angle), radius * std::sin(angle) * 0.5f, 0.0f);
    }
    template <typename T>
    T* Add(T* object, int32_t id, const Vector3& position) {
        object->s.mId = id;
        object->SetPosition(position);
        mGame.mObjects.AddObject(object);
        // Objects without this bit are still ticked, but are neither drawn nor counted.
        if (object->mTypeBits2 & 0x20)
            mEffects.push_back(object);
        return object;
    }

    BattleGame mGame;
    Material mMaterial;
    std::vector<VObject*> mEffects;
};

void RunBattle(benchmark::State& state, bool draw) {
    Battle battle(int(state.range(0)));
    for (int i = 0; i < 30; ++i) // a second of battle first, so the fountains are full
        battle.Frame(false);
    for (auto _ : state) {
        battle.Frame(draw);
        benchmark::ClobberMemory();
    }
    // Counted once, after the last timed frame, so it is a sample and not an average.
    state.counters["particles"] = double(battle.AliveParticles());
    state.SetLabel(state.range(0) == 9 ? "detail 1.0" : "detail 0.1");
}

void BM_BattleEffectsUpdate(benchmark::State& state) {
    RunBattle(state, false);
}
BENCHMARK(BM_BattleEffectsUpdate)->Arg(9)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_BattleEffectsUpdateAndDraw(benchmark::State& state) {
    RunBattle(state, true);
}
BENCHMARK(BM_BattleEffectsUpdateAndDraw)->Arg(9)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace
