// Which pixels a triangle covers: the fill rule, shared edges and clipping.

#include "GraphicsTestScene.h"

#include <cmath>
#include <random>

namespace platform::test {
namespace {

// Reference coverage, computed independently of the rasteriser: a pixel is covered when its
// centre, nudged right by an infinitesimal and down by a far smaller one, is strictly inside.
// That nudge is the top-left rule: points on left or top edges count, on right or bottom not.
// Coordinates are in 1/16 pixel, so the arithmetic is exact.
bool ReferenceCovers(const float (*v)[2], int px, int py) {
    const std::int64_t X[3] = {std::lround(v[0][0] * 16), std::lround(v[1][0] * 16),
                               std::lround(v[2][0] * 16)};
    const std::int64_t Y[3] = {std::lround(v[0][1] * 16), std::lround(v[1][1] * 16),
                               std::lround(v[2][1] * 16)};
    const std::int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0)
        return false;
    const std::int64_t cx = px * 16 + 8, cy = py * 16 + 8;
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        // Edge function, positive inside for either winding.
        std::int64_t e = (X[j] - X[i]) * (cy - Y[i]) - (Y[j] - Y[i]) * (cx - X[i]);
        std::int64_t ex = -(Y[j] - Y[i]); // d/dx
        std::int64_t ey = X[j] - X[i];    // d/dy
        if (area < 0) {
            e = -e;
            ex = -ex;
            ey = -ey;
        }
        if (e > 0)
            continue;
        if (e < 0)
            return false;
        if (ex > 0)
            continue;
        if (ex < 0)
            return false;
        if (ey <= 0)
            return false;
    }
    return true;
}

constexpr Color32 kWhite = 0xFFFFFFFF;

// Clears the target and draws one white triangle of transformed vertices.
void DrawAlone(GraphicsTestScene& scene, const float (*v)[2]) {
    scene.Clear(0, 0xFFFF);
    TLVertex tri[3] = {GraphicsTestScene::Tl(v[0][0], v[0][1], 0.5f, kWhite),
                       GraphicsTestScene::Tl(v[1][0], v[1][1], 0.5f, kWhite),
                       GraphicsTestScene::Tl(v[2][0], v[2][1], 0.5f, kWhite)};
    ASSERT_EQ(scene.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, tri, 3, 0), D3D_OK);
}

class RasterCoverageTest : public ::testing::Test {
protected:
    GraphicsTestScene scene{40, 32};
};

TEST_F(RasterCoverageTest, TrianglesCoverExactlyTheFillRulePixels) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coord(-40, 40 * 16 + 40);
    // Hand-picked cases with vertices on pixel centres and edges through them, then random ones.
    std::vector<std::array<float, 6>> cases = {
        {2, 2, 12, 2, 2, 12},                   // flat top, edges through pixel corners
        {2.5f, 2.5f, 12.5f, 2.5f, 2.5f, 12.5f}, // vertices on pixel centres
        {20.5f, 1.5f, 30.5f, 11.5f, 10.5f, 11.5f},
        {5, 5, 5.0625f, 25, 4.9375f, 25}, // sliver
        {0.5f, 0.5f, 39.5f, 15.5f, 0.5f, 31.5f},
    };
    for (int i = 0; i < 60; ++i) {
        std::array<float, 6> c;
        for (float& f : c)
            f = coord(random) / 16.0f;
        cases.push_back(c);
    }
    for (const auto& c : cases) {
        const float v[3][2] = {{c[0], c[1]}, {c[2], c[3]}, {c[4], c[5]}};
        ASSERT_NO_FATAL_FAILURE(DrawAlone(scene, v));
        for (int y = 0; y < scene.Height(); ++y)
            for (int x = 0; x < scene.Width(); ++x)
                ASSERT_EQ(scene.Pixel(x, y) != 0, ReferenceCovers(v, x, y))
                    << "pixel " << x << "," << y << " of triangle (" << c[0] << "," << c[1] << ") ("
                    << c[2] << "," << c[3] << ") (" << c[4] << "," << c[5] << ")";
    }
}

// Triangles a few pixels across are filled by testing the centres of their bounding box, larger
// ones by walking their edges; both must give the rule's pixels. Vertices lie on a grid of half
// pixels (so that edges run through centres and corners) or of 1/16 pixel, in boxes at and just
// past the largest the box test takes, some cut by the viewport's edges or the target's.
TEST_F(RasterCoverageTest, SmallTrianglesCoverExactlyTheFillRulePixels) {
    struct Case {
        int across, down; // the vertices' spread, in 1/16 pixel
        int grid;         // in 1/16 pixel
        bool cut;         // a viewport smaller than the target
    };
    const Case cases[] = {{127, 511, 8, false}, {127, 511, 1, false}, {128, 512, 8, false},
                          {128, 512, 1, false}, {40, 40, 8, false},   {40, 40, 1, false},
                          {24, 24, 1, false},   {96, 96, 1, true},    {127, 200, 8, true}};
    std::mt19937 random(11);
    for (const Case& c : cases) {
        ViewportDesc vp;
        vp.x = c.cut ? 5 : 0;
        vp.y = c.cut ? 4 : 0;
        vp.width = static_cast<std::uint32_t>(c.cut ? 20 : scene.Width());
        vp.height = static_cast<std::uint32_t>(c.cut ? 15 : scene.Height());
        ASSERT_EQ(scene.viewport->SetViewport2(&vp), D3D_OK);
        auto on = [&](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo / c.grid, hi / c.grid)(random) * c.grid;
        };
        for (int n = 0; n < 300; ++n) {
            // Anywhere from just off the target's top left to just off its bottom right.
            const int ox = on(-3 * 16, scene.Width() * 16), oy = on(-3 * 16, scene.Height() * 16);
            float v[3][2];
            for (auto& p : v) {
                p[0] = static_cast<float>(ox + on(0, c.across)) / 16.0f;
                p[1] = static_cast<float>(oy + on(0, c.down)) / 16.0f;
            }
            ASSERT_NO_FATAL_FAILURE(DrawAlone(scene, v));
            for (int y = 0; y < scene.Height(); ++y)
                for (int x = 0; x < scene.Width(); ++x) {
                    const bool inView =
                        x >= static_cast<int>(vp.x) && x < static_cast<int>(vp.x + vp.width) &&
                        y >= static_cast<int>(vp.y) && y < static_cast<int>(vp.y + vp.height);
                    if ((scene.Pixel(x, y) != 0) != (inView && ReferenceCovers(v, x, y))) {
                        ADD_FAILURE() << "pixel " << x << "," << y << " of triangle (" << v[0][0]
                                      << "," << v[0][1] << ") (" << v[1][0] << "," << v[1][1]
                                      << ") (" << v[2][0] << "," << v[2][1] << ")";
                        return;
                    }
                }
        }
    }
}

// Additive blending counts how often each pixel is drawn.
void UseCountingBlend(Device3D* device) {
    device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
}
constexpr Color32 kOneStep = 0xFF000008; // one step of 565 blue

TEST_F(RasterCoverageTest, SharedEdgesOfAMeshAreDrawnOnceWithoutGaps) {
    UseCountingBlend(scene.device);
    // A 6 x 5 grid of cells over (4,3)-(34,28) whose inner vertices are jittered.
    std::mt19937 random(3);
    std::uniform_int_distribution<int> jitter(-30, 30);
    const int cols = 6, rows = 5;
    std::vector<TLVertex> vertices;
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= cols; ++c) {
            float x = 4.0f + c * 5.0f, y = 3.0f + r * 5.0f;
            if (c > 0 && c < cols && r > 0 && r < rows) {
                x += jitter(random) / 16.0f;
                y += jitter(random) / 16.0f;
            }
            vertices.push_back(GraphicsTestScene::Tl(x, y, 0.5f, kOneStep));
        }
    const std::vector<std::uint16_t> indices = GridIndices(cols, rows, true);
    ASSERT_EQ(scene.device->DrawIndexedPrimitive(
                  D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, vertices.data(),
                  static_cast<std::uint32_t>(vertices.size()), indices.data(),
                  static_cast<std::uint32_t>(indices.size()), 0),
              D3D_OK);
    for (int y = 0; y < scene.Height(); ++y)
        for (int x = 0; x < scene.Width(); ++x) {
            const bool inside = x >= 4 && x < 34 && y >= 3 && y < 28;
            ASSERT_EQ(scene.Pixel(x, y), inside ? 1 : 0) << "pixel " << x << "," << y;
        }
}

TEST_F(RasterCoverageTest, StripsAndFansShareEdgesLikeLists) {
    UseCountingBlend(scene.device);
    TLVertex strip[6] = {GraphicsTestScene::Tl(2, 2, 0.5f, kOneStep),
                         GraphicsTestScene::Tl(2, 20, 0.5f, kOneStep),
                         GraphicsTestScene::Tl(11.3f, 3, 0.5f, kOneStep),
                         GraphicsTestScene::Tl(12.7f, 20, 0.5f, kOneStep),
                         GraphicsTestScene::Tl(22, 2, 0.5f, kOneStep),
                         GraphicsTestScene::Tl(22, 20, 0.5f, kOneStep)};
    ASSERT_EQ(scene.device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DVT_TLVERTEX, strip, 6, 0),
              D3D_OK);
    TLVertex fan[6] = {GraphicsTestScene::Tl(31, 14, 0.5f, kOneStep),
                       GraphicsTestScene::Tl(26, 22, 0.5f, kOneStep),
                       GraphicsTestScene::Tl(26, 28, 0.5f, kOneStep),
                       GraphicsTestScene::Tl(36, 28, 0.5f, kOneStep),
                       GraphicsTestScene::Tl(38, 22, 0.5f, kOneStep),
                       GraphicsTestScene::Tl(37, 16, 0.5f, kOneStep)};
    ASSERT_EQ(scene.device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DVT_TLVERTEX, fan, 6, 0), D3D_OK);
    int drawn = 0;
    for (int y = 0; y < scene.Height(); ++y)
        for (int x = 0; x < scene.Width(); ++x) {
            ASSERT_LE(scene.Pixel(x, y), 1) << "pixel " << x << "," << y << " drawn twice";
            drawn += scene.Pixel(x, y);
        }
    EXPECT_GT(drawn, 300);
}

TEST_F(RasterCoverageTest, CullModesFollowScreenWinding) {
    // Clockwise on screen (y down): drawn unless clockwise triangles are culled.
    TLVertex clockwise[3] = {GraphicsTestScene::Tl(2, 2, 0.5f, kWhite),
                             GraphicsTestScene::Tl(20, 2, 0.5f, kWhite),
                             GraphicsTestScene::Tl(2, 20, 0.5f, kWhite)};
    TLVertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
    struct Case {
        CullMode mode;
        bool clockwiseDrawn, counterDrawn;
    } cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}};
    for (const Case& c : cases) {
        scene.device->SetRenderState(D3DRENDERSTATE_CULLMODE, c.mode);
        scene.Clear(0, 0xFFFF);
        scene.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, clockwise, 3, 0);
        EXPECT_EQ(scene.Pixel(5, 5) != 0, c.clockwiseDrawn) << c.mode;
        scene.Clear(0, 0xFFFF);
        scene.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, counter, 3, 0);
        EXPECT_EQ(scene.Pixel(5, 5) != 0, c.counterDrawn) << c.mode;
    }
}

TEST_F(RasterCoverageTest, TrianglesCrossingScreenEdgesAreClippedToTheViewport) {
    // A huge triangle far beyond the guard band still fills the whole viewport exactly once.
    UseCountingBlend(scene.device);
    ViewportDesc vp;
    vp.x = 5;
    vp.y = 4;
    vp.width = 20;
    vp.height = 15;
    ASSERT_EQ(scene.viewport->SetViewport2(&vp), D3D_OK);
    TLVertex tri[3] = {GraphicsTestScene::Tl(-50000, -50000, 0.5f, kOneStep),
                       GraphicsTestScene::Tl(90000, -10, 0.5f, kOneStep),
                       GraphicsTestScene::Tl(-10, 90000, 0.5f, kOneStep)};
    ASSERT_EQ(scene.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, tri, 3, 0), D3D_OK);
    for (int y = 0; y < scene.Height(); ++y)
        for (int x = 0; x < scene.Width(); ++x) {
            const bool inside = x >= 5 && x < 25 && y >= 4 && y < 19;
            ASSERT_EQ(scene.Pixel(x, y), inside ? 1 : 0) << "pixel " << x << "," << y;
        }
}

TEST_F(RasterCoverageTest, FloorCrossingTheNearPlaneAndScreenEdgesIsCoveredOnceWithoutGaps) {
    UseCountingBlend(scene.device);
    const Matrix4 projection = Perspective(1.0f, 500.0f);
    scene.device->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &projection);
    // A floor at y = -1 from behind the eye to z = 100, far wider than the view, as a grid.
    std::vector<LVertex> vertices;
    const int n = 8;
    for (int r = 0; r <= n; ++r)
        for (int c = 0; c <= n; ++c) {
            LVertex v;
            v.x = -300.0f + 600.0f * c / n;
            v.y = -1.0f;
            v.z = -20.0f + 120.0f * r / n;
            v.color = kOneStep;
            vertices.push_back(v);
        }
    const std::vector<std::uint16_t> indices = GridIndices(n, n, false);
    ASSERT_EQ(scene.device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DVT_LVERTEX, vertices.data(),
                                                 static_cast<std::uint32_t>(vertices.size()),
                                                 indices.data(),
                                                 static_cast<std::uint32_t>(indices.size()), 0),
              D3D_OK);
    // The far edge z = 100 projects to y/w = -0.01, a quarter pixel below the centre line.
    const float farEdge = scene.Height() / 2.0f + 0.01f * scene.Height() / 2.0f;
    for (int y = 0; y < scene.Height(); ++y)
        for (int x = 0; x < scene.Width(); ++x) {
            if (std::fabs(y + 0.5f - farEdge) < 1.0f)
                continue; // the far edge row itself
            ASSERT_EQ(scene.Pixel(x, y), y + 0.5f > farEdge ? 1 : 0) << "pixel " << x << "," << y;
        }
}

TEST_F(RasterCoverageTest, VerticesThatAreNotNumbersDropOnlyTheirOwnPrimitives) {
    const float nan = std::nanf(""), inf = HUGE_VALF;
    const float bad[][3] = {{nan, 5, 0.5f}, {5, inf, 0.5f}, {1e30f, -1e30f, 0.5f}, {5, 5, nan}};
    for (const auto& b : bad) {
        scene.Clear(0, 0xFFFF);
        TLVertex v[6] = {GraphicsTestScene::Tl(b[0], b[1], b[2], kWhite),
                         GraphicsTestScene::Tl(30, 2, 0.5f, kWhite),
                         GraphicsTestScene::Tl(2, 30, 0.5f, kWhite),
                         GraphicsTestScene::Tl(20, 20, 0.5f, kWhite),
                         GraphicsTestScene::Tl(38, 20, 0.5f, kWhite),
                         GraphicsTestScene::Tl(20, 30, 0.5f, kWhite)};
        for (PrimitiveType type : {D3DPT_TRIANGLELIST, D3DPT_LINELIST, D3DPT_POINTLIST})
            ASSERT_EQ(scene.device->DrawPrimitive(type, D3DVT_TLVERTEX, v, 6, 0), D3D_OK);
        EXPECT_NE(scene.Pixel(25, 22), 0) << "the sound triangle still draws";
        LVertex lit[3];
        lit[0].x = b[0];
        lit[0].y = b[1];
        lit[0].z = b[2];
        lit[1].x = 1;
        lit[2].y = 1;
        ASSERT_EQ(scene.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_LVERTEX, lit, 3, 0),
                  D3D_OK);
    }
}

TEST_F(RasterCoverageTest, WireframeAndPointFillDrawOnlyOutlinesAndCorners) {
    TLVertex tri[3] = {GraphicsTestScene::Tl(4.5f, 4.5f, 0.5f, kWhite),
                       GraphicsTestScene::Tl(30.5f, 4.5f, 0.5f, kWhite),
                       GraphicsTestScene::Tl(4.5f, 24.5f, 0.5f, kWhite)};
    scene.device->SetRenderState(D3DRENDERSTATE_FILLMODE, D3DFILL_WIREFRAME);
    scene.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, tri, 3, 0);
    EXPECT_NE(scene.Pixel(15, 4), 0);  // top edge
    EXPECT_NE(scene.Pixel(4, 15), 0);  // left edge
    EXPECT_EQ(scene.Pixel(10, 10), 0); // interior stays empty
    scene.Clear(0, 0xFFFF);
    scene.device->SetRenderState(D3DRENDERSTATE_FILLMODE, D3DFILL_POINT);
    scene.device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, tri, 3, 0);
    int drawn = 0;
    for (int y = 0; y < scene.Height(); ++y)
        for (int x = 0; x < scene.Width(); ++x)
            drawn += scene.Pixel(x, y) != 0;
    EXPECT_EQ(drawn, 3);
    EXPECT_NE(scene.Pixel(30, 4), 0);
}

TEST_F(RasterCoverageTest, LineStripsDrawEachJointOnce) {
    UseCountingBlend(scene.device);
    TLVertex line[4] = {GraphicsTestScene::Tl(2.5f, 2.5f, 0.5f, kOneStep),
                        GraphicsTestScene::Tl(30.5f, 2.5f, 0.5f, kOneStep),
                        GraphicsTestScene::Tl(30.5f, 20.5f, 0.5f, kOneStep),
                        GraphicsTestScene::Tl(5.5f, 10.5f, 0.5f, kOneStep)};
    ASSERT_EQ(scene.device->DrawPrimitive(D3DPT_LINESTRIP, D3DVT_TLVERTEX, line, 4, 0), D3D_OK);
    int drawn = 0;
    for (int y = 0; y < scene.Height(); ++y)
        for (int x = 0; x < scene.Width(); ++x) {
            ASSERT_LE(scene.Pixel(x, y), 1);
            drawn += scene.Pixel(x, y);
        }
    EXPECT_EQ(scene.Pixel(2, 2), 1);
    EXPECT_EQ(scene.Pixel(30, 2), 1); // the joint, once
    EXPECT_EQ(drawn, 28 + 18 + 25);   // each segment's major-axis length
}

} // namespace
} // namespace platform::test
