// The models' hot paths: loading a 5,000-face model (reading its cached form, then normals and
// the merge of equal attributes, both quadratic searches pruned by the face bins), building its
// static model, and drawing 200 static models a frame on the renderer's device at 640 x 480,
// with the rasteriser filling the triangles and with the device only taking the calls.

#include "common/renderer/Renderer.h"
#include "models/ModelData.h"
#include "models/StaticModel.h"
#include "platform/graphics/GraphicsEnvironment.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kDrawnModels = 200;

uint8_t NoCameras(int32_t, int32_t) {
    return 1;
}
uint8_t NothingToDestroy() {
    return 1;
}

// A sphere of 2 * segments * (rings - 1) faces, each with three attribute records of its own
// (as a 3DS file gives them), so that the merge has every shared corner to find.
void MakeSphere(ModelData& model, int rings, int segments, float radius) {
    const float pi = std::numbers::pi_v<float>;
    model.mPositions.SetGrowthStep(1024);
    // Vertex 0 is the south pole; the rings follow from index 1 and the north pole comes last. The
    // index arithmetic in `at` depends on this order.
    model.SetVertexXYZ(0, 0, 0, -radius);
    for (int r = 1; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // The angle is measured from the south pole, so r = 1 is the lowest ring. The poles
            // themselves are left out, which makes rings - 1 rings of vertices.
            const float polar = pi * float(r) / float(rings);
            const float azimuth = 2.0f * pi * float(s) / float(segments);
            model.AppendVertex(Vector3(radius * std::sin(polar) * std::cos(azimuth),
                                       radius * std::sin(polar) * std::sin(azimuth),
                                       -radius * std::cos(polar)));
        }
    const int north = model.AppendVertex(Vector3(0, 0, radius));
    // Here r counts from 0 for the lowest ring, one less than in the loop above. The modulo closes
    // the seam: with 50 segments, at(0, 50) is vertex 1, the same as at(0, 0).
    auto at = [&](int r, int s) { return 1 + r * segments + s % segments; };
    std::vector<std::array<int, 3>> triangles;
    for (int s = 0; s < segments; ++s) {
        // The two caps list their corners in opposite senses so that both wind counter-clockwise
        // seen from outside, as the side faces do.
        triangles.push_back({0, at(0, s + 1), at(0, s)});
        triangles.push_back({north, at(rings - 2, s), at(rings - 2, s + 1)});
        // There are rings - 2 bands between the rings, each with two triangles a segment. For 51
        // rings and 50 segments that is 4900 side faces, and the 100 cap faces make 5000.
        for (int r = 0; r + 2 < rings; ++r) {
            triangles.push_back({at(r, s), at(r, s + 1), at(r + 1, s + 1)});
            triangles.push_back({at(r, s), at(r + 1, s + 1), at(r + 1, s)});
        }
    }
    model.mFaces.SetSize(int(triangles.size()));
    model.mAttributes.SetSize(int(triangles.size()) * 3);
    for (size_t f = 0; f < triangles.size(); ++f) {
        Face& face = model.mFaces[int(f)];
        face.SetVertexIndices(triangles[f][0], triangles[f][1], triangles[f][2]);
        face.SetAttributeIndices(int(f) * 3, int(f) * 3 + 1, int(f) * 3 + 2);
    }
    model.PointOwnersHere();
    model.ComputeBounds();
}

// The model is written to a string in memory, so the loading benchmark reads no file from disk.
std::string CachedSphere(int rings, int segments) {
    ModelData model;
    MakeSphere(model, rings, segments, 20.0f);
    std::ostringstream out;
    model.Write(out);
    return out.str();
}

void BM_LoadModel5000Faces(benchmark::State& state) {
    const std::string cache = CachedSphere(51, 50); // 5,000 faces
    for (auto _ : state) {
        std::istringstream in(cache);
        // A new stream and a new model for each iteration, because reading uses up the stream and
        // Clean and Optimize work on the model in place. Their construction and destruction count
        // towards the time.
        ModelData model;
        model.Read(in);
        model.Clean();
        model.Optimize();
        benchmark::DoNotOptimize(model.mAttributes.GetCount());
    }
    // The load is repeated once outside the timed loop to fill the counters. The sphere starts
    // with 15000 attribute records, three to a face, against which the count after the merge can
    // be judged.
    std::istringstream in(cache);
    ModelData model;
    model.Read(in);
    state.counters["faces"] = model.mFaces.GetCount();
    model.Clean();
    model.Optimize();
    state.counters["attributes after"] = model.mAttributes.GetCount();
}
BENCHMARK(BM_LoadModel5000Faces)->Unit(benchmark::kMillisecond);

void BM_BuildStaticModel5000Faces(benchmark::State& state) {
    // The model is loaded and optimised once, ahead of the loop, so the figure covers Build and
    // the life of the static model alone.
    std::istringstream in(CachedSphere(51, 50));
    ModelData model;
    model.Read(in);
    model.Clean();
    model.Optimize();
    for (auto _ : state) {
        StaticModel built;
        built.Build(&model, nullptr);
        benchmark::DoNotOptimize(built.OpaqueMeshes().size());
    }
}
BENCHMARK(BM_BuildStaticModel5000Faces)->Unit(benchmark::kMillisecond);

// 200 models of 320 faces (two materials) in a grid before the viewer, one frame an iteration.
void DrawStaticModels(benchmark::State& state, bool rasterize) {
    // The environment is reset before the flag is set and the renderer started, and again at the
    // end, so the two drawing benchmarks do not inherit each other's settings.
    platform::ResetGraphicsEnvironment();
    platform::Graphics().rasterize = rasterize;
    gRenderer.Initialize(0, nullptr, NoCameras, NothingToDestroy);
    gRenderer.Window(640, 480);
    gRenderer.SetFarPlane(3000.0f);
    const Vector3 viewer(0.0f, -700.0f, 350.0f);
    // The direction is the vector from the viewer to the origin, (0, 700, -350). The viewer is
    // about 783 units from the origin, well inside the far plane of 3000.
    gRenderer.SetViewFromDirection(viewer, Vector3(0, 0, 0) - viewer, UnitZ);
    {
        // The models live in an inner block so that they are destroyed before ReleaseAll takes the
        // renderer down.
        ModelData model;
        MakeSphere(model, 9, 20, 12.0f);
        model.Clean();
        model.Optimize();
        // Faces alternate between two colours, even ones with 90 and odd ones with 200 as the
        // first component, which gives the build two materials to separate.
        for (int f = 0; f < model.mFaces.GetCount(); ++f)
            model.mFaces[f].SetMaterial(gRenderer.GetColorMaterial(f % 2 ? 200 : 90, 120, 60));
        StaticModel built;
        built.Build(&model, nullptr);
        std::vector<Vector3> places;
        // Twenty columns by ten rows, 40 units apart: model 0 stands at (-400, -200) and model 199
        // at (360, 160).
        for (int i = 0; i < kDrawnModels; ++i)
            places.emplace_back(float(i % 20 - 10) * 40.0f, float(i / 20 - 5) * 40.0f, 0.0f);
        const Quat upright;
        const Vector3 unit(1, 1, 1);
        // One scene spans all the iterations, so beginning and ending it is not part of a frame's
        // cost.
        gRenderer.BeginScene();
        uint32_t drawn = 0;
        for (auto _ : state) {
            gRenderer.ClearViewport();
            // Cleared each frame so that the counter reports a single frame and not the whole run.
            // Two hundred models of 320 faces come to 64000 triangles if all of them are counted.
            gRenderer.mTrianglesDrawn = 0;
            for (const Vector3& place : places)
                built.RenderAt(place, upright, unit);
            drawn = gRenderer.mTrianglesDrawn;
        }
        gRenderer.EndScene();
        // Computed from the number of meshes, taking one draw call for each mesh of each model; it
        // is not counted by the renderer.
        state.counters["draw calls a frame"] =
            double(kDrawnModels * (built.OpaqueMeshes().size() + built.TranslucentMeshes().size()));
        state.counters["triangles a frame"] = drawn;
        state.counters["frames/s"] =
            benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    }
    gRenderer.ReleaseAll();
    platform::ResetGraphicsEnvironment();
}

void BM_Draw200StaticModels(benchmark::State& state) {
    DrawStaticModels(state, true);
}
BENCHMARK(BM_Draw200StaticModels)->Unit(benchmark::kMillisecond);

// The same scene without filling triangles; the gap between this and BM_Draw200StaticModels is
// what the rasteriser costs.
void BM_Draw200StaticModelsCallsOnly(benchmark::State& state) {
    DrawStaticModels(state, false);
}
BENCHMARK(BM_Draw200StaticModelsCallsOnly)->Unit(benchmark::kMillisecond);

} // namespace
