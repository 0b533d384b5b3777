// Walks across quadrant corners, where the meshes of the quadrants ahead are built before the
// viewer crosses: every frame of the walk must be the frame an engine that starts at that place
// draws, and the frames that cross build nothing.

#include "terrain/TerrainSettings.h"
#include "tests/common/renderer/RendererTestFixture.h"
#include "tests/terrain/TerrainEngineFixture.h"

#include <algorithm>
#include <tuple>
#include <vector>

using platform::DeviceCall;

namespace {

bool SameCall(const DeviceCall& a, const DeviceCall& b) {
    return a.kind == b.kind && a.state == b.state && a.value == b.value &&
           a.vertexCount == b.vertexCount && a.vertices == b.vertices && a.indices == b.indices;
}

// The draw calls of a frame in a fixed order. The render states in between are left out, since
// the renderer sends only those that change and so depends on what was drawn before; the order
// is left out since the quadrants are drawn by cache slot, and a walk fills the slots in
// another order than a start does.
std::vector<DeviceCall> DrawCalls(const std::vector<DeviceCall>& calls) {
    std::vector<DeviceCall> draws;
    for (const DeviceCall& call : calls)
        if (call.kind == platform::DeviceCallKind::DrawPrimitive ||
            call.kind == platform::DeviceCallKind::DrawIndexedPrimitive)
            draws.push_back(call);
    std::sort(draws.begin(), draws.end(), [](const DeviceCall& a, const DeviceCall& b) {
        return std::tie(a.kind, a.state, a.value, a.vertices, a.indices) <
               std::tie(b.kind, b.state, b.value, b.vertices, b.indices);
    });
    return draws;
}

class TerrainCrossingTest : public renderer_test::RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        ASSERT_TRUE(StartWindowed(640, 480));
        UseTerrainTestProjection();
        gTerrainSettings.terrainLod = 3;
    }

    std::vector<DeviceCall> Draw(TerrainEngine& engine, const Vector3& eye) {
        engine.Update(0.0f);
        engine.SetViewpointMatrix(eye, LookAtView(eye, eye + Vector3(600, 300, -200)));
        mRecorder.Clear();
        engine.Render();
        return DrawCalls(mRecorder.Calls());
    }

    // Walks the points in order; each frame is compared with a fresh engine's at the same place.
    // With `prepared`, the frames that cross must find their quadrants built. Returns how many
    // frames moved the quadrant block.
    int Walk(TerrainEngine& walker, const std::vector<Vector3>& eyes, bool prepared) {
        int crossings = 0, lastColumn = -1, lastRow = -1;
        for (const Vector3& eye : eyes) {
            const std::uint32_t built = walker.GetQuadrantBuildCount();
            const std::vector<DeviceCall> walked = Draw(walker, eye);
            int column = 0, row = 0;
            walker.GetAtlas()->GetViewQuadrant(column, row);
            if (lastColumn >= 0 && (column != lastColumn || row != lastRow)) {
                ++crossings;
                if (prepared) {
                    EXPECT_EQ(walker.GetQuadrantBuildCount(), built)
                        << "the crossing at " << eye.x << ", " << eye.y << " built its quadrants";
                }
            }
            lastColumn = column;
            lastRow = row;
            auto fresh = LoadEngine(GeneratedMap("demo.ter"));
            if (!fresh)
                return crossings;
            const std::vector<DeviceCall> scratch = Draw(*fresh, eye);
            EXPECT_GT(walked.size(), 10u);
            bool same = walked.size() == scratch.size();
            for (size_t i = 0; same && i < walked.size(); ++i)
                same = SameCall(walked[i], scratch[i]);
            EXPECT_TRUE(same) << "the frame at " << eye.x << ", " << eye.y
                              << " differs from the one drawn from scratch";
        }
        return crossings;
    }
};

} // namespace

TEST_F(TerrainCrossingTest, EveryFrameOfAWalkAcrossQuadrantCornersEqualsTheFrameDrawnFromScratch) {
    auto walker = LoadEngine(GeneratedMap("demo.ter"));
    ASSERT_TRUE(walker);
    // Across the corner (2048, 1024) diagonally, along the border x = 2048 a while, then back
    // over the corner: quadrants come, go and come again.
    std::vector<Vector3> eyes;
    for (float t = 0.0f; t <= 640.0f; t += 32.0f)
        eyes.emplace_back(1728.0f + t, 704.0f + t, 300.0f);
    for (float y = 1344.0f; y <= 1600.0f; y += 32.0f)
        eyes.emplace_back(2050.0f, y, 300.0f);
    for (float t = 640.0f; t >= 0.0f; t -= 32.0f)
        eyes.emplace_back(1728.0f + t, 704.0f + t, 300.0f);
    EXPECT_GE(Walk(*walker, eyes, true), 2);
}

TEST_F(TerrainCrossingTest, DetailForcedOnAQuadrantIsGoneWhenItComesBackAsFromScratch) {
    auto walker = LoadEngine(GeneratedMap("demo.ter"));
    ASSERT_TRUE(walker);
    const std::vector<DeviceCall> before = Draw(*walker, Vector3(2300.0f, 1300.0f, 300.0f));
    walker->ForceHighDetail(Vector3(2100.0f, 1100.0f, 0.0f), Vector3(2600.0f, 1600.0f, 0.0f));
    EXPECT_NE(Draw(*walker, Vector3(2300.0f, 1301.0f, 300.0f)).size(), before.size());
    // Away far enough that the forced quadrants leave the block (the quadrants near the way
    // are prepared meanwhile), then back over their borders.
    for (float x = 2300.0f; x <= 4300.0f; x += 100.0f)
        Draw(*walker, Vector3(x, 1300.0f, 300.0f));
    std::vector<Vector3> eyes;
    for (float x = 4300.0f; x >= 2300.0f; x -= 100.0f)
        eyes.emplace_back(x, 1300.0f, 300.0f);
    EXPECT_GE(Walk(*walker, eyes, false), 2);
}

TEST_F(TerrainCrossingTest, AfterCrossingsEveryNodeLinksToTheNodesBesideIt) {
    auto walker = LoadEngine(GeneratedMap("demo.ter"));
    ASSERT_TRUE(walker);
    for (float t = 0.0f; t <= 1400.0f; t += 100.0f)
        Draw(*walker, Vector3(1728.0f + t, 704.0f + t, 300.0f));
    const Atlas& atlas = *walker->GetAtlas();
    int checked = 0;
    for (int slot = 0; slot < Atlas::kSlots; ++slot) {
        int column = 0, row = 0;
        atlas.GetSlotQuadrant(slot, column, row);
        TerrainMesh& mesh = walker->GetMesh(slot);
        for (int i = 0; i < terrain_format::kNodeCount; ++i) {
            const TerrainNode& node = mesh.GetNode(i);
            const int side = node.Side();
            const int x = column * 64 + node.mCorners[0][0], y = row * 64 + node.mCorners[0][1];
            const int beside[4][2] = {{x, y - side}, {x + side, y}, {x, y + side}, {x - side, y}};
            for (int j = 0; j < 4; ++j) {
                const int bx = beside[j][0], by = beside[j][1];
                const int other = bx < 0 || by < 0 ? -1 : atlas.GetQuadrantSlot(bx / 64, by / 64);
                const TerrainNode* link = node.mNeighbours[j];
                if (other < 0) {
                    EXPECT_EQ(link, nullptr) << slot << " " << i << " " << j;
                    continue;
                }
                const TerrainNode* root = walker->GetMesh(other).GetRoot();
                ASSERT_TRUE(link && link >= root && link < root + terrain_format::kNodeCount)
                    << "node " << i << " of slot " << slot << ", side " << j;
                EXPECT_EQ(link->mLevel, node.mLevel);
                EXPECT_EQ(link->mCorners[0][0], bx % 64);
                EXPECT_EQ(link->mCorners[0][1], by % 64);
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 9 * terrain_format::kNodeCount * 3);
}
