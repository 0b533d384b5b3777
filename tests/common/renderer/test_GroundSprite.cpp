/*
 * Draws ground marks and shadows through a recording device and checks the vertices that arrive
 * there. A test registers a terrain function, calls Draw, and reads the last recorded fan back as
 * LVertex values. The fan has six vertices: the centre, the four corners and the first corner
 * again to close it. The terrain query is global and points at an object local to the test, so it
 * has to be registered before Draw and dropped afterwards.
 */
#include "RendererTestFixture.h"

#include "common/renderer/GroundSprite.h"
#include "common/renderer/Material.h"
#include "common/renderer/ShadowSprite.h"
#include "common/renderer/TerrainHeightFunction.h"

#include <cstring>
#include <numbers>
#include <vector>

using namespace platform;
using namespace renderer_test;

namespace {

// A device, a material without texture, and the terrain stand-in each test registers.
class GroundSpriteTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        ASSERT_TRUE(StartWindowed());
        mSprite.mMaterial = &mMaterial;
        mSprite.mWidth = 4.0f;
        mSprite.mHeight = 2.0f;
        // Starting the device may record calls of its own; clearing them leaves a test with just
        // what its drawing caused.
        mRecorder.Clear();
    }
    void TearDown() override {
        // The registered terrain was a local of the finished test, so the global pointer must not
        // survive into the next one.
        SetTerrainHeightQuery(nullptr);
        RendererTest::TearDown();
    }

    // Searches backwards for the newest DrawPrimitive and copies its raw bytes into typed
    // vertices. An empty result means nothing was drawn, so callers assert the size before
    // indexing.
    std::vector<LVertex> LastFan() const {
        for (auto it = mRecorder.Calls().rbegin(); it != mRecorder.Calls().rend(); ++it)
            if (it->kind == DeviceCallKind::DrawPrimitive) {
                std::vector<LVertex> vertices(it->vertexCount);
                std::memcpy(vertices.data(), it->vertices.data(), it->vertices.size());
                return vertices;
            }
        return {};
    }

    Material mMaterial;
    GroundSprite mSprite;
};

struct HeightCase {
    const char* name;
    TerrainHeightFunction::HeightFunction height;
    float floor;
    float centre;     // expected heights of the centre and the corners A, B, C, D
    float corners[4]; // A (+x, -y), B (-x, -y), C (-x, +y), D (+x, +y)
};

// Corners lie 1 above the ground and the centre 2 above it, after ground under the floor has been
// raised to floor + 1. With ground -5 and floor 3 the base is 4, which gives corners at 5 and the
// centre at 6.
TEST_F(GroundSpriteTest, TheFanFollowsTheGroundAndStaysAboveTheFloor) {
    const HeightCase cases[] = {
        {"flat ground at 10", [](float, float) { return 10.0f; }, 0.0f, 12.0f, {11, 11, 11, 11}},
        {"ground below the floor", [](float, float) { return -5.0f; }, 3.0f, 6.0f, {5, 5, 5, 5}},
        {"a slope",
         [](float x, float y) { return x + 2.0f * y; },
         -1000.0f,
         202.0f,
         {201, 193, 201, 209}},
        {"a slope partly under the floor",
         [](float x, float y) { return x + 2.0f * y; },
         199.0f,
         202.0f,
         {201, 201, 201, 209}},
    };
    for (const HeightCase& c : cases) {
        SCOPED_TRACE(c.name);
        TerrainHeightFunction terrain(c.height, c.floor);
        SetTerrainHeightQuery(&terrain);
        // The z of 999 must not show up in the result, as height comes from the terrain. On the
        // slope, corner B lies at (96, 48): 96 + 2 x 48 = 192, so 193; with the floor at 199 the
        // base becomes 200, so 201.
        mSprite.Draw(Vector3(100.0f, 50.0f, 999.0f), Quat(), 1.0f, 1.0f);
        const std::vector<LVertex> fan = LastFan();
        ASSERT_EQ(fan.size(), 6u);
        EXPECT_FLOAT_EQ(fan[0].x, 100.0f);
        EXPECT_FLOAT_EQ(fan[0].y, 50.0f);
        EXPECT_FLOAT_EQ(fan[0].z, c.centre);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(fan[i + 1].z, c.corners[i]) << "corner " << i;
        EXPECT_FLOAT_EQ(fan[5].z, c.corners[0]);
    }
}

TEST_F(GroundSpriteTest, TheSquareIsTurnedScaledAndTexturedAsAFan) {
    TerrainHeightFunction terrain([](float, float) { return 0.0f; }, -10.0f);
    SetTerrainHeightQuery(&terrain);
    const Quat turn(UnitZ, std::numbers::pi_v<float> / 6);
    const Vector3 position(30.0f, 40.0f, 0.0f);
    mSprite.Draw(position, turn, 2.0f, 1.5f);

    const DeviceCall& draw = mRecorder.Calls().back();
    EXPECT_EQ(draw.kind, DeviceCallKind::DrawPrimitive);
    EXPECT_EQ(draw.state, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(draw.value, D3DVT_LVERTEX);
    EXPECT_EQ(draw.flags, 0u);
    const std::vector<LVertex> fan = LastFan();
    ASSERT_EQ(fan.size(), 6u);
    // Width and height count from the centre to the edge: 4 x 2.0 = 8 and 2 x 1.5 = 3, so the
    // square is 16 by 6 before the turn.
    const Vector3 corners[4] = {{8, -3, 0}, {-8, -3, 0}, {-8, 3, 0}, {8, 3, 0}};
    for (int i = 0; i < 4; ++i) {
        Vector3 expected;
        turn.Rotate(corners[i], expected);
        expected += position;
        EXPECT_NEAR(fan[i + 1].x, expected.x, 1e-4f) << "corner " << i;
        EXPECT_NEAR(fan[i + 1].y, expected.y, 1e-4f) << "corner " << i;
    }
    const float texCoords[6][2] = {{0.5f, 0.5f}, {0, 1}, {0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(fan[i].tu, texCoords[i][0]) << i;
        EXPECT_EQ(fan[i].tv, texCoords[i][1]) << i;
        EXPECT_EQ(fan[i].color, Color::White.GetWord()) << i;
    }
    EXPECT_EQ(fan[5].x, fan[1].x);
}

TEST_F(GroundSpriteTest, WithoutATerrainTheGroundIsFlatAtZeroWithItsFloorThere) {
    mSprite.Draw(Vector3(1.0f, 2.0f, 3.0f), Quat(), 1.0f, 1.0f);
    const std::vector<LVertex> fan = LastFan();
    ASSERT_EQ(fan.size(), 6u);
    EXPECT_FLOAT_EQ(fan[0].z, 3.0f); // lifted to floor + 1, then 2 above that
    // A corner is 1 above the lifted ground: 0 + 1 + 1 = 2.
    EXPECT_FLOAT_EQ(fan[3].z, 2.0f);
}

TEST_F(GroundSpriteTest, AShadowScalesBothAxesAlike) {
    ShadowSprite shadow;
    shadow.mMaterial = &mMaterial;
    shadow.mWidth = 4.0f;
    shadow.mHeight = 2.0f;
    shadow.Draw(Vector3(0.0f, 0.0f, 0.0f), Quat(), 3.0f);
    const std::vector<LVertex> fan = LastFan();
    ASSERT_EQ(fan.size(), 6u);
    // The single factor 3 applies to both sizes: 4 x 3 = 12 and 2 x 3 = 6, negative in y for
    // corner A.
    EXPECT_FLOAT_EQ(fan[1].x, 12.0f);
    EXPECT_FLOAT_EQ(fan[1].y, -6.0f);
}

TEST_F(GroundSpriteTest, ASpriteWhoseTextureIsMissingDrawsNothing) {
    GroundSprite mark;
    EXPECT_FALSE(mark.Load("\\no-such-dir\\scorch.bmp", 5.0f, 5.0f, false));
    EXPECT_FLOAT_EQ(mark.mWidth, 5.0f);
    ShadowSprite shadow;
    EXPECT_FALSE(shadow.Load("\\no-such-dir\\shadow.bmp", 5.0f, 5.0f, false));
    // Cleared after the failed loads, so the check below sees calls made by Draw alone.
    mRecorder.Clear();
    mark.Draw(Vector3(0.0f, 0.0f, 0.0f), Quat(), 1.0f, 1.0f);
    shadow.Draw(Vector3(0.0f, 0.0f, 0.0f), Quat(), 1.0f);
    EXPECT_TRUE(mRecorder.Calls().empty());
}

} // namespace
