// The vector kernels and the set-up that skips per-chunk work must draw what the scalar reference
// and the general pipeline draw: random triangles, with and without perspective, partly off
// screen and partly hidden, for every state combination the game draws with.

#include "GraphicsTestScene.h"

#include <cmath>
#include <random>

namespace platform::test {
namespace {

enum class Depth { TestAndWrite, TestOnly, Off };

struct Combination {
    const char* name;
    PixelFormat format;
    int w, h, mipLevels;
    bool textured, linear, keyed, fog, alpha, specular;
    Depth depth;
};

const Combination kCombinations[] = {
    {"terrain", MakeRgb565Format(), 64, 64, 0, true, false, false, false, false, false,
     Depth::TestAndWrite},
    {"fogged terrain", MakeRgb565Format(), 64, 32, 0, true, false, false, true, false, false,
     Depth::TestAndWrite},
    {"odd-sized keyed fogged", MakeRgb565Format(), 48, 40, 0, true, false, true, true, false, false,
     Depth::TestAndWrite},
    {"keyed sprite", MakeArgb1555Format(), 32, 32, 0, true, false, true, false, false, false,
     Depth::TestAndWrite},
    {"4444 model", MakeArgb4444Format(), 32, 16, 0, true, false, false, true, false, false,
     Depth::TestAndWrite},
    {"555 model", MakeRgb555Format(), 16, 32, 0, true, false, false, false, false, false,
     Depth::TestAndWrite},
    {"bilinear", MakeRgb565Format(), 64, 64, 0, true, true, false, false, false, false,
     Depth::TestAndWrite},
    {"bilinear fogged keyed", MakeArgb1555Format(), 32, 32, 0, true, true, true, true, false, false,
     Depth::TestAndWrite},
    {"mipmapped", MakeRgb565Format(), 64, 64, 4, true, false, false, false, false, false,
     Depth::TestAndWrite},
    {"bilinear tall", MakeRgb555Format(), 16, 64, 0, true, true, false, true, false, false,
     Depth::TestAndWrite},
    {"bilinear mipmapped", MakeRgb565Format(), 64, 32, 4, true, true, false, false, false, false,
     Depth::TestAndWrite},
    {"depth test only", MakeRgb565Format(), 64, 64, 0, true, false, false, true, false, false,
     Depth::TestOnly},
    {"no depth", MakeRgb565Format(), 64, 64, 0, true, false, true, false, false, false, Depth::Off},
    {"alpha-blended effect", MakeArgb4444Format(), 32, 32, 0, true, true, false, true, true, false,
     Depth::TestOnly},
    {"alpha-blended keyed", MakeArgb1555Format(), 32, 32, 0, true, false, true, false, true, false,
     Depth::TestAndWrite},
    {"specular", MakeRgb565Format(), 64, 64, 0, true, false, false, true, false, true,
     Depth::TestAndWrite},
    {"untextured", MakeRgb565Format(), 0, 0, 0, false, false, false, true, false, false,
     Depth::TestAndWrite},
};

enum class Path { Vector, ScalarReference, GeneralPipeline };

// Random triangles: positions beyond the screen edges, depths across the whole range, colours,
// fog and texture coordinates past the texture's repeat; every other triangle has one rhw for
// all its corners (no perspective).
std::vector<TLVertex> RandomTriangles(int count, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> x(-20.0f, 116.0f), y(-16.0f, 96.0f), unit(0.0f, 1.0f),
        uv(-1.5f, 3.5f), rhw(0.2f, 1.0f);
    std::vector<TLVertex> v;
    for (int t = 0; t < count; ++t) {
        const float flat = rhw(random);
        for (int k = 0; k < 3; ++k) {
            const auto channel = [&] { return static_cast<std::uint32_t>(unit(random) * 255.0f); };
            const Color32 color =
                (channel() << 24) | (channel() << 16) | (channel() << 8) | channel();
            const Color32 specular = (channel() << 24) | (channel() << 16) | channel();
            v.push_back(GraphicsTestScene::Tl(x(random), y(random), unit(random), color, uv(random),
                                              uv(random), t % 2 ? flat : rhw(random), specular));
        }
    }
    return v;
}

struct Picture {
    std::vector<std::uint16_t> pixels, depths;
};

Picture Draw(const Combination& c, Path path, const std::vector<TLVertex>& triangles) {
    GraphicsTestScene scene(96, 80);
    Graphics().vectorKernels = path == Path::Vector;
    // A depth slope already in the buffer, so that parts of many triangles are hidden.
    for (int y = 0; y < scene.Height(); ++y)
        for (int x = 0; x < scene.Width(); ++x) {
            scene.back->Row16(static_cast<std::uint32_t>(y))[x] =
                static_cast<std::uint16_t>(x * 977 + y * 131);
            scene.z->Row16(static_cast<std::uint32_t>(y))[x] =
                static_cast<std::uint16_t>(20000 + x * 500 - y * 100);
        }
    Device3D& d = *scene.device;
    if (c.textured) {
        std::vector<std::uint16_t> texels(static_cast<std::size_t>(c.w * c.h));
        for (std::size_t i = 0; i < texels.size(); ++i)
            texels[i] = static_cast<std::uint16_t>(i * 2654435761u >> 9);
        for (std::size_t i = 0; i < texels.size(); i += 7)
            texels[i] = 0x7C1F; // the key
        d.SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE,
                         scene.MakeTexture(c.w, c.h, texels, c.format, c.mipLevels));
        if (c.keyed) {
            ColorKey key{0x7C1F, 0x7C1F};
            scene.textures.back()->SetColorKey(DDCKEY_SRCBLT, &key);
        }
    }
    const TextureFilter filter =
        c.mipLevels ? (c.linear ? D3DFILTER_LINEARMIPNEAREST : D3DFILTER_MIPNEAREST)
        : c.linear  ? D3DFILTER_LINEAR
                    : D3DFILTER_NEAREST;
    d.SetRenderState(D3DRENDERSTATE_TEXTUREMAG, c.linear ? D3DFILTER_LINEAR : D3DFILTER_NEAREST);
    d.SetRenderState(D3DRENDERSTATE_TEXTUREMIN, filter);
    d.SetRenderState(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE);
    d.SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, c.keyed);
    d.SetRenderState(D3DRENDERSTATE_FOGENABLE, c.fog);
    d.SetRenderState(D3DRENDERSTATE_FOGCOLOR, MakeColor(30, 200, 90));
    d.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, c.alpha);
    d.SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    d.SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    d.SetRenderState(D3DRENDERSTATE_ZENABLE, c.depth != Depth::Off);
    d.SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, c.depth == Depth::TestAndWrite);
    d.SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
    // Specular with no specular colour adds nothing but takes the general pipeline.
    std::vector<TLVertex> v = triangles;
    if (path == Path::GeneralPipeline && !c.specular)
        for (TLVertex& t : v)
            t.specular &= 0xFF000000;
    d.SetRenderState(D3DRENDERSTATE_SPECULARENABLE, c.specular || path == Path::GeneralPipeline);
    EXPECT_EQ(d.DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v.data(),
                              static_cast<std::uint32_t>(v.size()), 0),
              D3D_OK);
    Graphics().vectorKernels = true;
    Picture p;
    for (int y = 0; y < scene.Height(); ++y)
        for (int x = 0; x < scene.Width(); ++x) {
            p.pixels.push_back(scene.Pixel(x, y));
            p.depths.push_back(scene.Depth(x, y));
        }
    return p;
}

int Differences(const std::vector<std::uint16_t>& a, const std::vector<std::uint16_t>& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

const Combination* Named(const std::string& name) {
    for (const Combination& c : kCombinations)
        if (name == c.name)
            return &c;
    return nullptr;
}

TEST(RasterKernels, VectorKernelsDrawWhatTheScalarReferenceAndGeneralPipelineDraw) {
    for (const Combination& c : kCombinations) {
        for (std::uint32_t seed : {1u, 2u, 3u}) {
            const std::vector<TLVertex> triangles = RandomTriangles(24, seed);
            const Picture vector = Draw(c, Path::Vector, triangles);
            const Picture scalar = Draw(c, Path::ScalarReference, triangles);
            const Picture general = Draw(c, Path::GeneralPipeline, triangles);
            EXPECT_EQ(Differences(vector.pixels, scalar.pixels), 0) << c.name << " seed " << seed;
            EXPECT_EQ(Differences(vector.depths, scalar.depths), 0) << c.name << " seed " << seed;
            EXPECT_EQ(Differences(scalar.pixels, general.pixels), 0) << c.name << " seed " << seed;
            EXPECT_EQ(Differences(scalar.depths, general.depths), 0) << c.name << " seed " << seed;
        }
    }
}

// The models' triangles: a few pixels across, so that nearly every span is shorter than a vector
// group (the spans the shader shades without a kernel call), untextured and fogged, with depths
// and fog reaching the ends of their ranges.
TEST(RasterKernels, SmallUntexturedTrianglesMatchTheGeneralPipeline) {
    const Combination* untextured = Named("untextured");
    ASSERT_NE(untextured, nullptr);
    for (std::uint32_t seed : {4u, 5u}) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> place(-2.0f, 94.0f), near(-4.0f, 4.0f),
            unit(0.0f, 1.0f);
        std::vector<TLVertex> triangles;
        for (int t = 0; t < 600; ++t) {
            const float cx = place(random), cy = place(random) * 0.85f;
            for (int k = 0; k < 3; ++k) {
                const auto channel = [&] {
                    return static_cast<std::uint32_t>(unit(random) * 255.0f);
                };
                const Color32 color =
                    0xFF000000u | (channel() << 16) | (channel() << 8) | channel();
                triangles.push_back(GraphicsTestScene::Tl(cx + near(random), cy + near(random),
                                                          unit(random), color, 0.0f, 0.0f, 0.5f,
                                                          channel() << 24));
            }
        }
        const Picture vector = Draw(*untextured, Path::Vector, triangles);
        const Picture scalar = Draw(*untextured, Path::ScalarReference, triangles);
        const Picture general = Draw(*untextured, Path::GeneralPipeline, triangles);
        EXPECT_EQ(Differences(vector.pixels, general.pixels), 0) << "seed " << seed;
        EXPECT_EQ(Differences(vector.depths, general.depths), 0) << "seed " << seed;
        EXPECT_EQ(Differences(scalar.pixels, general.pixels), 0) << "seed " << seed;
        EXPECT_EQ(Differences(scalar.depths, general.depths), 0) << "seed " << seed;
    }
}

// Slivers and specks of the models' material whose corners sit at the ends of the ranges (colours
// and fog 0 or 255, depth 0 or 1): along an edge where a plane is at an end, rounding carries some
// pixel centres past it, and those spans must be clamped as the general pipeline clamps them.
// Spans of every width the small triangles give, and long ones.
TEST(RasterKernels, ModelColourSpansAtTheEndsOfTheirRangesMatchTheGeneralPipeline) {
    const Combination* untextured = Named("untextured");
    ASSERT_NE(untextured, nullptr);
    struct Shape {
        const char* name;
        float width, height; // of the box the corners are drawn from
    };
    const Shape kShapes[] = {{"specks", 3.0f, 3.0f},
                             {"flat slivers", 9.0f, 0.4f},
                             {"tall slivers", 0.4f, 30.0f},
                             {"small", 8.0f, 8.0f},
                             {"long", 60.0f, 6.0f}};
    for (const Shape& shape : kShapes) {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> place(-4.0f, 96.0f), across(0.0f, shape.width),
            down(0.0f, shape.height);
        std::uniform_int_distribution<int> end(0, 1);
        auto extreme = [&] { return end(random) ? 255u : 0u; };
        std::vector<TLVertex> triangles;
        for (int t = 0; t < 800; ++t) {
            const float cx = place(random), cy = place(random) * 0.8f;
            for (int k = 0; k < 3; ++k) {
                const Color32 color = 0xFF000000u | extreme() << 16 | extreme() << 8 | extreme();
                // On the half-pixel grid, so that edges run through pixel centres, where the
                // values of a plane that is 0 or 255 along an edge round either way.
                const auto grid = [](float v) { return std::round(v * 2.0f) * 0.5f; };
                triangles.push_back(GraphicsTestScene::Tl(
                    grid(cx + across(random)), grid(cy + down(random)), end(random) ? 1.0f : 0.0f,
                    color, 0.0f, 0.0f, 0.5f, extreme() << 24));
            }
        }
        const Picture vector = Draw(*untextured, Path::Vector, triangles);
        const Picture general = Draw(*untextured, Path::GeneralPipeline, triangles);
        EXPECT_EQ(Differences(vector.pixels, general.pixels), 0) << shape.name;
        EXPECT_EQ(Differences(vector.depths, general.depths), 0) << shape.name;
    }
}

// Long spans of every length up to a few groups, ending anywhere in a row and at its very end,
// so that every tail and the group/row boundary handling is crossed.
TEST(RasterKernels, SpansOfEveryLengthAndEndMatchTheReference) {
    std::vector<TLVertex> quads;
    for (int row = 0; row < 40; ++row) {
        const float x0 = static_cast<float>((row * 7) % 50);
        const float x1 = row % 3 == 0 ? 96.0f : x0 + 1.0f + static_cast<float>(row);
        const float y0 = static_cast<float>(row * 2), y1 = y0 + 2.0f;
        const float z = 0.02f * static_cast<float>(row % 20);
        const Color32 color = MakeColor(255 - row * 5, 100 + row * 3, row * 6);
        const TLVertex a = GraphicsTestScene::Tl(x0, y0, z, color, 0.1f, 0.2f, 0.5f);
        const TLVertex b = GraphicsTestScene::Tl(x1, y0, 1.0f - z, color, 2.7f, 0.2f, 0.5f);
        const TLVertex c = GraphicsTestScene::Tl(x1, y1, 1.0f - z, color, 2.7f, 1.3f, 0.5f);
        const TLVertex d = GraphicsTestScene::Tl(x0, y1, z, color, 0.1f, 1.3f, 0.5f);
        quads.insert(quads.end(), {a, b, c, a, c, d});
    }
    for (const Combination& c : kCombinations) {
        const Picture vector = Draw(c, Path::Vector, quads);
        const Picture scalar = Draw(c, Path::ScalarReference, quads);
        EXPECT_EQ(Differences(vector.pixels, scalar.pixels), 0) << c.name;
        EXPECT_EQ(Differences(vector.depths, scalar.depths), 0) << c.name;
    }
}

} // namespace
} // namespace platform::test
