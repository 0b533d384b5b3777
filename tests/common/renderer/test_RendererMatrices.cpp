/*
 * Checks the matrices the renderer builds for projection, view and picking, and with them the
 * gamma ramp and the texture binding of materials. Matrices follow the row-vector convention, with
 * the translation in the last row. The pure calculations run without a device, while the tests of
 * what is sent start a window and read the recorder. The parameters are fields of the global
 * renderer, so the fixture puts them back after each test.
 */
#include "RendererTestFixture.h"

#include "common/renderer/Material.h"

#include <cmath>

using namespace platform;
using namespace renderer_test;

namespace {

constexpr float kPi = 3.14159265358979f;

// Restores the projection parameters the tests change on the global renderer.
class MatricesTest : public RendererTest {
protected:
    // TheDefaultProjection reads these values without setting them, so a test that left a 60
    // degree field of view behind would break it. Gamma goes through its setter because the ramp
    // has to be rebuilt along with the value.
    void TearDown() override {
        gRenderer.mNearPlane = 1.0f;
        gRenderer.mFarPlane = 500.0f;
        gRenderer.mFieldOfView = kPi / 2;
        gRenderer.mAspect = 1.0f;
        gRenderer.mAspectFactor = 1.0f;
        gRenderer.mProjectionOffsetX = gRenderer.mProjectionOffsetY = 0.0f;
        gRenderer.mViewMatrix = Matrix44();
        gRenderer.SetGamma(1.0f);
        RendererTest::TearDown();
    }
};

// At a field of view of 90 degrees the half-angle tangent is 1, so the scale drops out: depth is
// far / (far - near) = 500 / 499, and the offset is minus near times that.
TEST_F(MatricesTest, TheDefaultProjection) {
    Matrix44 m;
    gRenderer.BuildPerspectiveMatrix(m);
    EXPECT_FLOAT_EQ(m.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(m.m[1][1], 1.0f);
    EXPECT_FLOAT_EQ(m.m[2][3], 1.0f);
    EXPECT_FLOAT_EQ(m.m[2][2], 500.0f / 499.0f);
    EXPECT_FLOAT_EQ(m.m[3][2], -500.0f / 499.0f);
    EXPECT_FLOAT_EQ(m.m[3][3], 0.0f);
    EXPECT_FLOAT_EQ(m.m[0][1], 0.0f);
}

// The matrix is the usual projection multiplied through by t, the tangent of half the field of
// view. The x and y scales therefore hold no t, while the depth terms and the w term do. Depth is
// t * 10 / (10 - 2) and its offset -t * (10 * 2) / (10 - 2). Every parameter differs from its
// default, so a dropped one shows.
TEST_F(MatricesTest, TheProjectionForKnownParameters) {
    gRenderer.mFieldOfView = kPi / 3; // t = tan(30 degrees)
    gRenderer.mNearPlane = 2.0f;
    gRenderer.mFarPlane = 10.0f;
    gRenderer.mAspect = 1.5f;
    gRenderer.mAspectFactor = 0.75f;
    gRenderer.mProjectionOffsetX = 0.2f;
    gRenderer.mProjectionOffsetY = -0.4f;
    Matrix44 m;
    gRenderer.BuildPerspectiveMatrix(m);
    const float t = std::tan(kPi / 6);
    EXPECT_FLOAT_EQ(m.m[0][0], 0.75f);
    EXPECT_FLOAT_EQ(m.m[1][1], 1.5f);
    EXPECT_FLOAT_EQ(m.m[2][0], 0.2f * t);
    EXPECT_FLOAT_EQ(m.m[2][1], -0.4f * t);
    EXPECT_FLOAT_EQ(m.m[2][2], t * 10.0f / 8.0f);
    EXPECT_FLOAT_EQ(m.m[2][3], t);
    EXPECT_FLOAT_EQ(m.m[3][2], -t * 20.0f / 8.0f);
}

// The order counts: the near plane of 0 becomes 1 first, and a far plane of 0.5 would then lie in
// front of it, so it is moved to 2.
TEST_F(MatricesTest, NearAndFarAreKeptUsable) {
    gRenderer.SetNearPlane(0.0f);
    EXPECT_EQ(gRenderer.mNearPlane, 1.0f);
    gRenderer.SetFarPlane(0.5f);
    EXPECT_EQ(gRenderer.mFarPlane, 2.0f);
}

TEST_F(MatricesTest, TheProjectionReachesTheDevice) {
    ASSERT_TRUE(StartWindowed());
    mRecorder.Clear();
    gRenderer.SetFieldOfView(kPi / 4);
    // Exactly one transform may be sent, and it is also the last recorded call, which the next
    // line relies on.
    ASSERT_EQ(mRecorder.Count(DeviceCallKind::SetTransform), 1);
    const DeviceCall& call = mRecorder.Calls().back();
    EXPECT_EQ(call.state, D3DTRANSFORMSTATE_PROJECTION);
    // The w term holds the tangent of half the angle, here tan(22.5 degrees) or about 0.414.
    EXPECT_FLOAT_EQ(call.matrix.m[2][3], std::tan(kPi / 8));
}

TEST_F(MatricesTest, AFailedTransformIsLoggedAndTheMatrixKept) {
    ASSERT_TRUE(StartWindowed());
    // The fault is set after the start, so it hits the next transform sent, which is the one from
    // SetWorldMatrix() below.
    Graphics().faults.FailNthCall(GraphicsOp::SetTransform, 1, D3DERR_MATRIX_SETDATA_FAILED);
    Matrix44 world(Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(gRenderer.SetWorldMatrix(world));
    // The renderer keeps the new matrix although the device refused it; element [3][2] is the z
    // translation.
    EXPECT_FLOAT_EQ(gRenderer.mWorldMatrix.m[3][2], 3.0f);
    EXPECT_EQ(LogLinesStartingWith("Renderer::SetWorldMatrix() failed during Renderer::SetMatrix4 "
                                   "in file ")
                  .size(),
              1u);
    EXPECT_GE(FindLogLine("  Error = \"D3DERR_MATRIX_SETDATA_FAILED\""), 0);
}

TEST_F(MatricesTest, TheViewFromAnOrientationIsThePlacementInverted) {
    ASSERT_TRUE(StartWindowed());
    const Quat turn(Vector3(0.0f, 0.0f, 1.0f), kPi / 2);
    const Vector3 position(10.0f, -4.0f, 3.0f);
    ASSERT_TRUE(gRenderer.SetViewFromOrientation(position, turn));
    Vector3 eye;
    // The view undoes the placement, so the camera's own position must map to the origin.
    gRenderer.mViewTransform.TransformPoint(position, eye);
    EXPECT_NEAR(eye.Length(), 0.0f, 1e-5f);
    Vector3 ahead;
    gRenderer.mViewTransform.TransformPoint(position + Vector3(0.0f, 1.0f, 0.0f), ahead);
    Vector3 rotatedX;
    Matrix43(turn).TransformVector(Vector3(1.0f, 0.0f, 0.0f), rotatedX);
    EXPECT_NEAR(rotatedX.y, 1.0f, 1e-5f); // the quarter turn carries x onto y
    EXPECT_NEAR(ahead.x, 1.0f, 1e-5f);    // so world +y is the camera's +x
}

TEST_F(MatricesTest, ThePickRayThroughTheCentrePixelLooksAlongTheView) {
    ASSERT_TRUE(StartWindowed());
    // Odd sizes give an exact middle pixel: 100 + 200 / 2 = 200 and 50 + 100 / 2 = 100. An even
    // size would put the ray half a pixel off the axis. The pick position counts from the window,
    // not from the viewport.
    Viewport* viewport = gRenderer.CreateViewport(100, 50, 201, 101);
    ASSERT_NE(viewport, nullptr);
    ASSERT_TRUE(gRenderer.SetViewFromDirection(Vector3(5.0f, 5.0f, 5.0f), Vector3(1.0f, 0.0f, 0.0f),
                                               Vector3(0.0f, 0.0f, 1.0f)));
    Vector3 ray;
    gRenderer.GetPickRay(ray, *viewport, 200, 100); // the middle of 201 by 101
    EXPECT_NEAR(ray.x, 1.0f, 1e-5f);
    EXPECT_NEAR(ray.y, 0.0f, 1e-5f);
    EXPECT_NEAR(ray.z, 0.0f, 1e-5f);
    gRenderer.ReleaseViewport(viewport);
}

TEST_F(MatricesTest, ThePickRayForAKnownCornerPixel) {
    // Identity view: camera space is world space. Pixel (0, 0) of a 100 by 100 view at fov 90:
    // cx = (2 * 0.5 / 100 - 1) = -0.99, cy = -0.99 / (1 * -1) = 0.99, then normalised.
    gRenderer.mViewMatrix = Matrix44();
    Viewport viewport;
    viewport.mDesc.width = 100;
    viewport.mDesc.height = 100;
    Vector3 ray;
    gRenderer.GetPickRay(ray, viewport, 0, 0);
    // The length is about 1.72, which makes the ray about (-0.575, 0.575, 0.581).
    const float length = std::sqrt(0.99f * 0.99f * 2 + 1.0f);
    EXPECT_NEAR(ray.x, -0.99f / length, 1e-5f);
    EXPECT_NEAR(ray.y, 0.99f / length, 1e-5f);
    EXPECT_NEAR(ray.z, 1.0f / length, 1e-5f);
}

// An entry is 255 * (i / 255) ^ (1 / gamma), cut to an integer. For gamma 2 and i = 64 that is 255
// * 0.501 = 127.7, so 127; for gamma 0.5 the exponent is 2 and entry 128 drops to 64. The two ends
// stay at 0 and 255.
TEST_F(MatricesTest, TheGammaRamp) {
    gRenderer.SetGamma(1.0f);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(gRenderer.mGammaRamp[i], i) << i;
    gRenderer.SetGamma(2.0f);
    EXPECT_EQ(gRenderer.mGammaRamp[64], 127);
    EXPECT_EQ(gRenderer.mGammaRamp[0], 0);
    EXPECT_EQ(gRenderer.mGammaRamp[255], 255);
    EXPECT_EQ(gRenderer.mGamma, 2.0f);
    gRenderer.SetGamma(0.5f);
    EXPECT_EQ(gRenderer.mGammaRamp[128], int(255.0 * std::pow(128.0 / 255.0, 2.0)));
}

TEST_F(MatricesTest, TheMaterialBindsItsTextureOnlyWhenAsked) {
    ASSERT_TRUE(StartWindowed());
    Material* red = gRenderer.GetColorMaterial(255, 0, 0);
    ASSERT_NE(red, nullptr);
    mRecorder.Clear();
    EXPECT_TRUE(gRenderer.SetMaterial(red));
    EXPECT_EQ(mRecorder.Count(DeviceCallKind::SetLightState), 1);
    // -1 means that no such state was recorded since the clear, which differs from the handle 0
    // sent below for a material without a texture.
    EXPECT_EQ(mRecorder.LastRenderState(D3DRENDERSTATE_TEXTUREHANDLE), -1);
    gRenderer.mBindTextureWithMaterial = 1;
    EXPECT_TRUE(gRenderer.SetMaterial(red));
    EXPECT_EQ(mRecorder.LastRenderState(D3DRENDERSTATE_TEXTUREHANDLE), 0);
    // The flag lives on the global renderer and is not among the fields that TearDown restores.
    gRenderer.mBindTextureWithMaterial = 0;
}

TEST(MatrixHelpers, SetIdentityMatrixClearsEverything) {
    // Starts with a translation and an off-diagonal value, so elements that were merely left alone
    // would be noticed.
    Matrix44 out(Vector3(1.0f, 2.0f, 3.0f));
    out.m[0][1] = 5.0f;
    SetIdentityMatrix(out);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(out.m[r][c], r == c ? 1.0f : 0.0f);
}

} // namespace
