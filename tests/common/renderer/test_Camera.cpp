/*
 * Checks how the renderer's rectangles, viewports and cameras work together. A viewport is clipped
 * to the screen and supplies the side planes of the view volume; a camera takes a viewport, and
 * activating it makes that viewport current, sets the view matrix and calls the camera's draw
 * callback. Tests that create viewports through the global renderer or register cameras must start
 * it first.
 */
#include "RendererTestFixture.h"

using namespace platform;
using namespace renderer_test;

namespace {

using CameraTest = RendererTest;

TEST(IntRect, ANewRectangleIsEmptyAndOnePointMakesItAPoint) {
    IntRect rect;
    EXPECT_TRUE(rect.IsEmpty());
    // Starts at the bottom of the int range so that the first point always replaces it.
    EXPECT_EQ(rect.mMaxX, -2147483647);
    rect.Extend(7, -3);
    EXPECT_FALSE(rect.IsEmpty());
    EXPECT_EQ(rect.mMinX, 7);
    EXPECT_EQ(rect.mMaxX, 7);
    EXPECT_EQ(rect.mMinY, -3);
    EXPECT_EQ(rect.mMaxY, -3);
}

// Clip limits are inclusive. The viewport would reach x = 700 and y = 500, so it is cut to 639 and
// 479, the last column and row.
TEST_F(CameraTest, AViewportKeepsItsClipRectangleInsideItsScreenRectangle) {
    ASSERT_TRUE(StartWindowed(640, 480));
    Viewport* viewport = gRenderer.CreateViewport(600, 400, 100, 100);
    ASSERT_NE(viewport, nullptr);
    EXPECT_EQ(viewport->mClipRect.mMinX, 600);
    EXPECT_EQ(viewport->mClipRect.mMaxX, 639);
    EXPECT_EQ(viewport->mClipRect.mMinY, 400);
    EXPECT_EQ(viewport->mClipRect.mMaxY, 479);
    gRenderer.ReleaseViewport(viewport);
}

// A positive distance means inside. The point far to the left fails plane 0 only, which makes that
// the left plane and plane 1 the right.
TEST_F(CameraTest, TheSidePlanesFaceIntoTheViewVolume) {
    Viewport viewport;
    viewport.ComputeSidePlanes();
    const Vector3 ahead(0.0f, 0.0f, 10.0f);
    const Vector3 farLeft(-20.0f, 0.0f, 10.0f);
    for (const Plane& plane : viewport.mPlanes) {
        EXPECT_GT(plane.Distance(ahead), 0.0f);
        EXPECT_NEAR(plane.n.Length(), 1.0f, 1e-5f);
    }
    EXPECT_LT(viewport.mPlanes[0].Distance(farLeft), 0.0f);
    EXPECT_GT(viewport.mPlanes[1].Distance(farLeft), 0.0f);
}

TEST_F(CameraTest, AnActivatedCameraDrawsThroughItsViewportAndView) {
    ASSERT_TRUE(StartWindowed(640, 480));
    // Static, because a lambda without captures can't reach an ordinary local.
    static Camera* drawn = nullptr;
    auto* camera = new Camera();
    camera->Set(gRenderer.CreateViewport(66, 0, 574, 480), "Main Camera");
    camera->mDrawCallback = [](Camera* c) { drawn = c; };
    // With this off, the view comes from the position and direction set below.
    camera->mUseOrientation = 0;
    camera->mPosition = Vector3(0.0f, 0.0f, 10.0f);
    camera->mDirection = Vector3(0.0f, 1.0f, 0.0f);
    camera->Activate();
    EXPECT_EQ(drawn, camera);
    EXPECT_EQ(gRenderer.mCurrentViewport, camera->mViewport);
    Vector3 eye;
    // The view matrix must carry the camera's own position to the origin.
    Matrix43(gRenderer.mViewMatrix).TransformPoint(camera->mPosition, eye);
    EXPECT_NEAR(eye.Length(), 0.0f, 1e-5f);
    EXPECT_EQ(camera->mName, "Main Camera");
    // Counted just before the delete, so the drop of one is what the camera gives back.
    const int64_t live = LiveGraphicsObjects();
    delete camera; // gives its viewport back
    EXPECT_EQ(LiveGraphicsObjects(), live - 1);
    EXPECT_EQ(gRenderer.mCurrentViewport, nullptr);
}

TEST_F(CameraTest, AddingACameraUnderATakenKeyReplacesTheOldOne) {
    ASSERT_TRUE(StartWindowed(640, 480));
    auto* first = new Camera();
    auto* second = new Camera();
    gRenderer.AddCamera("Terrain", first);
    gRenderer.AddCamera("Terrain", first); // the same camera again: still once
    EXPECT_EQ(gRenderer.mCameras->GetCount(), 1);
    gRenderer.AddCamera("Terrain", second);
    ASSERT_EQ(gRenderer.mCameras->GetCount(), 1);
    EXPECT_EQ(gRenderer.mCameras->GetHead()->mValue, second);
    EXPECT_TRUE(gRenderer.DeleteCamera(second));
    // The entry went with the first call, so the same pointer is no longer found.
    EXPECT_FALSE(gRenderer.DeleteCamera(second));
    EXPECT_EQ(gRenderer.mCameras->GetCount(), 0);
}

} // namespace
