// The vertex stage loads a draw's vertices four at a time and its last few one at a time; both
// must give every vertex the same clip test, fog and screen position to the bit.

#include "GraphicsTestScene.h"

#include <cmath>
#include <limits>
#include <random>

namespace platform::test {
namespace {

// Vertices in front of and behind the eye, inside the view, past its edges and past the guard
// band, on the near plane, at w = 0, at the eye, and some that are not numbers, with random colours
// and texture coordinates.
std::vector<LVertex> VertexCloud(std::mt19937& random, int count) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f), depth(-20.0f, 700.0f);
    std::uniform_int_distribution<int> kind(0, 15);
    std::uniform_int_distribution<std::uint32_t> colour;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = HUGE_VALF;
    std::vector<LVertex> vertices(static_cast<std::size_t>(count));
    for (LVertex& v : vertices) {
        v.z = depth(random);
        const float spread = kind(random) < 3 ? 400.0f : 1.2f; // past the guard band, or near
        v.x = unit(random) * spread * v.z;
        v.y = unit(random) * spread * v.z;
        v.tu = unit(random) * 3;
        v.tv = unit(random) * 3;
        v.color = colour(random);
        v.specular = colour(random);
        switch (kind(random)) {
        case 0:
            v.z = 1.0f; // on the near plane
            break;
        case 1:
            v.z = 0.0f; // w = 0
            break;
        case 2:
            v.x = nan;
            break;
        case 3:
            v.tv = inf;
            break;
        case 4:
            v.x = v.y = v.z = 0.0f; // the eye: w = 0 inside every other plane without depth
            break;
        default:
            break;
        }
    }
    return vertices;
}

TEST(RasterVertexStage, FourAtATimeGivesWhatOneAtATimeGives) {
    // Without depth, only the clip test's least w keeps the vertices at w = 0 out.
    Matrix4 flat = Perspective(1.0f, 500.0f);
    flat.m[2][2] = 0;
    flat.m[3][2] = 0;
    struct Case {
        bool fog, textured, specular;
        float fogStart, fogEnd;
        bool flat;
        bool offCentre; // a clip window off the centre: each edge of the view its own plane
    } cases[] = {
        {true, false, false, 100, 300, false, false}, {true, true, true, 50, 600, false, false},
        {false, true, true, 0, 1, false, true},       {true, false, true, 200, 200, false, false},
        {true, false, false, 100, 300, true, false},  {true, false, false, 100, 300, false, true}};
    std::mt19937 random(50);
    for (const Case& c : cases) {
        GraphicsTestScene scene(64, 48);
        const Matrix4 projection = c.flat ? flat : Perspective(1.0f, 500.0f);
        scene.device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
        if (c.offCentre) {
            ViewportDesc vp;
            vp.width = static_cast<std::uint32_t>(scene.Width());
            vp.height = static_cast<std::uint32_t>(scene.Height());
            vp.clipX = -0.5f;
            vp.clipY = 0.8f;
            vp.clipWidth = 1.5f;
            vp.clipHeight = 1.2f;
            ASSERT_EQ(scene.viewport->SetViewport2(&vp), D3D_OK);
        }
        scene.device->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
        scene.device->SetRenderState(D3DRENDERSTATE_FOGENABLE, c.fog);
        scene.device->SetRenderState(D3DRENDERSTATE_FOGCOLOR, MakeColor(30, 200, 90));
        scene.device->SetLightState(D3DLIGHTSTATE_FOGMODE, D3DFOG_LINEAR);
        scene.device->SetLightState(D3DLIGHTSTATE_FOGSTART, FloatBits(c.fogStart));
        scene.device->SetLightState(D3DLIGHTSTATE_FOGEND, FloatBits(c.fogEnd));
        scene.device->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, c.specular);
        if (c.textured) {
            std::vector<std::uint16_t> texels(64);
            for (std::size_t i = 0; i < texels.size(); ++i)
                texels[i] = static_cast<std::uint16_t>(i * 0x1041u);
            scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE,
                                         scene.MakeTexture(8, 8, texels));
        }
        // Two past a multiple of four, so that the draw has a tail loaded one at a time.
        const std::vector<LVertex> cloud = VertexCloud(random, 4 * 40 + 2);
        std::uniform_int_distribution<std::uint16_t> pick(
            0, static_cast<std::uint16_t>(cloud.size() - 1));
        int drawn = 0;
        for (int t = 0; t < 300; ++t) {
            const std::uint16_t index[3] = {pick(random), pick(random), pick(random)};
            // The triangle alone in a draw of the whole cloud, then as a draw of its own three:
            // the same pixels and depths, and as many triangles set up (none that lies wholly
            // beyond an edge of the view).
            scene.Clear(0, 0xFFFF);
            const std::uint64_t before = scene.device->Stats().triangles;
            ASSERT_EQ(scene.device->DrawIndexedPrimitive(
                          D3DPT_TRIANGLELIST, D3DVT_LVERTEX, cloud.data(),
                          static_cast<std::uint32_t>(cloud.size()), index, 3, 0),
                      D3D_OK);
            std::vector<std::uint16_t> pixels, depths;
            for (int y = 0; y < scene.Height(); ++y)
                for (int x = 0; x < scene.Width(); ++x) {
                    pixels.push_back(scene.Pixel(x, y));
                    depths.push_back(scene.Depth(x, y));
                }
            const std::uint64_t setUp = scene.device->Stats().triangles - before;
            scene.Clear(0, 0xFFFF);
            const LVertex alone[3] = {cloud[index[0]], cloud[index[1]], cloud[index[2]]};
            ASSERT_EQ(scene.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_LVERTEX, alone, 3, 0),
                      D3D_OK);
            ASSERT_EQ(scene.device->Stats().triangles - before - setUp, setUp)
                << "vertices " << index[0] << ", " << index[1] << ", " << index[2];
            bool any = false;
            for (int y = 0, i = 0; y < scene.Height(); ++y)
                for (int x = 0; x < scene.Width(); ++x, ++i) {
                    any = any || pixels[static_cast<std::size_t>(i)] != 0;
                    if (scene.Pixel(x, y) != pixels[static_cast<std::size_t>(i)] ||
                        scene.Depth(x, y) != depths[static_cast<std::size_t>(i)]) {
                        ADD_FAILURE() << "pixel " << x << "," << y << " of vertices " << index[0]
                                      << ", " << index[1] << ", " << index[2];
                        return;
                    }
                }
            drawn += any;
        }
        EXPECT_GT(drawn, 60) << "too few triangles draw anything to compare";
    }
}

} // namespace
} // namespace platform::test
