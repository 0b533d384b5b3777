// The running game's world as the selection sees it: the pick ray starts at the eye of the view
// the frame was drawn with and passes through the clicked point.

#include "common/math/Matrix43.h"
#include "common/renderer/Camera.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/Viewport.h"
#include "tests/common/renderer/SurfaceTestFixture.h"
#include "ui/InterfaceWorld.h"

#include <gtest/gtest.h>

namespace {

class InterfaceWorldTest : public surface_test::SurfaceTest {};

TEST_F(InterfaceWorldTest, ThePickRayStartsAtTheViewsEyeAndGoesThroughThePoint) {
    Viewport* viewport = gRenderer.CreateViewport(0, 0, 640, 332);
    ASSERT_NE(viewport, nullptr);
    auto* camera = new Camera();
    camera->Set(viewport, "Main Camera");
    gRenderer.AddCamera("Terrain", camera);
    const Vector3 eye(1200.0f, 800.0f, 150.0f);
    const Vector3 target(1300.0f, 900.0f, 20.0f);
    ASSERT_TRUE(gRenderer.SetViewFromDirection(eye, Normalized(target - eye), Vector3(0, 0, 1)));

    InterfaceWorld& world = GetInterfaceWorld();
    Vector3 from, direction;
    ASSERT_TRUE(world.GetPickRay(320, 166, from, direction));
    EXPECT_LT(Distance(from, eye), 0.01f) << from;
    const Vector3 toTarget = Normalized(target - eye);
    EXPECT_GT(direction.Dot(toTarget), 0.999f) << "the middle of the view looks at the target";
    Vector3 corner;
    ASSERT_TRUE(world.GetPickRay(0, 0, from, corner));
    EXPECT_LT(corner.Dot(toTarget), 0.99f) << "a corner looks elsewhere";
    EXPECT_GT(corner.z, direction.z) << "the top of the view looks higher";
    gRenderer.DeleteCamera(camera);
}

} // namespace
