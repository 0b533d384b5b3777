// What colour the covered pixels get: depth tests, Gouraud, textures, keys, blending, fog.

#include "GraphicsTestScene.h"

#include <algorithm>
#include <cmath>

namespace platform::test {
namespace {

// Draws small primitives through the device, reads single pixels and depths back and compares them
// with values the tests work out on their own. Each fixture test sets render states, draws into
// the fixture's scene and probes it; states stay set from one draw to the next, so the order of
// the calls within a test matters. Exact equality is asked where colours survive 565 unchanged,
// and Near565 takes over where blending or interpolation rounds. The RasterPaths test builds its
// own scenes instead and compares two runs with each other.
constexpr std::uint16_t kRed565 = 0xF800, kBlue565 = 0x001F;

// Channels of a 565 pixel within one step of an 8-bit expectation.
::testing::AssertionResult Near565(std::uint16_t pixel, double r, double g, double b) {
    // The expectation is rounded to 8 bits first and then cut to the channel's width: 100 in red
    // becomes 100 >> 3 = 12, and 200 in green 200 >> 2 = 50.
    const int er = static_cast<int>(std::lround(r)) >> 3,
              eg = static_cast<int>(std::lround(g)) >> 2,
              eb = static_cast<int>(std::lround(b)) >> 3;
    // Red needs no mask, because a 16-bit value shifted right by 11 has five bits left.
    const int pr = pixel >> 11, pg = (pixel >> 5) & 63, pb = pixel & 31;
    // One step is 8 in red and blue but 4 in green, so green is held to the tighter limit.
    if (std::abs(pr - er) <= 1 && std::abs(pg - eg) <= 1 && std::abs(pb - eb) <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel 565 (" << pr << "," << pg << "," << pb
                                         << ") expected (" << er << "," << eg << "," << eb << ")";
}

// GoogleTest constructs a new fixture object for each test, so states and pixels left by one test
// never reach the next.
class RasterShadingTest : public ::testing::Test {
protected:
    GraphicsTestScene scene{32, 32};
};

TEST_F(RasterShadingTest, EachDepthCompareFunctionDecidesAgainstTheStoredDepth) {
    struct Case {
        CmpFunc func;
        bool nearer, equal, farther; // is the new quad visible at each depth?
    } cases[] = {
        {D3DCMP_NEVER, false, false, false},      {D3DCMP_LESS, true, false, false},
        {D3DCMP_EQUAL, false, true, false},       {D3DCMP_LESSEQUAL, true, true, false},
        {D3DCMP_GREATER, false, false, true},     {D3DCMP_NOTEQUAL, true, false, true},
        {D3DCMP_GREATEREQUAL, false, true, true}, {D3DCMP_ALWAYS, true, true, true},
    };
    // The depth test and depth writes are both on, so each case can be judged twice: by the colour
    // that shows and by the depth that is left behind.
    scene.device->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    scene.device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1);
    for (const Case& c : cases) {
        const float depths[3] = {0.25f, 0.5f, 0.75f};
        const bool expected[3] = {c.nearer, c.equal, c.farther};
        for (int k = 0; k < 3; ++k) {
            scene.Clear(0, 0xFFFF);
            // The blue background has to land whatever function is being tested. Without this
            // reset, the D3DCMP_NEVER left from the pass before would keep it out and the red quad
            // would meet the cleared depth instead.
            scene.device->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
            scene.DrawRect(0, 0, 32, 32, 0.5f, 0xFF0000FF); // blue at 0.5
            scene.device->SetRenderState(D3DRENDERSTATE_ZFUNC, c.func);
            // The red quad is smaller than the blue one, and the probe at (16, 16) lies inside
            // both.
            scene.DrawRect(8, 8, 24, 24, depths[k], 0xFFFF0000); // red
            EXPECT_EQ(scene.Pixel(16, 16), expected[k] ? kRed565 : kBlue565)
                << "compare " << c.func << " at depth " << depths[k];
            // 0.5 * 65535 is 32767.5, and the fraction is cut off, not rounded. In the same way
            // 0.25 is stored as 16383 and 0.75 as 49151.
            const std::uint16_t storedBlue = 32767; // 0.5 of the 16-bit range
            // A quad that passes replaces the stored depth even when it is farther away, as under
            // D3DCMP_GREATER; one that fails must leave the blue quad's depth untouched.
            EXPECT_EQ(scene.Depth(16, 16),
                      expected[k] ? static_cast<std::uint16_t>(depths[k] * 65535) : storedBlue)
                << "compare " << c.func;
        }
    }
}

TEST_F(RasterShadingTest, DepthWritesCanBeSwitchedOffWhileTesting) {
    scene.device->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    scene.device->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 0);
    scene.DrawRect(0, 0, 32, 32, 0.3f, 0xFFFF0000);
    // The red pixel proves that the quad was drawn, so the unchanged depth below comes from the
    // write switch and not from a failed test.
    EXPECT_EQ(scene.Pixel(5, 5), kRed565);
    EXPECT_EQ(scene.Depth(5, 5), 0xFFFF);
}

TEST_F(RasterShadingTest, GouraudColourAtPixelCentresIsTheBarycentricBlend) {
    // The corners give no edge that is horizontal or vertical, so each colour channel changes
    // along both x and y.
    const float v[3][2] = {{2, 2}, {30, 4}, {6, 30}};
    TLVertex tri[3] = {GraphicsTestScene::Tl(v[0][0], v[0][1], 0.5f, 0xFFFF0000),
                       GraphicsTestScene::Tl(v[1][0], v[1][1], 0.5f, 0xFF00FF00),
                       GraphicsTestScene::Tl(v[2][0], v[2][1], 0.5f, 0xFF0000FF)};
    ASSERT_EQ(scene.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, tri, 3, 0), D3D_OK);
    const int probes[][2] = {{8, 8}, {15, 10}, {10, 20}, {20, 8}, {5, 5}};
    for (auto& p : probes) {
        // Colours are sampled at pixel centres, half a pixel in from the integer corner: probe (8,
        // 8) is taken at (8.5, 8.5).
        const double px = p[0] + 0.5, py = p[1] + 0.5;
        // This is twice the signed area, here 28 * 28 - 4 * 2 = 776. The weights below carry the
        // same factor and sign, so both cancel in the division.
        const double area =
            (v[1][0] - v[0][0]) * (v[2][1] - v[0][1]) - (v[2][0] - v[0][0]) * (v[1][1] - v[0][1]);
        const double b1 =
            ((px - v[0][0]) * (v[2][1] - v[0][1]) - (v[2][0] - v[0][0]) * (py - v[0][1])) / area;
        const double b2 =
            ((v[1][0] - v[0][0]) * (py - v[0][1]) - (px - v[0][0]) * (v[1][1] - v[0][1])) / area;
        // The three weights add up to one. At probe (8, 8) they are b1 = 156 / 776 = 0.201, b2 =
        // 169 / 776 = 0.218 and b0 = 0.581, which gives a colour of about (148, 51, 56).
        const double b0 = 1 - b1 - b2;
        // A probe on or outside an edge would have a weight of zero or less and no meaningful
        // colour, so a badly chosen one stops the test before the comparison.
        ASSERT_GT(std::min({b0, b1, b2}), 0.0) << "probe outside";
        EXPECT_TRUE(Near565(scene.Pixel(p[0], p[1]), 255 * b0, 255 * b1, 255 * b2))
            << p[0] << "," << p[1];
    }
}

TEST_F(RasterShadingTest, FlatShadingTakesTheFirstVertexColour) {
    // Four different vertex colours make it visible which vertex a flat triangle takes its colour
    // from. The second triangle of the strip is made of vertices 1, 2 and 3.
    scene.device->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
    TLVertex strip[4] = {GraphicsTestScene::Tl(0, 0, 0.5f, 0xFFFF0000),
                         GraphicsTestScene::Tl(0, 32, 0.5f, 0xFF00FF00),
                         GraphicsTestScene::Tl(32, 0, 0.5f, 0xFF0000FF),
                         GraphicsTestScene::Tl(32, 32, 0.5f, 0xFFFFFFFF)};
    ASSERT_EQ(scene.device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DVT_TLVERTEX, strip, 4, 0),
              D3D_OK);
    // The shared edge runs along x + y = 32. The centre (3.5, 3.5) lies on the side of vertex 0,
    // and (28.5, 28.5) on the side of vertex 3.
    EXPECT_EQ(scene.Pixel(3, 3), kRed565);  // first triangle: vertex 0
    EXPECT_EQ(scene.Pixel(28, 28), 0x07E0); // second triangle: vertex 1
}

// An 8 x 8 texture whose every texel is different.
std::vector<std::uint16_t> UniqueTexels() {
    // Red encodes the column and blue the row. Steps of 32 are four times what one 5-bit step
    // covers, so neighbours stay different after packing, and a wrong pixel shows which texel was
    // fetched.
    std::vector<std::uint16_t> t(64);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            t[static_cast<std::size_t>(y * 8 + x)] =
                PackRgb565(static_cast<std::uint32_t>(x * 32 + 16), 128,
                           static_cast<std::uint32_t>(y * 32 + 16));
    return t;
}

TEST_F(RasterShadingTest, TextureMapsTexelExactAtPixelCentresAndTiles) {
    const auto texels = UniqueTexels();
    scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, scene.MakeTexture(8, 8, texels));
    // DECAL passes the texel through without mixing in the diffuse colour, which is why the
    // comparisons can be exact.
    scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_DECAL);
    // Eight pixels cover eight texels, so the centre of pixel k falls at k + 0.5, the middle of
    // texel k, well away from any texel boundary.
    scene.DrawRect(4, 4, 12, 12, 0.5f, 0xFFFFFFFF); // one texel a pixel
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(scene.Pixel(4 + x, 4 + y), texels[static_cast<std::size_t>(y * 8 + x)])
                << x << "," << y;
    // u, v from -1 to 1 over 16 pixels: two tiles in each direction, wrapping below zero.
    scene.DrawRect(14, 14, 30, 30, 0.5f, 0xFFFFFFFF, -1, -1, 1, 1);
    // Pixel k samples texel position k + 0.5 - 8. For k = 3 that is -4.5, which must round down to
    // -5 and wrap to texel 3; cutting towards zero would give -4 and texel 4.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(scene.Pixel(14 + x, 14 + y),
                      texels[static_cast<std::size_t>((y % 8) * 8 + x % 8)])
                << x << "," << y;
}

TEST_F(RasterShadingTest, ModulateMultipliesTexelsByTheDiffuseColour) {
    // With a white texel the product is the diffuse colour itself, so the expectation needs no
    // arithmetic.
    scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE,
                                 scene.MakeTexture(1, 1, {PackRgb565(255, 255, 255)}));
    scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE);
    scene.DrawRect(0, 0, 32, 32, 0.5f, MakeColor(200, 100, 50));
    EXPECT_TRUE(Near565(scene.Pixel(10, 10), 200, 100, 50));
    // The same white texel under ADD goes past the top of each channel, as in 255 + 200 = 455. The
    // sum must stop at 255; wrapping round would leave 199.
    scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_ADD);
    scene.DrawRect(0, 0, 32, 32, 0.5f, MakeColor(200, 100, 50));
    EXPECT_TRUE(Near565(scene.Pixel(10, 10), 255, 255, 255));
}

// Each texture blend mode over a known background, blended by the alpha it yields. The texel is
// ARGB4444 (alpha 10/15, orange), the diffuse colour green-blue with alpha 128; the expected
// colours and alphas are those of the modes' definitions, worked out by hand.
TEST_F(RasterShadingTest, EachTextureBlendModeCombinesTexelAndDiffuseColour) {
    // These are the 8-bit values of the texel 0xAF80 set below: a 4-bit digit n widens to n * 17,
    // so 10 gives 170 and 8 gives 136. The diffuse values repeat those passed to MakeColor in the
    // loop, so change them together.
    const double texel[3] = {255, 136, 0}, texelAlpha = 170;
    const double diffuse[3] = {100, 200, 50}, diffuseAlpha = 128;
    const double ta = texelAlpha / 255;
    // The colour and alpha are what the texture stage hands on, before anything is mixed with the
    // background.
    struct Case {
        TextureBlend mode;
        double colour[3];
        double alpha;
    };
    // DECALALPHA mixes by the texel's alpha but passes on the diffuse alpha: red is 100 / 3 + 255
    // * 2 / 3 = 203.3. MODULATEALPHA multiplies the alphas, 170 * 128 / 255 = 85.3. The ADD row is
    // written already clamped, since its sums are 355, 336 and 50.
    const Case cases[] = {
        {D3DTBLEND_DECAL, {texel[0], texel[1], texel[2]}, texelAlpha},
        {D3DTBLEND_COPY, {texel[0], texel[1], texel[2]}, texelAlpha},
        {D3DTBLEND_MODULATE,
         {texel[0] * diffuse[0] / 255, texel[1] * diffuse[1] / 255, texel[2] * diffuse[2] / 255},
         texelAlpha},
        {D3DTBLEND_DECALALPHA,
         {diffuse[0] * (1 - ta) + texel[0] * ta, diffuse[1] * (1 - ta) + texel[1] * ta,
          diffuse[2] * (1 - ta) + texel[2] * ta},
         diffuseAlpha},
        {D3DTBLEND_MODULATEALPHA,
         {texel[0] * diffuse[0] / 255, texel[1] * diffuse[1] / 255, texel[2] * diffuse[2] / 255},
         texelAlpha * diffuseAlpha / 255},
        {D3DTBLEND_ADD, {255, 255, 50}, diffuseAlpha},
    };
    scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE,
                                 scene.MakeTexture(1, 1, {0xAF80}, MakeArgb4444Format()));
    scene.device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    scene.device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    scene.device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Each mode starts from plain blue again; otherwise it would blend over the result of the
        // mode before.
        scene.Clear(kBlue565, 0xFFFF);
        scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREMAPBLEND, c.mode);
        scene.DrawRect(0, 0, 32, 32, 0.5f, MakeColor(100, 200, 50, 128));
        // Under MODULATE the colour is (100, 106.7, 0) and a is 2/3, so the pixel should be about
        // (67, 71, 85), where the 85 is the third of the blue background that shows through.
        const double a = c.alpha / 255;
        EXPECT_TRUE(Near565(scene.Pixel(10, 10), c.colour[0] * a, c.colour[1] * a,
                            c.colour[2] * a + 255 * (1 - a)));
    }
}

// Bilinear filtering along a row of a black and a white texel, tiled: each pixel centre mixes
// the two texels whose centres bracket it, across the wrap at the texture's edge too.
TEST_F(RasterShadingTest, LinearFilteringWeighsTheNearestTexelsAndWraps) {
    // Both rows of the texture are the same, so filtering in the vertical direction changes
    // nothing and the probes measure the horizontal weights alone.
    const std::uint16_t black = PackRgb565(0, 0, 0), white = PackRgb565(255, 255, 255);
    scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE,
                                 scene.MakeTexture(2, 2, {black, white, black, white}));
    scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_DECAL);
    scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR);
    scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_LINEAR);
    scene.DrawRect(0, 0, 16, 16, 0.5f, 0xFFFFFFFF); // 8 pixels a texel
    // At x = 6, t is 6.5 / 8 - 0.5 = 0.3125, the weight of white texel 1. At x = 0, t is -0.4375,
    // so texel -1, which wraps to white texel 1, weighs 0.4375. At x = 15, t is 1.4375 and the
    // right neighbour wraps to black texel 0, leaving 0.5625 of white.
    struct Probe {
        int x;
        double white; // by hand: texel space t = (x + 0.5) / 8 - 0.5, texel 1 is white
    };
    const Probe probes[] = {{0, 0.4375}, {3, 0.0625},  {4, 0.0625},  {6, 0.3125},
                            {8, 0.5625}, {11, 0.9375}, {12, 0.9375}, {15, 0.5625}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.x);
        const double v = 255 * p.white;
        EXPECT_TRUE(Near565(scene.Pixel(p.x, 8), v, v, v));
    }
}

TEST_F(RasterShadingTest, TextureIsPerspectiveCorrectOnATiltedQuad) {
    // A quad in view space from z = 1 (bottom) to z = 4 (top), textured 0..1 with 8 x 8 texels.
    const auto texels = UniqueTexels();
    scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, scene.MakeTexture(8, 8, texels));
    scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_DECAL);
    // Screen x = 16 + 16 * X / Z, y = 16 - 16 * Y / Z for a 90-degree view of 32 x 32 pixels.
    auto vertex = [](float X, float Y, float Z, float u, float v) {
        // The depth is the same at all corners, so distance enters through the screen position and
        // the 1 / Z passed last. The far corners land at (12, 12) and (20, 12), the near ones at
        // (0, 32) and (32, 32).
        return GraphicsTestScene::Tl(16 + 16 * X / Z, 16 - 16 * Y / Z, 0.5f, 0xFFFFFFFF, u, v,
                                     1.0f / Z);
    };
    TLVertex quad[4] = {vertex(-1, 1, 4, 0, 0), vertex(1, 1, 4, 1, 0), vertex(1, -1, 1, 1, 1),
                        vertex(-1, -1, 1, 0, 1)};
    ASSERT_EQ(scene.device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DVT_TLVERTEX, quad, 4, 0), D3D_OK);
    // Independent expectation: cast the ray through each pixel centre onto the quad's plane.
    int checked = 0, affineWouldDiffer = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Screen y grows downwards and view Y upwards, hence the minus sign.
            const double dx = (x + 0.5 - 16) / 16, dy = -(y + 0.5 - 16) / 16; // ray (dx, dy, 1)
            // Plane through (.., 1, 4) and (.., -1, 1): Y = (2 Z - 5) / 3, met by Y = dy Z.
            const double Z = (5.0 / 3) / (2.0 / 3 - dy), X = dx * Z;
            // Rays that miss the quad are skipped. Those rising more steeply than the plane come
            // out with a negative Z and are dropped by the same test.
            if (Z < 1 || Z > 4 || std::fabs(X) > 1)
                continue;
            // For row y = 16, dy is -0.03125 and Z is 2.388, so v is 0.537 and tv is 4.30: texel
            // row 4.
            const double u = (X + 1) / 2, v = (4 - Z) / 3;
            const double tu = u * 8, tv = v * 8;
            // At a boundary a tiny rounding difference would select the neighbouring texel.
            // Leaving out positions at 8 also keeps the index below inside the 64 texels.
            if (std::fabs(tu - std::round(tu)) < 0.05 || std::fabs(tv - std::round(tv)) < 0.05 ||
                tu >= 8 || tv >= 8)
                continue; // too close to a texel boundary to judge
            const std::uint16_t expected =
                texels[static_cast<std::size_t>(static_cast<int>(tv) * 8 + static_cast<int>(tu))];
            ASSERT_EQ(scene.Pixel(x, y), expected) << x << "," << y;
            ++checked;
            // Screen-linear v would put the midline texel elsewhere.
            const double affineV = (y + 0.5 - 12) / (32 - 12);
            // For y = 16 the straight-line v is 4.5 / 20 = 0.225, which is texel row 1 where the
            // true one is row 4, so the pixel counts as one that tells the two mappings apart.
            affineWouldDiffer += static_cast<int>(affineV * 8) != static_cast<int>(tv);
        }
    // The two limits guard the test itself: enough pixels must survive the skips, and enough of
    // them must lie where mapping without perspective would have failed.
    EXPECT_GT(checked, 200);
    EXPECT_GT(affineWouldDiffer, 50);
}

TEST_F(RasterShadingTest, ColourKeyedTexelsAreDiscardedOnlyWhileKeyingIsOn) {
    const std::uint16_t key = PackRgb565(255, 0, 255), ink = PackRgb565(0, 255, 0);
    // Pairs of equal texels, so that filtering at their centres sees no neighbour.
    const TextureHandle h = scene.MakeTexture(4, 1, {key, key, ink, ink});
    // The key is a range of values; equal ends make it match a single colour.
    ColorKey ck{key, key};
    // The key is set on the surface, not on the device, and textures.back() is the texture
    // MakeTexture has just added.
    ASSERT_EQ(scene.textures.back()->SetColorKey(DDCKEY_SRCBLT, &ck), DD_OK);
    scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, h);
    scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE);
    // Each texel covers 8 pixels. Under linear filtering pixel 4 sits at 4.5 / 8 - 0.5 = 0.0625,
    // between the two key texels, and pixel 20 at 2.0625, between the two ink ones, so both
    // filters must give the same exact colours.
    for (TextureFilter filter : {D3DFILTER_NEAREST, D3DFILTER_LINEAR}) {
        scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREMAG, filter);
        scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREMIN, filter);
        scene.Clear(kBlue565, 0xFFFF);
        scene.device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 1);
        scene.DrawRect(0, 0, 32, 32, 0.5f, 0xFFFFFFFF);
        EXPECT_EQ(scene.Pixel(4, 4), kBlue565) << filter;
        EXPECT_EQ(scene.Pixel(20, 4), ink) << filter;
        // No clear comes between the two draws: the blue that showed through the discarded texels
        // must now be covered by the key colour itself.
        scene.device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 0);
        scene.DrawRect(0, 0, 32, 32, 0.5f, 0xFFFFFFFF);
        EXPECT_EQ(scene.Pixel(4, 4), key) << filter;
    }
}

TEST_F(RasterShadingTest, AlphaBlendingMixesKnownColours) {
    scene.Clear(kBlue565, 0xFFFF);
    scene.device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    scene.device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    scene.device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Only the left half is drawn, with a weight of 64 / 255 for red and 191 / 255 for the blue
    // behind it, which gives (64, 0, 191).
    scene.DrawRect(0, 0, 16, 32, 0.5f, MakeColor(255, 0, 0, 64));
    EXPECT_TRUE(Near565(scene.Pixel(4, 4), 255 * 64 / 255.0, 0, 255 * 191 / 255.0));
    // Texture alpha (4444) under MODULATE: alpha from the texel.
    scene.device->SetRenderState(
        D3DRENDERSTATE_TEXTUREHANDLE,
        scene.MakeTexture(1, 1, {0x8FFF}, MakeArgb4444Format())); // alpha 8/15
    scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE);
    scene.DrawRect(16, 0, 32, 32, 0.5f, MakeColor(255, 255, 255, 255));
    // The 4-bit alpha 8 widens to 136, so red and green should be 136. Blue stays at 255, since
    // both the white source and the background are full in it.
    const double a = 8 * 17 / 255.0;
    EXPECT_TRUE(Near565(scene.Pixel(20, 4), 255 * a, 255 * a, 255 * a + 255 * (1 - a)));
    // The "both" factor and the plain additive pair.
    scene.Clear(kBlue565, 0xFFFF);
    scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, 0);
    // BOTHSRCALPHA stands for the pair of source alpha and its inverse, so alpha 128 gives 128 of
    // red and leaves 127 of the blue.
    scene.device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_BOTHSRCALPHA);
    scene.DrawRect(0, 0, 32, 32, 0.5f, MakeColor(255, 0, 0, 128));
    EXPECT_TRUE(Near565(scene.Pixel(4, 4), 128, 0, 127));
    scene.device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
    // An alpha of zero would leave the pixel as it was if it still took part, so full red shows
    // that it is ignored.
    scene.DrawRect(0, 0, 32, 32, 0.5f, MakeColor(255, 0, 0, 0));
    EXPECT_EQ(scene.Pixel(4, 4), kRed565) << "blending off draws opaque whatever the alpha";
}

TEST_F(RasterShadingTest, SpecularIsAddedAfterTexturing) {
    scene.device->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, 1);
    TLVertex quad[4];
    // The corners run round the square, (0, 0), (32, 0), (32, 32), (0, 32), the order a fan needs
    // to cover it without overlap.
    for (int i = 0; i < 4; ++i)
        quad[i] =
            GraphicsTestScene::Tl(i == 1 || i == 2 ? 32.0f : 0.0f, i >= 2 ? 32.0f : 0.0f, 0.5f,
                                  MakeColor(100, 0, 0), 0, 0, 1, MakeColor(0, 60, 200, 255));
    ASSERT_EQ(scene.device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DVT_TLVERTEX, quad, 4, 0), D3D_OK);
    // The diffuse and specular colours share no channel, so the sum (100, 60, 200) shows each of
    // them unchanged.
    EXPECT_TRUE(Near565(scene.Pixel(10, 10), 100, 60, 200));
}

TEST_F(RasterShadingTest, LinearFogFromViewDepthAtStartMiddleAndEnd) {
    // These vertices are not transformed yet, unlike the TLVertex ones elsewhere, so they need a
    // projection. The depths from 50 to 600 lie between its planes at 1 and 1000.
    const Matrix4 projection = Perspective(1.0f, 1000.0f);
    scene.device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
    scene.device->SetRenderState(D3DRENDERSTATE_FOGENABLE, 1);
    scene.device->SetRenderState(D3DRENDERSTATE_FOGCOLOR, MakeColor(0, 0, 255));
    scene.device->SetLightState(D3DLIGHTSTATE_FOGMODE, D3DFOG_LINEAR);
    // Light states are passed as 32-bit integers, so a float has to go in as its bit pattern; a
    // plain conversion to 100 would be read as a tiny number.
    scene.device->SetLightState(D3DLIGHTSTATE_FOGSTART, FloatBits(100.0f));
    scene.device->SetLightState(D3DLIGHTSTATE_FOGEND, FloatBits(300.0f));
    // The fraction is (depth - 100) / 200, held between 0 and 1: depth 200 gives 0.5, 50 would
    // give -0.25 and becomes 0, and 600 would give 2.5 and becomes 1.
    struct Case {
        float depth, fogged; // fraction of fog colour
    } cases[] = {{50, 0}, {100, 0}, {200, 0.5f}, {300, 1}, {600, 1}};
    for (const Case& c : cases) {
        scene.Clear(0, 0xFFFF);
        // A screen-filling square facing the eye at that depth.
        LVertex quad[4];
        // The half-size grows with the depth, so X / Z stays at 2 and the square covers the same
        // part of the screen in each case.
        const float s = c.depth * 2;
        const float xs[4] = {-s, s, s, -s}, ys[4] = {s, s, -s, -s};
        for (int i = 0; i < 4; ++i) {
            quad[i].x = xs[i];
            quad[i].y = ys[i];
            quad[i].z = c.depth;
            quad[i].color = MakeColor(255, 0, 0);
        }
        ASSERT_EQ(scene.device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DVT_LVERTEX, quad, 4, 0),
                  D3D_OK);
        EXPECT_TRUE(Near565(scene.Pixel(16, 16), 255 * (1 - c.fogged), 0, 255 * c.fogged))
            << "depth " << c.depth;
    }
}

TEST_F(RasterShadingTest, TransformedVerticesTakeFogFromSpecularAlpha) {
    scene.device->SetRenderState(D3DRENDERSTATE_FOGENABLE, 1);
    scene.device->SetRenderState(D3DRENDERSTATE_FOGCOLOR, MakeColor(255, 255, 255));
    // Specular alpha says how much of the pixel's own colour remains: 255 means no fog and 0
    // nothing but fog.
    for (std::uint32_t alpha : {255u, 128u, 0u}) {
        TLVertex quad[4];
        for (int i = 0; i < 4; ++i)
            quad[i] =
                GraphicsTestScene::Tl(i == 1 || i == 2 ? 32.0f : 0.0f, i >= 2 ? 32.0f : 0.0f, 0.5f,
                                      MakeColor(0, 0, 0), 0, 0, 1, MakeColor(0, 0, 0, alpha));
        scene.device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DVT_TLVERTEX, quad, 4, 0);
        // Black under white fog shows the fog's share directly: alpha 128 gives a grey of 127.
        const double f = 255 - alpha;
        EXPECT_TRUE(Near565(scene.Pixel(10, 10), f, f, f)) << alpha;
    }
}

// The common states take a fused loop; any other state (here a specular of zero) takes the
// general pipeline. Both must give the same pixels and depths.
TEST(RasterPaths, FusedLoopAndGeneralPipelineAgree) {
    // The variants mix the switches with three texel formats and with sizes that are powers of two
    // and sizes that are not, such as 6 x 5 and 5 x 3.
    struct Variant {
        int w, h;
        bool keyed, fog, alpha, linear;
        PixelFormat format;
    } variants[] = {{8, 8, false, false, false, false, MakeRgb565Format()},
                    {8, 4, true, true, false, false, MakeRgb565Format()},
                    {6, 5, false, true, false, true, MakeRgb565Format()},
                    {8, 8, true, false, false, true, MakeArgb4444Format()},
                    {6, 5, false, true, true, false, MakeRgb565Format()},
                    {5, 3, true, false, true, false, MakeArgb4444Format()},
                    {4, 4, false, true, true, true, MakeArgb1555Format()}};
    for (const Variant& var : variants) {
        std::vector<std::uint16_t> pixels[2], depths[2];
        for (int general = 0; general < 2; ++general) {
            // Each run gets a new scene and sets up the same texels, states and buffers from the
            // start, so the specular switch is the one input that differs.
            GraphicsTestScene scene(48, 40);
            std::vector<std::uint16_t> texels(static_cast<std::size_t>(var.w * var.h));
            for (std::size_t i = 0; i < texels.size(); ++i)
                texels[i] = static_cast<std::uint16_t>(i * 2654435761u >> 7);
            // One texel is sure to hold the key colour, so the keyed variants have something to
            // discard.
            texels[3] = 0xF81F;
            scene.Clear(0x3333, 0xFFFF);
            const TextureHandle h = scene.MakeTexture(var.w, var.h, texels, var.format);
            if (var.keyed) {
                ColorKey key{0xF81F, 0xF81F};
                scene.textures.back()->SetColorKey(DDCKEY_SRCBLT, &key);
            }
            scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, h);
            scene.device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, var.alpha);
            scene.device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
            scene.device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
            scene.device->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, var.keyed);
            scene.device->SetRenderState(D3DRENDERSTATE_FOGENABLE, var.fog);
            scene.device->SetRenderState(D3DRENDERSTATE_FOGCOLOR, MakeColor(30, 200, 90));
            // The vertices' specular colours are black, so switching this on changes the path but
            // not the colour; their alpha carries the fog.
            scene.device->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, general);
            const TextureFilter filter = var.linear ? D3DFILTER_LINEAR : D3DFILTER_NEAREST;
            scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREMAG, filter);
            scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREMIN, filter);
            scene.device->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
            // A depth ramp already in the buffer, so that some pixels fail.
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 48; ++x)
                    scene.z->Row16(static_cast<std::uint32_t>(y))[x] =
                        static_cast<std::uint16_t>((60 - x) * 1000);
            // The triangle's depth rises from 0.1 at the left to 0.9 at the right while the ramp
            // falls from 60000 to 13000, so they cross. Fractional positions, unequal 1 / w values
            // and texture coordinates outside 0 to 1 bring in sub-pixel coverage, perspective and
            // wrapping.
            TLVertex tri[3] = {GraphicsTestScene::Tl(1.3f, 2.1f, 0.1f, MakeColor(255, 40, 90, 30),
                                                     -0.3f, 0.2f, 1.0f, MakeColor(0, 0, 0, 255)),
                               GraphicsTestScene::Tl(46.7f, 8.4f, 0.9f,
                                                     MakeColor(20, 250, 160, 220), 2.4f, -0.7f,
                                                     0.25f, MakeColor(0, 0, 0, 40)),
                               GraphicsTestScene::Tl(12.2f, 38.9f, 0.5f, MakeColor(120, 120, 255),
                                                     0.9f, 3.1f, 0.6f, MakeColor(0, 0, 0, 150))};
            ASSERT_EQ(scene.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, tri, 3, 0),
                      D3D_OK);
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 48; ++x) {
                    pixels[general].push_back(scene.Pixel(x, y));
                    depths[general].push_back(scene.Depth(x, y));
                }
        }
        // The triangle covers about 801 pixels, so the upper limit of 700 can hold only if some
        // are rejected. Without both limits, two empty or two fully drawn pictures could agree and
        // prove little.
        const auto drawn = std::count_if(pixels[0].begin(), pixels[0].end(),
                                         [](std::uint16_t p) { return p != 0x3333; });
        EXPECT_GT(drawn, 200) << "enough of the triangle passes the depth test";
        EXPECT_LT(drawn, 700) << "and enough fails it";
        // No tolerance is allowed here: the two paths must round alike, down to the last bit.
        EXPECT_EQ(pixels[0], pixels[1]) << var.w << "x" << var.h;
        EXPECT_EQ(depths[0], depths[1]) << var.w << "x" << var.h;
    }
}

TEST_F(RasterShadingTest, MipLevelFollowsTheTexelToPixelRatio) {
    // Three levels, each a flat colour: 8x8 red, 4x4 green, 2x2 blue.
    const TextureHandle h =
        scene.MakeTexture(8, 8, std::vector<std::uint16_t>(64, kRed565), MakeRgb565Format(), 3);
    // The surfaces form a chain from large to small, so each call steps to the next level, of half
    // the width and height.
    DrawSurface* level1 = scene.textures.back()->NextMipLevel();
    DrawSurface* level2 = level1->NextMipLevel();
    for (std::uint32_t y = 0; y < 4; ++y)
        std::fill_n(level1->Row16(y), 4, std::uint16_t{0x07E0});
    for (std::uint32_t y = 0; y < 2; ++y)
        std::fill_n(level2->Row16(y), 2, kBlue565);
    scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, h);
    scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_DECAL);
    // Both filters are set because the first rectangle magnifies the texture and the other two
    // shrink it.
    scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_MIPNEAREST);
    scene.device->SetRenderState(D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_MIPNEAREST);
    // The level is the base-2 logarithm of texels per pixel: 8 / 4 = 2 gives level 1 and 8 / 2 = 4
    // gives level 2. Here 8 / 16 = 0.5 would give -1, so the largest level is used.
    scene.DrawRect(0, 0, 16, 16, 0.5f, 0xFFFFFFFF);              // magnified: level 0
    scene.DrawRect(16, 0, 20, 4, 0.5f, 0xFFFFFFFF);              // 2 texels a pixel: level 1
    scene.DrawRect(16, 8, 18, 10, 0.5f, 0xFFFFFFFF, 0, 0, 1, 1); // 4 texels a pixel: level 2
    EXPECT_EQ(scene.Pixel(4, 4), kRed565);
    EXPECT_EQ(scene.Pixel(17, 1), 0x07E0);
    EXPECT_EQ(scene.Pixel(16, 8), kBlue565);
}

} // namespace
} // namespace platform::test
