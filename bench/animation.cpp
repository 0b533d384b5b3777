// Routes across the generated demo map: FindPath between points on opposite sides of the lake
// and the plateau, so that each search runs through the visibility graph, and the passability
// test of a standing unit. Run from the build folder, which holds the game folder. Then a crowd
// of 100 creatures of 10 bones and 300 vertices, each posed from its own frame of a motion and
// skinned into its lit vertices: one iteration is one game frame. Last, 100 of the generated
// demo creatures built by the motion table, each walking at its own phase, advanced and skinned
// through AnimatedModel::Animate.

#include "common/renderer/Direct3DLitVertex.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/RendererManagers.h"
#include "models/AnimatedModel.h"
#include "models/Bone.h"
#include "models/DynamicModel.h"
#include "models/ModelData.h"
#include "models/MotionData.h"
#include "models/MotionTable.h"
#include "terrain/QuadrantFile.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

namespace {

struct DemoMap {
    DemoMap() { ok = file.Open("game/Terrain/demo.ter"); }
    QuadrantFile file;
    bool ok = false;
};

DemoMap& TheMap() {
    static DemoMap map;
    return map;
}

// Each pair's straight line crosses the lake or the plateau.
const std::vector<std::pair<Vector2, Vector2>> kCrossings = {
    {{4850, 1300}, {1300, 4850}}, {{1300, 2600}, {4850, 2500}}, {{3400, 1300}, {3400, 4850}},
    {{2300, 4850}, {2300, 2900}}, {{1300, 3900}, {3300, 3900}}, {{4850, 2500}, {2900, 2500}},
    {{1300, 4850}, {4850, 1300}}, {{3000, 2100}, {3800, 2900}},
};

void FindPathAcrossTheDemoMap(benchmark::State& state) {
    DemoMap& map = TheMap();
    if (!map.ok) {
        state.SkipWithError("game/Terrain/demo.ter not found: run from the build folder");
        return;
    }
    Polyline2 path;
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [from, to] = kCrossings[i % kCrossings.size()];
        benchmark::DoNotOptimize(map.file.FindPath(from, to, path, true));
        ++i;
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}
BENCHMARK(FindPathAcrossTheDemoMap)->Repetitions(5)->ReportAggregatesOnly(true);

void IsPassableOnTheDemoMap(benchmark::State& state) {
    DemoMap& map = TheMap();
    if (!map.ok) {
        state.SkipWithError("game/Terrain/demo.ter not found: run from the build folder");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const Vector2& point = kCrossings[i % kCrossings.size()].first;
        benchmark::DoNotOptimize(map.file.IsPassable(point, 20.0f, true));
        ++i;
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()));
}
BENCHMARK(IsPassableOnTheDemoMap);

constexpr int kBones = 10;
constexpr int kVerticesPerBone = 30;
constexpr int kCreatures = 100;

// A chain of ten bones, each 10 above the one before, with 30 vertices round each.
struct Creature {
    Creature() {
        root = std::make_unique<Bone>();
        root->mName = "Bone0";
        root->mTrack = 0;
        Bone* last = root.get();
        for (int b = 1; b < kBones; ++b) {
            auto bone = std::make_unique<Bone>();
            bone->mName = ("Bone" + std::to_string(b)).c_str();
            bone->mTrack = b;
            bone->mPosition = {0, 0, 10};
            last = last->AddChild(std::move(bone));
        }
        root->AllocateModelLinks(1);
        lit.resize(kBones * kVerticesPerBone);
        VertexCopyMap::Builder litCopies(lit.size());
        Bone* bone = root.get();
        for (int b = 0; b < kBones; ++b, bone = bone->GetChild()) {
            for (int v = 0; v < kVerticesPerBone; ++v) {
                const float angle = float(v) * 0.21f;
                const int index =
                    data.AppendVertex(Vector3(4.0f * std::cos(angle), 4.0f * std::sin(angle),
                                              float(b) * 10.0f + float(v % 5)));
                bone->AddVertex(index, 0);
                litCopies.Add(std::size_t(index), &lit[std::size_t(index)]);
            }
        }
        copies = litCopies.Finish();
        root->Bind(&data, &copies, 0);
    }
    std::unique_ptr<Bone> root;
    ModelData data;
    std::vector<Direct3DLitVertex> lit;
    VertexCopyMap copies;
};

// A 60-frame sway with a key every 6 frames on every bone.
MotionData Sway() {
    MotionData motion(kBones, 60);
    motion.InitRootTrack(1);
    motion.SetRootKey(0, 0, {0, 0, 0});
    for (int t = 0; t < kBones; ++t) {
        motion.InitTrack(t, 10);
        for (int k = 0; k < 10; ++k)
            motion.SetTrackKey(t, k * 6, k, Quat(Vector3(1, 0, 0), 0.2f * std::sin(float(k + t))));
    }
    return motion;
}

void AnimateAndSkinACrowd(benchmark::State& state) {
    std::vector<Creature> crowd(kCreatures);
    const MotionData motion = Sway();
    float time = 0.0f;
    for (auto _ : state) {
        for (int c = 0; c < kCreatures; ++c) {
            const float frame = std::fmod(time + float(c) * 0.7f, 59.0f);
            crowd[std::size_t(c)].root->EvaluateTree({&motion, frame}, 0, true);
        }
        benchmark::DoNotOptimize(crowd[0].lit[5].x);
        time += 0.5f;
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kCreatures);
}
BENCHMARK(AnimateAndSkinACrowd)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The motion list names folders of the game folder: the creatures are built from inside it.
// Each walks at its own phase; empty when the game folder or a creature does not load.
std::vector<std::unique_ptr<AnimatedModel>> WalkingDemoCreatures(benchmark::State& state) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::error_code error;
    std::filesystem::current_path("game", error);
    if (error) {
        state.SkipWithError("game folder not found: run from the build folder");
        return {};
    }
    if (!gRenderer.mMaterialManager)
        gRenderer.mMaterialManager = NewMaterialManager(); // materials, no device
    std::vector<std::unique_ptr<AnimatedModel>> crowd;
    {
        MotionTable& table = GetMotionTable();
        const std::array<std::array<String, 4>, 3> kinds = {{
            {"crawler", "crawler", "crawler1", "crawler2"},
            {"strider", "strider", "strider1", "strider2"},
            {"floater", "floater", "floater1", "floater2"},
        }};
        const char* folders[] = {"Models\\Crawler\\", "Models\\Strider\\", "Models\\Floater\\"};
        for (int c = 0; c < kCreatures; ++c) {
            const auto& kind = kinds[std::size_t(c % 3)];
            std::unique_ptr<AnimatedModel> model(
                table.CreateModel(folders[c % 3], &kind[1], kind[0], 3));
            if (!model)
                break;
            String walk;
            table.GetMotionName(kind[0].GetText(), 1, walk);
            model->mFramesPerSecond = 35.0f;
            model->PlayMotion(walk, true, 0, "", 0.0f);
            model->Animate(0.0f);
            model->Animate(0.037f * float(c)); // each at its own phase
            crowd.push_back(std::move(model));
        }
    }
    std::filesystem::current_path(before, error);
    if (crowd.size() != std::size_t(kCreatures)) {
        state.SkipWithError("the demo creatures did not load");
        return {};
    }
    return crowd;
}

void CountVertices(benchmark::State& state,
                   const std::vector<std::unique_ptr<AnimatedModel>>& crowd) {
    std::int64_t vertices = 0;
    for (const auto& model : crowd)
        vertices += model->GetCurrentModel()->mModelData->mPositions.GetCount();
    state.counters["vertices"] = double(vertices);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * kCreatures);
}

void AnimateTheDemoCreatures(benchmark::State& state) {
    const auto crowd = WalkingDemoCreatures(state);
    if (crowd.empty())
        return;
    float time = 0.037f * float(kCreatures);
    for (auto _ : state) {
        time += 1.0f / 30.0f;
        for (const auto& model : crowd)
            model->Animate(time);
        benchmark::DoNotOptimize(crowd[0]->GetCurrentModel());
    }
    CountVertices(state, crowd);
}
BENCHMARK(AnimateTheDemoCreatures)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same crowd updated with its poses left to the reader, read once every `range(0)`
// updates (as a picture drawn after that many updates): an iteration is one update.
void AnimateTheDemoCreaturesReadEveryFewUpdates(benchmark::State& state) {
    const auto crowd = WalkingDemoCreatures(state);
    if (crowd.empty())
        return;
    const int updatesPerRead = int(state.range(0));
    float time = 0.037f * float(kCreatures);
    int updates = 0;
    std::int64_t reads = 0;
    for (auto _ : state) {
        time += 1.0f / 30.0f;
        for (const auto& model : crowd)
            model->AnimateDeferred(time);
        if (++updates % updatesPerRead == 0) {
            for (const auto& model : crowd)
                model->SettlePose();
            ++reads;
        }
        benchmark::DoNotOptimize(crowd[0]->GetCurrentModel());
    }
    CountVertices(state, crowd);
    state.counters["reads"] = double(reads);
}
BENCHMARK(AnimateTheDemoCreaturesReadEveryFewUpdates)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
