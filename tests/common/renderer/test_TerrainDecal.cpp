/*
 * Checks how a TerrainDecal turns two world corners into a grid of lit vertices laid on the
 * ground, draws that grid as triangle strips, and passes its extent to the terrain quadrants
 * beneath it. The fixture installs a QuadrantTerrain as the height query, so Build reads heights
 * from a known formula, while UpdateQuadrants and CheckQuadrants meet quadrants whose cached state
 * the test controls. Tests that draw start a window first, clear the recorder and then read back
 * the device calls.
 */
#include "RendererTestFixture.h"

#include "common/renderer/Material.h"
#include "common/renderer/TerrainDecal.h"
#include "common/renderer/TerrainHeightFunction.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using namespace platform;
using namespace renderer_test;

namespace {

using QuadrantIndex = std::pair<int, int>;

// A height field of 1024-unit quadrants that records what the decal tells it.
class QuadrantTerrain : public TerrainHeightFunction {
public:
    using TerrainHeightFunction::TerrainHeightFunction;

    // Without the sign test, a coordinate of -1024 or lower would give a negative index. Otherwise
    // the quotient is cut down: 1000 gives 0, 1100 gives 1 and 2040 still gives 1.
    int WorldToQuadrant(float coordinate) const override {
        return coordinate < 0.0f ? 0 : static_cast<int>(coordinate / 1024.0f);
    }
    // A slot of -1 means the quadrant is not cached. mUncached starts at {-1, -1}, which matches
    // no quadrant a coordinate maps to, so all count as cached until a test names one.
    int GetQuadrantSlot(int column, int row) const override {
        return QuadrantIndex(column, row) == mUncached ? -1 : 0;
    }
    // Calls append in order, so a quadrant told twice shows up twice, while the extents keep just
    // the values of the latest call.
    void ForceHighDetailInQuadrant(int column, int row, const Vector3& extentMin,
                                   const Vector3& extentMax) override {
        mForced.emplace_back(column, row);
        mForcedMin = extentMin;
        mForcedMax = extentMax;
    }

    std::vector<QuadrantIndex> mForced;
    Vector3 mForcedMin{0, 0, 0}, mForcedMax{0, 0, 0};
    QuadrantIndex mUncached{-1, -1};
};

// Heights that tell the corners apart: x / 16 + 10 y / 16 + 5, floor 0.
class TerrainDecalTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        SetTerrainHeightQuery(&mTerrain);
    }
    // The query is cleared before the base class tears down, so no pointer to mTerrain is left
    // behind when the fixture is destroyed.
    void TearDown() override {
        SetTerrainHeightQuery(nullptr);
        RendererTest::TearDown();
    }

    QuadrantTerrain mTerrain{[](float x, float y) { return x / 16.0f + 10.0f * y / 16.0f + 5.0f; },
                             0.0f};
    TerrainDecal mDecal;
};

// A strip alternates between its two rows, so the middle row is stored twice: as side 1 of strip 0
// and as side 0 of strip 1. Three rows give 2 strips of 3 * 2 = 6 vertices.
TEST_F(TerrainDecalTest, CornersRoundToTheNearestEvenCellAndEachStripPairsTwoRows) {
    mDecal.Build(Vector3(0.0f, 0.0f, 0.0f), Vector3(40.0f, 40.0f, 0.0f)); // 2.5 rounds to 2
    ASSERT_EQ(mDecal.mColumns, 3);
    ASSERT_EQ(mDecal.mRows, 3);
    EXPECT_EQ(mDecal.mStripCount, 2);
    EXPECT_EQ(mDecal.mVerticesPerStrip, 6);
    ASSERT_EQ(mDecal.GetVertexCount(), 12);
    // The extent follows the rounded grid, not the corner passed in: 2 cells of 16 units end at 32
    // although 40 was asked for.
    EXPECT_EQ(mDecal.mExtentMax, Vector3(32.0f, 32.0f, 0.0f));
    const Direct3DLitVertex* v = mDecal.GetVertices();
    for (int strip = 0; strip < 2; ++strip) {
        for (int column = 0; column < 3; ++column) {
            for (int side = 0; side < 2; ++side) {
                SCOPED_TRACE(testing::Message() << strip << ", " << column << ", " << side);
                const int row = strip + side;
                // Strip 1, column 2, side 1 gives 6 + 4 + 1 = 11, the last of the 12 vertices.
                const Direct3DLitVertex& vertex = v[strip * 6 + column * 2 + side];
                EXPECT_FLOAT_EQ(vertex.x, 16.0f * column);
                EXPECT_FLOAT_EQ(vertex.y, 16.0f * row);
                // The final 1 lifts the decal off the ground: at column 2, row 2 the ground is 2 +
                // 20 + 5 = 27 and the vertex lies at 28.
                EXPECT_FLOAT_EQ(vertex.z, column + 10.0f * row + 5.0f + 1.0f);
                // Texture coordinates divide by the 2 cells, not the 3 corners, so they reach
                // exactly 1 at the far edge.
                EXPECT_FLOAT_EQ(vertex.tu, column / 2.0f);
                EXPECT_FLOAT_EQ(vertex.tv, row / 2.0f);
                EXPECT_EQ(vertex.GetColor(), Color::White);
            }
        }
    }
}

TEST_F(TerrainDecalTest, HeightsKeepAboveTheFloorLevel) {
    // The fixture's own heights start at 5 and never come near the floor here, so a ramp that
    // begins below it takes their place.
    QuadrantTerrain ramp([](float x, float) { return x / 16.0f - 1.0f; }, 0.0f);
    SetTerrainHeightQuery(&ramp);
    mDecal.Build(Vector3(0.0f, 0.0f, 0.0f), Vector3(48.0f, 16.0f, 0.0f));
    ASSERT_EQ(mDecal.mColumns, 4);
    // Ground -1, 0, 1, 2 against floor + 1 = 1: the lower ones lie at 1, the rest rise by 1.
    const float expected[4] = {1.0f, 1.0f, 2.0f, 3.0f};
    // Even indexes are the first row of the single strip. The ramp ignores y, so these four
    // heights speak for the second row too.
    for (int column = 0; column < 4; ++column)
        EXPECT_FLOAT_EQ(mDecal.GetVertices()[column * 2].z, expected[column]) << column;
}

// 500 / 16 = 31.25 would need 32 corners, so both axes hit the limit. 18 corners leave 17 cells:
// 17 strips of 36 vertices, ending at 17 * 16 = 272.
TEST_F(TerrainDecalTest, ALargeDecalIsLimitedToEighteenCornersEachWay) {
    mDecal.Build(Vector3(0.0f, 0.0f, 0.0f), Vector3(500.0f, 500.0f, 0.0f));
    EXPECT_EQ(mDecal.mColumns, 18);
    EXPECT_EQ(mDecal.mRows, 18);
    EXPECT_EQ(mDecal.GetVertexCount(), 17 * 36);
    EXPECT_EQ(mDecal.mExtentMax, Vector3(272.0f, 272.0f, 0.0f));
}

TEST_F(TerrainDecalTest, FewerThanTwoCornersEitherWayLeaveItEmpty) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A span of 7 units is 0.44 of a cell and rounds to 0, which leaves one corner and no strip.
    // NaN and 1e30 / 16 do not fit an int, so a cell count cannot simply be cast from them.
    const std::pair<Vector3, Vector3> spans[] = {
        {{0, 0, 0}, {7, 100, 0}},     // one column
        {{0, 0, 0}, {100, 7, 0}},     // one row
        {{40, 40, 0}, {0, 0, 0}},     // the wrong way round
        {{nan, 0, 0}, {100, 100, 0}}, // nowhere
        {{0, 0, 0}, {1e30f, 100, 0}},
    };
    // With a material set and the window running, the empty grid is the one thing left to keep
    // Draw from issuing calls.
    Material material;
    mDecal.mMaterial = &material;
    ASSERT_TRUE(StartWindowed());
    for (const auto& [first, second] : spans) {
        mDecal.Build(Vector3(0, 0, 0), Vector3(64, 64, 0)); // replaced by the empty one
        mDecal.Build(first, second);
        EXPECT_EQ(mDecal.GetVertexCount(), 0);
        EXPECT_EQ(mDecal.GetVertices(), nullptr);
    }
    mRecorder.Clear();
    mDecal.Draw();
    EXPECT_TRUE(mRecorder.Calls().empty());
}

TEST_F(TerrainDecalTest, DrawsOneTriangleStripPerRowOfCells) {
    ASSERT_TRUE(StartWindowed());
    Material material;
    mDecal.mMaterial = &material;
    mDecal.Build(Vector3(0.0f, 0.0f, 0.0f), Vector3(64.0f, 32.0f, 0.0f)); // 5 x 3 corners
    mRecorder.Clear();
    mDecal.Draw();
    // The pointers refer to the recorder's own entries, so no further device call may be recorded
    // until they have been checked.
    std::vector<const DeviceCall*> strips;
    for (const DeviceCall& call : mRecorder.Calls())
        if (call.kind == DeviceCallKind::DrawPrimitive)
            strips.push_back(&call);
    ASSERT_EQ(strips.size(), 2u);
    for (const DeviceCall* strip : strips) {
        EXPECT_EQ(strip->state, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(strip->value, D3DVT_LVERTEX);
        // Five corners on each of two rows make 10 vertices per strip.
        EXPECT_EQ(strip->vertexCount, 10u);
    }
    EXPECT_EQ(mRecorder.Calls().front().kind, DeviceCallKind::SetLightState);
}

TEST_F(TerrainDecalTest, AMissingTextureLeavesTheDecalUndrawn) {
    ASSERT_TRUE(StartWindowed());
    // The grid built next is a full 5 x 5 corners, so it is the failed material that keeps Draw
    // silent.
    EXPECT_FALSE(mDecal.SetMaterial("\\no-such-dir\\shadow.bmp"));
    mDecal.Build(Vector3(0.0f, 0.0f, 0.0f), Vector3(64.0f, 64.0f, 0.0f));
    mRecorder.Clear();
    mDecal.Draw();
    EXPECT_TRUE(mRecorder.Calls().empty());
}

TEST_F(TerrainDecalTest, TheQuadrantsUnderItsCornersAreToldOnce) {
    struct Case {
        const char* name;
        Vector3 first, second;
        std::vector<QuadrantIndex> told;
    };
    // The second case depends on rounding: 2040 / 16 = 127.5 goes to the even 128, so the near
    // edge lies at 2048, in row 2, although 2040 itself is in row 1. Columns vary fastest in the
    // lists, and the comparison includes the order.
    const Case cases[] = {
        {"inside one quadrant", {100, 100, 0}, {200, 200, 0}, {{0, 0}}},
        {"across a column border", {1000, 2040, 0}, {1100, 2100, 0}, {{0, 2}, {1, 2}}},
        {"across a row border", {100, 1000, 0}, {200, 1100, 0}, {{0, 0}, {0, 1}}},
        {"across both", {1000, 1000, 0}, {1100, 1100, 0}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // mForced keeps growing across calls, so each case has to start from an empty list.
        mTerrain.mForced.clear();
        mDecal.Build(c.first, c.second);
        // Build just marks the work as pending; UpdateQuadrants tells the terrain and then clears
        // the mark.
        EXPECT_TRUE(mDecal.mQuadrantsPending);
        mDecal.UpdateQuadrants();
        EXPECT_EQ(mTerrain.mForced, c.told);
        EXPECT_EQ(mTerrain.mForcedMin, mDecal.mExtentMin);
        EXPECT_EQ(mTerrain.mForcedMax, mDecal.mExtentMax);
        EXPECT_FALSE(mDecal.mQuadrantsPending);
    }
}

TEST_F(TerrainDecalTest, QuadrantsArePendingWhileAnyCornerQuadrantIsNotCached) {
    mDecal.Build(Vector3(1000.0f, 1000.0f, 0.0f), Vector3(1100.0f, 1100.0f, 0.0f));
    mDecal.CheckQuadrants();
    // Build left the flag set, so this shows that CheckQuadrants can lower it as well as raise it.
    EXPECT_FALSE(mDecal.mQuadrantsPending);
    for (const QuadrantIndex& missing :
         {QuadrantIndex{0, 0}, QuadrantIndex{1, 0}, QuadrantIndex{0, 1}, QuadrantIndex{1, 1}}) {
        // The decal straddles 1024 on both axes, so its corners lie in four different quadrants.
        // Each is made the missing one in turn, which a check that looked at fewer corners would
        // not survive.
        mTerrain.mUncached = missing;
        mDecal.CheckQuadrants();
        EXPECT_TRUE(mDecal.mQuadrantsPending) << missing.first << ", " << missing.second;
    }
}

} // namespace
