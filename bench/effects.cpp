// The 3D effects' hot paths: 50 sprite fountains of 2048 particles each, updated (and drawn)
// once a frame, 10,000 camera-facing sprite draws a frame, on the renderer's device at
// 640 x 480, and the per-vertex software lighting. Drawing is measured twice: with the rasteriser
// filling the quads, and with the device only taking the calls (the per-call cost that dominates
// small sprites).

#include "common/math/Matrix44.h"
#include "common/renderer/AnimatedSprite.h"
#include "common/renderer/Camera.h"
#include "common/renderer/Light.h"
#include "common/renderer/Material.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/SpriteFountain.h"
#include "foundation/Random.h"
#include "platform/graphics/GraphicsEnvironment.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kFountains = 50;
constexpr int kParticlesPerFountain = 2048;
constexpr int kSpriteDraws = 10000;
constexpr float kFrameSeconds = 1.0f / 60.0f;
const Vector3 kViewer(0.0f, -400.0f, 150.0f);

uint8_t NoCameras(int32_t, int32_t) {
    return 1;
}
uint8_t NothingToDestroy() {
    return 1;
}

// A running renderer looking at the origin, and a small sprite of ten frames.
class EffectsBench {
public:
    explicit EffectsBench(bool rasterize) {
        platform::ResetGraphicsEnvironment();
        platform::Graphics().rasterize = rasterize;
        gRenderer.Initialize(0, nullptr, NoCameras, NothingToDestroy);
        gRenderer.Window(640, 480);
        gRenderer.SetFarPlane(2000.0f);
        gRenderer.SetViewFromDirection(kViewer, ZeroVector - kViewer, UnitZ);
        gRenderer.SetWorldMatrix(Matrix44());
        mSprite.mMaterial = &mMaterial;
        mSprite.SetSize(0.05f, 0.05f); // 2.5 units: a few pixels, as particles are
        mSprite.SetFrameGrid(1.0f, 5, 2);
        gRenderer.BeginScene();
    }
    ~EffectsBench() {
        gRenderer.EndScene();
        gRenderer.ReleaseAll();
        platform::ResetGraphicsEnvironment();
    }

    // Full fountains: every slot alive for the whole run.
    std::vector<std::unique_ptr<SpriteFountain>> MakeFountains() {
        gPresentationRandom.Seed(1u);
        std::vector<std::unique_ptr<SpriteFountain>> fountains;
        for (int i = 0; i < kFountains; ++i) {
            auto fountain = std::make_unique<SpriteFountain>();
            fountain->mSprite = &mSprite;
            const Vector3 centre(float(i % 10) * 40.0f - 180.0f, 0.0f, float(i / 10) * 40.0f);
            fountain->Setup(1, kParticlesPerFountain, kParticlesPerFountain, Matrix43(), centre,
                            10.0f);
            fountain->SetSpeed(0.5f, 0.2f);
            fountain->SetLifetime(1.0e9f);
            fountain->mAcceleration = Vector3(0.0f, 0.0f, -1.0f);
            fountain->mViewerPosition = kViewer;
            fountain->EmitAll();
            fountains.push_back(std::move(fountain));
        }
        return fountains;
    }

    Material mMaterial;
    AnimatedSprite mSprite;
};

// One frame of every fountain, state.iterations() times.
void RunFrames(benchmark::State& state,
               const std::vector<std::unique_ptr<SpriteFountain>>& fountains, bool draw) {
    for (auto _ : state) {
        for (const auto& fountain : fountains) {
            fountain->Update(kFrameSeconds);
            if (draw)
                fountain->Draw();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFountains * kParticlesPerFountain);
}

void BM_FountainUpdate(benchmark::State& state) {
    EffectsBench bench(false);
    RunFrames(state, bench.MakeFountains(), false);
}
BENCHMARK(BM_FountainUpdate)->Unit(benchmark::kMillisecond);

// Particles that live a third of a second: slots die and are refilled every frame.
void BM_FountainUpdateWithChurn(benchmark::State& state) {
    EffectsBench bench(false);
    auto fountains = bench.MakeFountains();
    for (auto& fountain : fountains) {
        fountain->SetLifetime(0.33f);
        fountain->EmitAll();
    }
    RunFrames(state, fountains, false);
}
BENCHMARK(BM_FountainUpdateWithChurn)->Unit(benchmark::kMillisecond);

void BM_FountainUpdateAndDraw(benchmark::State& state) {
    EffectsBench bench(state.range(0) != 0);
    RunFrames(state, bench.MakeFountains(), true);
    state.SetLabel(state.range(0) ? "rasterised" : "calls only");
}
BENCHMARK(BM_FountainUpdateAndDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SpriteDraws(benchmark::State& state) {
    EffectsBench bench(state.range(0) != 0);
    std::vector<Vector3> positions;
    Random::Seed(2u);
    for (int i = 0; i < kSpriteDraws; ++i)
        positions.emplace_back(Random::Around(0.0f, 200.0f), Random::Around(0.0f, 100.0f),
                               Random::Range(0.0f, 200.0f));
    for (auto _ : state) {
        for (int i = 0; i < kSpriteDraws; ++i)
            bench.mSprite.Draw(kViewer - positions[i], positions[i], i);
    }
    state.SetItemsProcessed(state.iterations() * kSpriteDraws);
    state.SetLabel(state.range(0) ? "rasterised" : "calls only");
}
BENCHMARK(BM_SpriteDraws)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Software lighting of a dynamic model's worth of vertices: 100,000 normals under a sun, a
// second directional light and an ambient light.
void BM_LightVertices(benchmark::State& state) {
    constexpr int kVertices = 100000;
    Random::Seed(3u);
    std::vector<Vector3> normals;
    for (int i = 0; i < kVertices; ++i)
        normals.push_back(Normalized(Vector3(Random::Around(0.0f, 1.0f), Random::Around(0.0f, 1.0f),
                                             Random::Around(0.0f, 1.0f))));
    DirectionalLight sun(Vector3(-1.0f, 0.5f, -1.0f), 255, 240, 200);
    DirectionalLight fill(Vector3(1.0f, -0.5f, -0.2f), 60, 60, 90);
    AmbientLight sky(Color(50, 60, 80, 255));
    Light* const lights[] = {&sun, &fill, &sky};
    const Color surface(180, 160, 120, 255);
    std::vector<Color> colors(kVertices);
    for (auto _ : state) {
        for (int i = 0; i < kVertices; ++i) {
            Color color(0, 0, 0, 255);
            for (Light* light : lights)
                light->Illuminate(ZeroVector, normals[i], color, surface, 1);
            colors[i] = color;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kVertices * 3);
}
BENCHMARK(BM_LightVertices)->Unit(benchmark::kMillisecond);

} // namespace
