// A whole frame on the software device: a camera draws a triangle through its viewport, the
// frame-rate text goes on top, and the screenshot holds both.

#include "RendererTestFixture.h"

#include "common/renderer/Font.h"
#include "platform/graphics/DrawSurface.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace platform;
using namespace renderer_test;

namespace {

// The camera's draw callback, run from within Render(). It clears the viewport first, so pixels
// the triangle leaves uncovered come out black, which the corner check of the test relies on.
void DrawTriangle(Camera*) {
    gRenderer.ClearViewport();
    LVertex v[3];
    // At y = 0 the two slanted edges lie at x = -1.14 and 1.14, so the view axis passes through
    // the triangle and the centre pixel must be covered.
    const float corners[3][2] = {{-2.0f, -1.5f}, {0.0f, 2.0f}, {2.0f, -1.5f}};
    for (int i = 0; i < 3; ++i) {
        v[i].x = corners[i][0];
        v[i].y = corners[i][1];
        v[i].z = 5.0f;
        // Each corner carries one full primary colour, so any blend of the three has a non-zero
        // sum, wherever in the triangle it is sampled.
        v[i].color = MakeColor(i == 0 ? 255 : 0, i == 1 ? 255 : 0, i == 2 ? 255 : 0);
    }
    const uint16_t indices[3] = {0, 1, 2};
    // With culling off the winding of the three corners does not matter.
    gRenderer.mRenderStates.SetCull(CullNone);
    gRenderer.DrawIndexedTriangles(v, 3, indices, 3, 0);
}

using RendererDemoTest = RendererTest;

TEST_F(RendererDemoTest, AFrameWithACameraAndTheFrameRateTextLandsInTheScreenshot) {
    ASSERT_TRUE(StartWindowed(640, 480));
    auto* font = new Font("Courier");
    ASSERT_TRUE(font->Create(8, 65535, 0xFF00FF, true, 400));
    gRenderer.mFonts->Add("Default", font);

    auto* camera = new Camera();
    camera->Set(gRenderer.CreateViewport(0, 0, 640, 480), "Main Camera");
    camera->mDrawCallback = DrawTriangle;
    camera->mPosition = Vector3(0.0f, 0.0f, 0.0f);
    gRenderer.AddCamera("Terrain", camera);
    gRenderer.mShowFrameRate = 1;
    for (int frame = 0; frame < 45; ++frame)
        ASSERT_EQ(gRenderer.Render(), 1);
    // One triangle after 45 frames shows that the counter holds the last frame and not a running
    // total.
    EXPECT_EQ(gRenderer.mTrianglesDrawn, 1u);

    // mkdtemp rewrites the X characters in place, so this must be a writable array, and it names
    // the real directory afterwards.
    char pattern[] = "/tmp/qv-demo-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/frame.bmp";
    ASSERT_TRUE(gRenderer.SaveScreenshot(path.c_str()));
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bmp{std::istreambuf_iterator<char>(in), {}};
    // 54 header bytes plus 640 * 480 * 3; a row of 1920 bytes needs no padding.
    ASSERT_EQ(bmp.size(), 921654u);
    // Rows are stored bottom-up: y = 479 starts at offset 54, and y = 0 is the last row of the
    // file.
    auto pixel = [&](int x, int y) { // blue, green, red of the screen pixel
        const size_t offset = 54 + (size_t(479 - y) * 640 + x) * 3;
        return std::array<int, 3>{bmp[offset], bmp[offset + 1], bmp[offset + 2]};
    };
    int textPixels = 0;
    for (int y = 4; y < 16; ++y)
        for (int x = 4; x < 120; ++x)
            if (pixel(x, y) != std::array<int, 3>{0, 0, 0})
                ++textPixels;
    EXPECT_GT(textPixels, 40) << "the frame-rate text";
    const auto centre = pixel(320, 240);
    EXPECT_GT(centre[0] + centre[1] + centre[2], 0) << "the triangle";
    EXPECT_EQ(pixel(20, 470), (std::array<int, 3>{0, 0, 0})) << "outside the triangle";
    // When the variable is set, its value is the destination path. The copy must come before the
    // temporary directory is removed.
    if (const char* keep = std::getenv("QV_KEEP_SCREENSHOT"))
        std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove_all(pattern);
}

} // namespace
