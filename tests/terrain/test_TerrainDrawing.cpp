// The terrain frame on the recording device: the level selection at the finest and the default
// detail, fans that close every crack between levels, the wireframe, and the triangle count.

#include "terrain/TerrainSettings.h"
#include "tests/common/renderer/RendererTestFixture.h"
#include "tests/terrain/TerrainEngineFixture.h"

#include <cstring>
#include <map>
#include <numeric>
#include <set>

using platform::DeviceCall;
using platform::DeviceCallKind;

namespace {

// The terrain part of one recorded frame. Fans keep their vertex positions in the order drawn,
// with the shared corner first; line strips are only counted, since the wireframe test needs no
// more than their number.
struct Drawn {
    std::vector<std::vector<Vector3>> fans;
    int lineStrips = 0;
};

// Filters by vertex type before primitive type: only untransformed lit vertices pass, so
// screen-space draws such as the cloud strips never reach the fans. Positions come straight from
// the vertex bytes in stored order, and a call's indices are not consulted.
Drawn Collect(const platform::CallRecorder& recorder) {
    Drawn drawn;
    for (const DeviceCall& call : recorder.Calls()) {
        if (call.kind != DeviceCallKind::DrawPrimitive &&
            call.kind != DeviceCallKind::DrawIndexedPrimitive)
            continue;
        if (call.value != platform::D3DVT_LVERTEX)
            continue;
        if (call.state == platform::D3DPT_LINESTRIP) {
            ++drawn.lineStrips;
            continue;
        }
        if (call.state != platform::D3DPT_TRIANGLEFAN)
            continue;
        std::vector<Vector3> fan;
        for (std::uint32_t i = 0; i < call.vertexCount; ++i) {
            platform::LVertex v;
            // The recorder holds vertices as raw bytes, 32 to a vertex, so they are copied out
            // rather than read through a cast pointer.
            std::memcpy(&v, &call.vertices[size_t(i) * 32], 32);
            fan.emplace_back(v.x, v.y, v.z);
        }
        drawn.fans.push_back(fan);
    }
    return drawn;
}

// Triangle edges of the fans with a drawn vertex strictly inside them (T-junctions, where
// cracks open); each position must have one height wherever it is drawn.
int CountSplitEdges(const Drawn& drawn) {
    int split = 0;
    std::map<std::pair<int, int>, float> heights;
    for (const auto& fan : drawn.fans)
        for (const Vector3& v : fan) {
            const auto key = std::make_pair(int(v.x), int(v.y));
            // emplace leaves an existing entry alone, so the first height seen at a position stays
            // and every later one must equal it exactly.
            const auto [it, added] = heights.emplace(key, v.z);
            EXPECT_TRUE(added || it->second == v.z) << v.x << "," << v.y;
        }
    int tested = 0;
    for (const auto& fan : drawn.fans) {
        // A fan of n vertices holds the n - 2 triangles (0, k, k + 1). Edges are taken per
        // triangle, so an edge shared by two triangles is tested, and counted, twice.
        for (size_t k = 1; k + 1 < fan.size(); ++k) {
            const Vector3* corners[3] = {&fan[0], &fan[k], &fan[k + 1]};
            for (int e = 0; e < 3; ++e) {
                const Vector3& a = *corners[e];
                const Vector3& b = *corners[(e + 1) % 3];
                const int dx = int(b.x - a.x) / 16, dy = int(b.y - a.y) / 16;
                // In units of 16, the gcd tells how many equal steps between grid points the edge
                // has. From (0, 0) to (64, 32), dx is 4, dy is 2 and g is 2, which leaves one
                // inner point, (32, 16). With g at 1 there is none and the loop does not run.
                const int g = std::gcd(std::abs(dx), std::abs(dy));
                for (int i = 1; i < g; ++i) {
                    const auto key =
                        std::make_pair(int(a.x) + 16 * dx / g * i, int(a.y) + 16 * dy / g * i);
                    if (heights.count(key)) {
                        ++split;
                        // One vertex is enough: an edge counts once however many vertices split
                        // it.
                        break;
                    }
                }
                ++tested;
            }
        }
    }
    // Without this a frame that drew no fans would pass as free of cracks.
    EXPECT_GT(tested, 0);
    return split;
}

void ExpectNoCracks(const Drawn& drawn) {
    EXPECT_EQ(CountSplitEdges(drawn), 0);
}

// Gives each test an engine of its own on the demo map, so clouds, wireframe and transitions
// changed on it end with the test. The settings are global and outlive it, so they have to be put
// back.
class TerrainDrawingTest : public renderer_test::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        ASSERT_TRUE(StartWindowed(640, 480));
        UseTerrainTestProjection();
        mEngine = LoadEngine(GeneratedMap("demo.ter"));
        // A fatal failure here makes gtest skip the test body, so the tests use mEngine without
        // checking it.
        ASSERT_TRUE(mEngine);
    }
    void TearDown() override {
        mEngine.reset();
        // The level is global, and a test may have left it at 0.
        gTerrainSettings.terrainLod = 3;
        RendererTest::TearDown();
    }

    Drawn Frame(int lod, const Vector3& eye, const Vector3& target) {
        gTerrainSettings.terrainLod = lod;
        mEngine->Update(0.0f);
        mEngine->SetViewpointMatrix(eye, LookAtView(eye, target));
        // Cleared after the viewpoint is set and just before rendering, so that Collect sees the
        // calls of Render alone.
        mRecorder.Clear();
        mTriangles = mEngine->Render();
        return Collect(mRecorder);
    }

    // The clouds alone, seen as the renderer and the terrain both see them from eye.
    void DrawCloudsFrom(const Vector3& eye, const Vector3& target) {
        // Run for its effect on the engine's viewpoint; the terrain it draws is dropped by the
        // second Clear below.
        Frame(3, eye, target);
        Matrix43 view;
        view.LookAt(eye, target, Vector3(0.0f, 0.0f, 1.0f));
        gRenderer.SetViewMatrix(view);
        mRecorder.Clear();
        mEngine->DrawClouds(eye, target);
    }

    std::unique_ptr<TerrainEngine> mEngine;
    std::uint32_t mTriangles = 0;
};

} // namespace

TEST_F(TerrainDrawingTest, AtTheFinestDetailEveryDrawnNodeIsOneCell) {
    const Drawn drawn = Frame(0, Vector3(2500, 2500, 300), Vector3(3100, 2800, 100));
    ASSERT_GT(drawn.fans.size(), 100u);
    for (const auto& fan : drawn.fans) {
        // Four vertices are the bare square, with fan[0] and fan[2] at opposite corners, so the
        // differences below are the node's side.
        ASSERT_EQ(fan.size(), 4u);
        EXPECT_EQ(std::fabs(fan[2].x - fan[0].x), 16.0f);
        EXPECT_EQ(std::fabs(fan[2].y - fan[0].y), 16.0f);
    }
    EXPECT_EQ(mTriangles, 2 * drawn.fans.size());
    ExpectNoCracks(drawn);
}

TEST_F(TerrainDrawingTest, AtTheDefaultDetailCoarseNodesTakeInTheirFinerNeighboursVertices) {
    for (const auto& view : {std::make_pair(Vector3(2500, 2500, 300), Vector3(3100, 2800, 100)),
                             std::make_pair(Vector3(1100, 1200, 500), Vector3(2000, 2300, 60)),
                             std::make_pair(Vector3(3000, 3000, 900), Vector3(3300, 3400, 0))}) {
        const Drawn drawn = Frame(3, view.first, view.second);
        ASSERT_GT(drawn.fans.size(), 10u);
        size_t larger = 0, transitions = 0, triangles = 0;
        for (const auto& fan : drawn.fans) {
            triangles += fan.size() - 2;
            // Vertices beyond the four corners are those taken in from finer neighbours.
            if (fan.size() > 4)
                ++transitions;
            if (std::fabs(fan[2].x - fan[0].x) > 16.0f)
                ++larger;
        }
        // Both kinds must occur, or the crack check would have no change of level to look at.
        EXPECT_GT(larger, 0u);
        EXPECT_GT(transitions, 0u);
        EXPECT_EQ(mTriangles, triangles);
        ExpectNoCracks(drawn);
    }
}

TEST_F(TerrainDrawingTest, WithoutTransitionsCoarseNodesLeaveCracks) {
    mEngine->ToggleTransitions();
    const Drawn drawn = Frame(3, Vector3(2500, 2500, 300), Vector3(3100, 2800, 100));
    for (const auto& fan : drawn.fans)
        EXPECT_EQ(fan.size(), 4u);
    // Also shows that CountSplitEdges does find cracks, which gives the zero expected elsewhere
    // its meaning.
    EXPECT_GT(CountSplitEdges(drawn), 0);
}

TEST_F(TerrainDrawingTest, TheWireframeDrawsLinesOnlyAndAnUnchangedViewKeepsItsSelection) {
    mEngine->mWireframe = true;
    const Drawn drawn = Frame(3, Vector3(2500, 2500, 300), Vector3(3100, 2800, 100));
    EXPECT_TRUE(drawn.fans.empty());
    EXPECT_GT(drawn.lineStrips, 100);
    // The stamp moves only when the selection is made anew: the same view again leaves it, and one
    // unit along x adds one.
    const std::int16_t stamp = mEngine->GetFrameStamp();
    Frame(3, Vector3(2500, 2500, 300), Vector3(3100, 2800, 100));
    EXPECT_EQ(mEngine->GetFrameStamp(), stamp);
    Frame(3, Vector3(2501, 2500, 300), Vector3(3100, 2800, 100));
    EXPECT_EQ(mEngine->GetFrameStamp(), stamp + 1);
}

TEST_F(TerrainDrawingTest, FogFollowsTheSkyAndTheSettings) {
    Frame(3, Vector3(2500, 2500, 300), Vector3(3100, 2800, 100));
    EXPECT_EQ(mRecorder.LastRenderState(platform::D3DRENDERSTATE_FOGENABLE), 1);
    gTerrainSettings.fogOn = false;
    Frame(3, Vector3(2500, 2500, 301), Vector3(3100, 2800, 100));
    // Restored before the check because TearDown resets the detail level but not the fog.
    gTerrainSettings.fogOn = true;
    EXPECT_EQ(mRecorder.LastRenderState(platform::D3DRENDERSTATE_FOGENABLE), 0);
}

// The cloud strips drawn: screen-space vertices in a triangle strip.
std::vector<std::vector<platform::TLVertex>> CloudStrips(const platform::CallRecorder& recorder) {
    std::vector<std::vector<platform::TLVertex>> strips;
    for (const DeviceCall& call : recorder.Calls()) {
        if (call.kind != DeviceCallKind::DrawPrimitive || call.value != platform::D3DVT_TLVERTEX ||
            call.state != platform::D3DPT_TRIANGLESTRIP)
            continue;
        std::vector<platform::TLVertex> strip(call.vertexCount);
        std::memcpy(strip.data(), call.vertices.data(), strip.size() * sizeof(platform::TLVertex));
        strips.push_back(strip);
    }
    return strips;
}

TEST_F(TerrainDrawingTest, CloudsAreDrawnAboveTheHorizonFromTheCloudHeight) {
    mEngine->mCloudValues[0] = 500.0f; // the scenario's kept value: never the height
    mEngine->mCloudValues[1] = 1.0f / 1600.0f;
    struct Case {
        const char* view;
        float height;
        Vector3 target;
        bool drawn;
    };
    const Vector3 eye(2500, 2500, 300);
    // The eye is at height 300. A layer at 600 shows while the horizon is on screen; the last view
    // falls 1300 over a distance of 100, about 86 degrees down, and leaves no sky.
    for (const Case& c : {Case{"level, no cloud height", -1.0f, Vector3(3500, 2500, 300), false},
                          Case{"level", 600.0f, Vector3(3500, 2500, 300), true},
                          Case{"down a little", 600.0f, Vector3(3500, 2500, 100), true},
                          Case{"steeply down", 600.0f, Vector3(2600, 2500, -1000), false}}) {
        SCOPED_TRACE(c.view);
        mEngine->mCloudValues[2] = c.height;
        DrawCloudsFrom(eye, c.target);
        const auto strips = CloudStrips(mRecorder);
        ASSERT_EQ(strips.size(), c.drawn ? 1u : 0u);
        if (!c.drawn)
            continue;
        const std::vector<platform::TLVertex>& strip = strips[0];
        // Two vertices a row, one row for every 32 screen rows down to the horizon.
        ASSERT_GE(strip.size(), 4u);
        ASSERT_EQ(strip.size() % 2, 0u);
        const float horizon = strip.back().sy;
        // 240 is the middle of the 480 rows, where a level view has its horizon; looking down
        // moves it up the screen, to a smaller sy.
        EXPECT_LE(horizon, 240.0f);
        // A horizon at 240 gives 241 / 32 = 7 rows, thus 14 vertices. Two rows are the least that
        // make a strip with any area.
        EXPECT_EQ(int(strip.size()) / 2, std::max(2, int(horizon + 1.01f) / 32));
        for (size_t i = 0; i < strip.size(); ++i) {
            // Even vertices lie at the left edge and odd ones at the right, each 1.01 pixels
            // inside the 640 wide window.
            EXPECT_EQ(strip[i].sx, i % 2 == 0 ? 1.01f : 640.0f - 1.01f);
            EXPECT_GT(strip[i].rhw, 0.0f);
        }
        // The layer thins out towards the horizon, where it lies further away.
        EXPECT_GT(strip.front().specular >> 24, strip.back().specular >> 24);
        // The top row looks up at the layer near the eye; the horizon row meets it far ahead.
        const float overEye = eye.x / 1600.0f;
        // overEye is 2500 / 1600 = 1.5625, the coordinate straight above the eye, so the distance
        // from it grows with the distance of the layer.
        EXPECT_LT(std::fabs(strip.front().tu - overEye), std::fabs(strip.back().tu - overEye));
    }
}

TEST_F(TerrainDrawingTest, CloudTextureCoordinatesScrollWithTheOffsets) {
    const Vector3 eye(2500, 2500, 300), target(3500, 2500, 300);
    mEngine->mCloudValues[2] = 600.0f;
    mEngine->mCloudValues[1] = 1.0f / 1600.0f;
    DrawCloudsFrom(eye, target);
    const auto before = CloudStrips(mRecorder);
    // Two different offsets, so that mixing up the axes would fail the test.
    mEngine->mCloudOffset[0] = 0.25f;
    mEngine->mCloudOffset[1] = 0.5f;
    DrawCloudsFrom(eye, target);
    const auto after = CloudStrips(mRecorder);
    ASSERT_EQ(before.size(), 1u);
    ASSERT_EQ(after.size(), 1u);
    // The view is the same in both draws, so equal indices stand for the same screen point.
    ASSERT_EQ(before[0].size(), after[0].size());
    for (size_t i = 0; i < before[0].size(); ++i) {
        // A plain difference works only because the coordinates are not wrapped into 0 to 1.
        EXPECT_NEAR(after[0][i].tu - before[0][i].tu, 0.25f, 1e-3f);
        EXPECT_NEAR(after[0][i].tv - before[0][i].tv, 0.5f, 1e-3f);
    }
}
