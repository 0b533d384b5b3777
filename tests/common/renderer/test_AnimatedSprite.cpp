/*
 * Checks textured quads that turn towards the viewer, mostly by reading back the device calls that
 * a draw leaves in a recorder. The fixture starts a windowed renderer, writes one small bitmap
 * into a temporary folder and clears the recorder. A test then loads a sprite, clears the recorder
 * again if loading must not count, draws, and compares the recorded matrices, states and vertices.
 * The facing matrix and the naming of texture lists are tested as plain functions, without a
 * renderer.
 */
#include "RendererTestFixture.h"

#include "common/math/Matrix44.h"
#include "common/renderer/AnimatedSprite.h"
#include "common/renderer/Bmp.h"
#include "common/renderer/Material.h"
#include "common/renderer/MaterialManager.h"
#include "common/renderer/WorldSprite.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

using namespace platform;
using namespace renderer_test;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The room comes from the vertex count and the copy length from the recorded bytes. Use it only
// for draws in the LVertex layout, where the two agree.
std::vector<LVertex> RecordedVertices(const DeviceCall& call) {
    std::vector<LVertex> vertices(call.vertexCount);
    std::memcpy(vertices.data(), call.vertices.data(), call.vertices.size());
    return vertices;
}

// A running renderer that binds textures with materials (as the terrain leaves it), and a folder
// of effect textures.
class SpriteTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/qv-sprites-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mDirectory = pattern;
        ASSERT_TRUE(StartWindowed());
        gRenderer.mBindTextureWithMaterial = 1;
        gRenderer.SetWorldMatrix(Matrix44());
        WriteTexture("blast.bmp");
        // Drops the calls made by start-up, so a test sees only what it causes itself.
        mRecorder.Clear();
    }

    void TearDown() override {
        // The renderer is a global that outlives the test, so a flag left set would carry over
        // into the next one.
        gRenderer.mBindTextureWithMaterial = 0;
        RendererTest::TearDown();
        // The name is still empty if SetUp stopped before the folder was made, since TearDown runs
        // even then.
        if (!mDirectory.empty())
            std::filesystem::remove_all(mDirectory);
    }

    // The game's form of the path of a file in the folder.
    String GamePath(const char* file) const {
        // Turns every slash round, so /tmp/x/blast.bmp becomes \tmp\x\blast.bmp.
        std::string path = mDirectory + "/" + file;
        for (char& c : path)
            if (c == '/')
                c = '\\';
        return String(path.c_str());
    }

    // The bytes step by 7 and wrap at 256, which gives a varied picture. A failed assertion here
    // leaves only this helper; the calling test goes on.
    void WriteTexture(const char* file) const {
        std::vector<std::uint8_t> pixels(8 * 8 * 3);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>(i * 7);
        BMP bmp;
        bmp.SetImage24(8, 8, pixels.data());
        std::ofstream out(mDirectory + "/" + file, std::ios::binary);
        ASSERT_EQ(bmp.Write(out), 0);
    }

    // Searches from the newest call back and answers null if there is none of that kind. The
    // pointer leads into the recorder's own list, so use it before the recorder is cleared.
    const DeviceCall* LastCall(DeviceCallKind kind) const {
        const auto& calls = mRecorder.Calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->kind == kind)
                return &*it;
        return nullptr;
    }

    // Texture rectangle of the last drawn quad: left u, right u, top v, bottom v.
    std::vector<float> DrawnTexRect() const {
        const DeviceCall* draw = LastCall(DeviceCallKind::DrawIndexedPrimitive);
        if (!draw || draw->vertexCount != 4)
            return {};
        // The quad's vertices run bottom right, bottom left, top right, top left. Vertex 1
        // therefore gives the left u, vertex 2 the top v, and vertex 0 both the right u and the
        // bottom v.
        const std::vector<LVertex> v = RecordedVertices(*draw);
        return {v[1].tu, v[0].tu, v[2].tv, v[0].tv};
    }

    std::string mDirectory;
    const Vector3 mViewDirection{1.0f, 0.0f, 0.0f};
    const Vector3 mPosition{10.0f, 20.0f, 30.0f};
};

// One grid, the frame asked for, and the texture cell and time per frame expected from it.
struct GridCase {
    const char* name;
    std::int32_t columns, rows, frame;
    float frameTime; // over 0.8 s
    float leftU, rightU, topV, bottomV;
};

TEST_F(SpriteTest, FramesMapToTheirCellsOfTheGrid) {
    // Frames count along the rows from the top left. In a 4 x 2 grid frame 5 is column 5 % 4 = 1
    // of row 5 / 4 = 1, so u runs from 0.25 to 0.5 and v from 0.5 to 1. Frame 13 wraps to 13 - 8 =
    // 5 and frame -3 to -3 + 8 = 5; a bare % would leave -3 negative.
    const GridCase cases[] = {
        {"4 x 2, frame 5", 4, 2, 5, 0.1f, 0.25f, 0.5f, 0.5f, 1.0f},
        {"4 x 2, frame 0 is the top left", 4, 2, 0, 0.1f, 0.0f, 0.25f, 0.0f, 0.5f},
        {"3 x 3, the centre", 3, 3, 4, 0.8f / 9, 1.0f / 3, 2.0f / 3, 1.0f / 3, 2.0f / 3},
        {"1 x 1 shows the whole texture", 1, 1, 0, 0.8f, 0.0f, 1.0f, 0.0f, 1.0f},
        {"past the grid wraps round", 4, 2, 13, 0.1f, 0.25f, 0.5f, 0.5f, 1.0f},
        {"negative frames wrap too", 4, 2, -3, 0.1f, 0.25f, 0.5f, 0.5f, 1.0f},
        {"no columns counts as one", 0, 2, 1, 0.4f, 0.0f, 1.0f, 0.5f, 1.0f},
        {"no rows either", 0, 0, 7, 0.8f, 0.0f, 1.0f, 0.0f, 1.0f},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.name);
        AnimatedSprite sprite;
        ASSERT_TRUE(sprite.Load(GamePath("blast.bmp"), 1.0f, 1.0f, false));
        sprite.SetFrameGrid(0.8f, c.columns, c.rows);
        EXPECT_FLOAT_EQ(sprite.mFrameTime, c.frameTime);
        sprite.Draw(mViewDirection, mPosition, c.frame);
        const std::vector<float> rect = DrawnTexRect();
        // The helper gives an empty list when no quad was drawn, so the size is checked before the
        // elements are read.
        ASSERT_EQ(rect.size(), 4u);
        EXPECT_NEAR(rect[0], c.leftU, 1e-6f);
        EXPECT_NEAR(rect[1], c.rightU, 1e-6f);
        EXPECT_NEAR(rect[2], c.topV, 1e-6f);
        EXPECT_NEAR(rect[3], c.bottomV, 1e-6f);
    }
}

// No texture is loaded, because stepping needs only the grid and the elapsed time.
TEST_F(SpriteTest, UpdateStepsOneFrameAtMostAndLoops) {
    AnimatedSprite sprite;
    sprite.SetFrameGrid(0.4f, 2, 2); // 0.1 s a frame
    sprite.Update(0.35f);            // far more than a frame: one step, the rest dropped
    EXPECT_EQ(sprite.GetCurrentFrame(), 1);
    // Had the 0.25 s left over from the first update been kept, this one would step. It only
    // brings the elapsed time to 0.05 s.
    sprite.Update(0.05f);
    EXPECT_EQ(sprite.GetCurrentFrame(), 1);
    // Reaching the frame time exactly is enough to step: 0.05 + 0.05 against 0.1.
    sprite.Update(0.05f);
    EXPECT_EQ(sprite.GetCurrentFrame(), 2);
    sprite.Update(0.1f);
    sprite.Update(0.1f);
    EXPECT_EQ(sprite.GetCurrentFrame(), 0);

    AnimatedSprite empty;
    // Zero and negative counts both become one, so the single frame wraps onto itself at each
    // step.
    empty.SetFrameGrid(1.0f, 0, -4);
    for (int i = 0; i < 5; ++i)
        empty.Update(2.0f);
    EXPECT_EQ(empty.GetFrameCount(), 1);
    EXPECT_EQ(empty.GetCurrentFrame(), 0);
}

TEST_F(SpriteTest, ADrawFacesTheViewerAndPutsTheWorldMatrixBack) {
    // Something other than the identity, so that putting back the wrong matrix would show.
    const Matrix44 previous(Vector3(-7.0f, 8.0f, 9.0f));
    gRenderer.SetWorldMatrix(previous);
    AnimatedSprite sprite;
    ASSERT_TRUE(sprite.Load(GamePath("blast.bmp"), 2.0f, 0.5f, false));
    // Loading may make device calls of its own, and the counts below must cover the draw alone.
    mRecorder.Clear();
    const uint32_t trianglesBefore = gRenderer.mTrianglesDrawn;

    sprite.Draw(mViewDirection, mPosition);

    std::vector<const DeviceCall*> transforms;
    for (const DeviceCall& call : mRecorder.Calls())
        if (call.kind == DeviceCallKind::SetTransform && call.state == D3DTRANSFORMSTATE_WORLD)
            transforms.push_back(&call);
    // A draw sets the world matrix exactly twice: first to face the viewer, then back to what it
    // was.
    ASSERT_EQ(transforms.size(), 2u);
    // The sprite's matrix has three columns and the device's has four, so only the shared ones are
    // compared.
    const Matrix43 facing = FacingTransform(mViewDirection, mPosition, false);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(transforms[0]->matrix.m[r][c], facing.m[r][c]);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(transforms[1]->matrix.m[r][c], previous.m[r][c]);

    const DeviceCall* material = LastCall(DeviceCallKind::SetLightState);
    ASSERT_NE(material, nullptr);
    // The material reaches the device as a light state that holds its handle.
    EXPECT_EQ(material->value, sprite.mMaterial->GetHandle());

    const DeviceCall* draw = LastCall(DeviceCallKind::DrawIndexedPrimitive);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->state, D3DPT_TRIANGLELIST);
    EXPECT_EQ(draw->value, D3DVT_LVERTEX);
    // The two triangles share the edge between vertices 1 and 2 and wind the same way round, so
    // culling treats both alike.
    EXPECT_EQ(draw->indices, (std::vector<std::uint16_t>{0, 1, 2, 1, 3, 2}));
    const std::vector<LVertex> v = RecordedVertices(*draw);
    ASSERT_EQ(v.size(), 4u);
    // Size (2, 0.5): 100 units wide and 25 tall, centred, in the quad's x-z plane.
    const float corners[4][2] = {{50, -12.5f}, {-50, -12.5f}, {50, 12.5f}, {-50, 12.5f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, corners[i][0]);
        EXPECT_FLOAT_EQ(v[i].y, 0.0f);
        EXPECT_FLOAT_EQ(v[i].z, corners[i][1]);
        EXPECT_EQ(v[i].color, Color::White.GetWord());
        EXPECT_EQ(v[i].specular, 0u);
    }
    // The counter runs on across draws, so only its growth is compared.
    EXPECT_EQ(gRenderer.mTrianglesDrawn - trianglesBefore, 2u);
}

TEST_F(SpriteTest, ASpriteWhoseTextureIsMissingDrawsNothing) {
    AnimatedSprite sprite;
    EXPECT_FALSE(sprite.Load(GamePath("nowhere.bmp"), 1.0f, 1.0f, false));
    EXPECT_FALSE(sprite.IsLoaded());
    WorldSprite standing;
    EXPECT_FALSE(standing.Load(GamePath("nowhere.bmp"), 1.0f, 1.0f, false));
    EXPECT_FALSE(standing.Load("Color_0_255_0", 1.0f, 1.0f, false)); // a colour has no texture
    // Cleared after the failed loads, so even one matrix or state set by the draws would show up.
    mRecorder.Clear();
    sprite.Draw(mViewDirection, mPosition, 3);
    standing.Draw(mViewDirection, mPosition);
    EXPECT_TRUE(mRecorder.Calls().empty());
}

TEST_F(SpriteTest, LoadReadsTheTextureListNamedAfterTheSprite) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before Load reads it.
    std::ofstream(mDirectory + "/blast.cxp") << "material blast.bmp\n colorkey 1 2 3\nend\n";
    AnimatedSprite sprite;
    // The last argument asks Load to read the list as well. Its properties are then found under
    // the base name without an extension.
    ASSERT_TRUE(sprite.Load(GamePath("blast.bmp"), 1.0f, 1.0f, true));
    MaterialProperties properties;
    ASSERT_TRUE(gRenderer.mMaterialManager->mProperties.FindProperties("blast", properties));
    EXPECT_EQ(properties.mColorKeyG, 2);
}

// Copying and assigning keep the grid, material and tilt but put the frame back to 0. A draw with
// an explicit frame, here 6, also makes that frame the current one.
TEST_F(SpriteTest, ACopyStartsAgainFromTheFirstFrame) {
    AnimatedSprite sprite;
    ASSERT_TRUE(sprite.Load(GamePath("blast.bmp"), 1.0f, 1.0f, false, 0, 1));
    sprite.SetFrameGrid(0.8f, 4, 2);
    sprite.Draw(mViewDirection, mPosition, 6);
    AnimatedSprite copy(sprite);
    EXPECT_EQ(copy.GetCurrentFrame(), 0);
    EXPECT_EQ(copy.GetFrameCount(), 8);
    EXPECT_EQ(copy.mMaterial, sprite.mMaterial);
    EXPECT_EQ(copy.mTilt, 1);
    const AnimatedSprite& same = sprite;
    // Assigning a sprite to itself must change nothing; running the normal assignment would put
    // frame 6 back to 0.
    sprite = same;
    EXPECT_EQ(sprite.GetCurrentFrame(), 6);
    AnimatedSprite assigned;
    assigned = sprite;
    EXPECT_EQ(assigned.GetCurrentFrame(), 0);
    EXPECT_FLOAT_EQ(assigned.mFrameWidth, 0.25f);
}

// Sizes here are plain world units: 6 x 10 gives x from -3 to 3 and z from 0 to 10, with the base
// on the position and not centred on it.
TEST_F(SpriteTest, AWorldSpriteStandsOnItsBaseAndLeavesTheStatesAsTheyWere) {
    WorldSprite sprite;
    ASSERT_TRUE(sprite.Load(GamePath("blast.bmp"), 6.0f, 10.0f, false));
    const Matrix44 previous(Vector3(1.0f, 2.0f, 3.0f));
    gRenderer.SetWorldMatrix(previous);
    // Starting with the key off makes both changes visible: the draw turns it on and then off
    // again, recorded as 1, 0.
    gRenderer.mRenderStates.SetColorKey(ColorKeyOff);
    mRecorder.Clear();

    sprite.Draw(mViewDirection, mPosition);

    std::vector<std::uint32_t> colorKeys;
    for (const DeviceCall& call : mRecorder.Calls())
        if (call.kind == DeviceCallKind::SetRenderState &&
            call.state == D3DRENDERSTATE_COLORKEYENABLE)
            colorKeys.push_back(call.value);
    EXPECT_EQ(colorKeys, (std::vector<std::uint32_t>{1, 0}));
    EXPECT_EQ(gRenderer.mRenderStates.mColorKey, ColorKeyOff);

    const DeviceCall* draw = LastCall(DeviceCallKind::DrawIndexedPrimitive);
    ASSERT_NE(draw, nullptr);
    const std::vector<LVertex> v = RecordedVertices(*draw);
    const float corners[4][4] = {{3, 0, 1, 1}, {-3, 0, 0, 1}, {3, 10, 1, 0}, {-3, 10, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, corners[i][0]);
        EXPECT_FLOAT_EQ(v[i].z, corners[i][1]);
        EXPECT_FLOAT_EQ(v[i].tu, corners[i][2]);
        EXPECT_FLOAT_EQ(v[i].tv, corners[i][3]);
    }
    // The last matrix set has to be the old world matrix, or whatever is drawn next would land in
    // the sprite's space.
    const DeviceCall* world = LastCall(DeviceCallKind::SetTransform);
    ASSERT_NE(world, nullptr);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(world->matrix.m[r][c], previous.m[r][c]);
}

// The facing transform as it is defined: the yaw about z, then the pitch about the yawed x axis.
Matrix43 ReferenceFacing(const Vector3& d, const Vector3& position, bool tilt) {
    // Rows are the turned axes. For a view along +x the yaw is 90 degrees, which turns the quad's
    // y axis to -x, back towards the viewer.
    Matrix43 facing(UnitZ, std::atan2(d.y, d.x) + kPi / 2);
    if (tilt) {
        const Vector3 yawedX(facing.m[0][0], facing.m[0][1], facing.m[0][2]);
        // The pitch stands on the right of the product, so it acts after the yaw and needs the x
        // axis as the yaw left it.
        facing = facing * Matrix43(yawedX, -std::atan2(d.z, std::sqrt(d.x * d.x + d.y * d.y)));
    }
    // The position goes in last, so the rotations can't move it.
    facing.m[3][0] = position.x;
    facing.m[3][1] = position.y;
    facing.m[3][2] = position.z;
    return facing;
}

TEST(FacingTransformTest, TurnsTheQuadAcrossTheViewDirection) {
    // Includes directions that aren't unit length and two that are vertical. With no horizontal
    // part atan2(0, 0) gives 0, so the yaw settles at 90 degrees.
    const Vector3 directions[] = {{1, 0, 0},  {0, 1, 0}, {-3, -4, 0}, {2, 1, -5},
                                  {0, 0, -1}, {0, 0, 2}, {-1, 2, 3},  {0.5f, -0.25f, 0.1f}};
    const Vector3 position(4.0f, -5.0f, 6.0f);
    for (const Vector3& d : directions) {
        for (bool tilt : {false, true}) {
            SCOPED_TRACE(testing::Message() << d << (tilt ? " tilted" : " upright"));
            const Matrix43 facing = FacingTransform(d, position, tilt);
            const Matrix43 reference = ReferenceFacing(d, position, tilt);
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(facing.m[r][c], reference.m[r][c], 1e-5f);
        }
    }
}

// Row 1 of the matrix is the way the face looks and row 2 is the quad's upward direction.
TEST(FacingTransformTest, SeenFromAboveItStaysUprightUnlessTilted) {
    const Vector3 down(0.0f, 0.0f, -1.0f);
    const Matrix43 upright = FacingTransform(down, ZeroVector, false);
    EXPECT_EQ(Vector3(upright.m[2][0], upright.m[2][1], upright.m[2][2]), UnitZ); // top stays up
    const Matrix43 flat = FacingTransform(down, ZeroVector, true);
    EXPECT_EQ(Vector3(flat.m[1][0], flat.m[1][1], flat.m[1][2]), UnitZ); // the face looks up
}

TEST(FacingTransformTest, TheFaceIsAlwaysAcrossTheHorizontalViewDirection) {
    // The horizontal part (3, -4) has length 5. Reversed and scaled it gives (-0.6, 0.8), and the
    // height of 2 plays no part.
    const Vector3 d(3.0f, -4.0f, 2.0f);
    const Matrix43 facing = FacingTransform(d, ZeroVector, false);
    const Vector3 normal(facing.m[1][0], facing.m[1][1], facing.m[1][2]);
    EXPECT_EQ(normal, Vector3(-0.6f, 0.8f, 0.0f));
}

TEST(TextureListNameTest, TheListIsNamedAfterTheImageWithoutItsExtension) {
    // Only a dot after the last backslash starts an extension, and only the last such dot counts.
    // The dots in "a.b\c" and at the start of ".\fx\blast" belong to folders and stay.
    const std::pair<const char*, const char*> cases[] = {
        {"fx\\blast.bmp", "fx\\blast.cxp"},
        {"Bitmaps\\SFX\\ring.anim.tga", "Bitmaps\\SFX\\ring.anim.cxp"},
        {".\\fx\\blast", ".\\fx\\blast.cxp"},
        {"a.b\\c", "a.b\\c.cxp"},
        {"smoke", "smoke.cxp"},
    };
    for (const auto& [name, list] : cases)
        EXPECT_STREQ(TextureListNameFor(name).GetText(), list) << name;
}

} // namespace
