// A released renderer is as a constructed one: what is used without a device (materials,
// texture lists) still answers, so nothing depends on whether a renderer ran before.

#include "RendererTestFixture.h"

#include "common/renderer/Material.h"

using namespace renderer_test;

namespace {

using RendererReleaseTest = RendererTest;

TEST_F(RendererReleaseTest, AReleasedRendererStillMakesMaterials) {
    for (const bool started : {false, true}) {
        SCOPED_TRACE(started ? "after a run" : "never started");
        if (started) {
            ASSERT_TRUE(StartWindowed(320, 240));
        }
        gRenderer.ReleaseAll();
        ASSERT_NE(gRenderer.mMaterialManager, nullptr);
        ASSERT_NE(gRenderer.mTextureManager, nullptr);
        Material* material = gRenderer.GetColorMaterial(10, 20, 30);
        ASSERT_NE(material, nullptr);
        EXPECT_TRUE(gRenderer.ReleaseMaterial(material));
    }
}

} // namespace
