// The polygon clipper and the small geometry operations of the terrain meshes and drawing.

#include "terrain/PolygonClipper.h"
#include "terrain/TerrainGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct ClipCase {
    const char* name;
    std::vector<ClipVertex> input;
    bool kept;
    int count;
};

} // namespace

// The volume spans -w to w in x and y and 0 to w in z; a vertex lying on a plane counts as inside.
TEST(PolygonClipper, KeepsCutsAndDropsPolygonsAgainstTheSixPlanes) {
    const std::vector<ClipCase> cases = {
        {"inside", {{-0.5f, -0.5f, 0.5f, 1}, {0.5f, -0.5f, 0.5f, 1}, {0, 0.5f, 0.5f, 1}}, true, 3},
        {"on the planes", {{-1, -1, 0, 1}, {1, -1, 0, 1}, {1, 1, 1, 1}}, true, 3},
        {"left of x min", {{-3, 0, 0.5f, 1}, {-2, 0, 0.5f, 1}, {-2, 0.5f, 0.5f, 1}}, false, 0},
        {"behind z min", {{0, 0, -0.5f, 1}, {0.5f, 0, -0.1f, 1}, {0, 0.5f, -0.2f, 1}}, false, 0},
        // A triangle poking out of x max loses its tip: four vertices remain.
        {"cut by x max", {{0, -0.5f, 0.5f, 1}, {2, 0, 0.5f, 1}, {0, 0.5f, 0.5f, 1}}, true, 4},
        // A square larger than the volume on every side becomes the volume's square.
        {"larger",
         {{-2, -2, 0.5f, 1}, {2, -2, 0.5f, 1}, {2, 2, 0.5f, 1}, {-2, 2, 0.5f, 1}},
         true,
         4},
        {"empty", {}, false, 0},
    };
    PolygonClipper clipper;
    for (const ClipCase& c : cases) {
        // A cut against one plane adds at most one vertex to a convex polygon, so four corners and
        // six planes give at most ten, within the sixteen.
        ClipVertex a[16], b[16];
        for (size_t i = 0; i < c.input.size(); ++i)
            a[i] = c.input[i];
        int countA = int(c.input.size()), countB = 0;
        EXPECT_EQ(clipper.Clip(countA, a, countB, b), c.kept) << c.name;
        EXPECT_EQ(countB, c.count) << c.name;
        if (!c.kept)
            continue;
        // Clip writes to both arrays and both counts, and a kept polygon ends up the same in
        // either.
        EXPECT_EQ(countA, countB) << c.name;
        for (int i = 0; i < countB; ++i) {
            EXPECT_EQ(a[i].x, b[i].x) << c.name;
            EXPECT_LE(std::fabs(b[i].x), b[i].w + 1e-6f) << c.name;
            EXPECT_LE(std::fabs(b[i].y), b[i].w + 1e-6f) << c.name;
            EXPECT_GE(b[i].z, -1e-6f) << c.name;
        }
    }
}

TEST(PolygonClipper, InterpolatesAllFourComponentsAtTheCut) {
    PolygonClipper clipper;
    ClipVertex out[8];
    const ClipVertex in[2] = {{0, 0, 0.5f, 1}, {4, 0, 0.5f, 3}};
    // d = x - w: -1 at the first, +1 at the second, so the cut lies half way. The segment is
    // a closed polygon: it is cut on the way out and on the way back.
    const int count = clipper.ClipXMax(2, in, out);
    // The closing edge from the last vertex to the first comes first, so the order is cut, inside
    // vertex, cut. Half way along, x = 0 + 4 / 2 = 2 and w = 1 + 2 / 2 = 2.
    ASSERT_EQ(count, 3);
    EXPECT_FLOAT_EQ(out[0].x, 2.0f);
    EXPECT_FLOAT_EQ(out[0].w, 2.0f);
    EXPECT_FLOAT_EQ(out[1].x, 0.0f);
    EXPECT_FLOAT_EQ(out[2].z, 0.5f);
    EXPECT_FLOAT_EQ(out[2].w, 2.0f);
    EXPECT_EQ(clipper.ClipXMin(0, in, out), 0);
}

TEST(TerrainGeometry, TransitionCaseTable) {
    struct Case {
        int corners[4];
        int transition, value;
    };
    // A single zero corner k gives transition k + 1, as {1, 1, 0, 1} gives 3. Two equal
    // neighbouring corners give 5 to 8, depending on the side they share. One raised corner, a
    // diagonal pair or four equal corners give 0.
    const Case cases[] = {
        {{0, 0, 0, 0}, 0, 0},    {{1, 1, 0, 1}, 3, 1}, {{2, 2, 0, 0}, 5, 2}, {{3, 3, 3, 0}, 4, 3},
        {{1, 1, 1, 1}, 0, 1},    {{1, 0, 1, 1}, 2, 1}, {{1, 0, 0, 1}, 6, 1}, {{0, 0, 2, 2}, 7, 2},
        {{0, 5, 5, 5}, 1, 5},    {{0, 4, 4, 0}, 8, 4}, {{1, 0, 0, 0}, 0, 0}, {{0, 1, 0, 1}, 0, 0},
        {{0x10, 0, 0, 0}, 0, 0}, // only the low four bits count
    };
    for (const Case& c : cases) {
        const std::int32_t packed =
            PackCornerBytes(c.corners[0], c.corners[1], c.corners[2], c.corners[3]);
        const TransitionCaseResult result = TransitionCase(packed);
        EXPECT_EQ(result.transition, c.transition) << std::hex << packed;
        EXPECT_EQ(result.value, c.value) << std::hex << packed;
    }
}

TEST(TerrainGeometry, PackCornerBytesMasksEachCorner) {
    EXPECT_EQ(PackCornerBytes(1, 2, 3, 4), 0x01020304);
    // An index of -1 fills only its own byte.
    EXPECT_EQ(std::uint32_t(PackCornerBytes(0, -1, 0, 0)), 0x00FF0000u);
    // Corner 0 fills the top byte, which makes the packed value negative here, hence the unsigned
    // comparison.
    EXPECT_EQ(std::uint32_t(PackCornerBytes(-1, 0, 0, 2)), 0xFF000002u);
}

TEST(TerrainGeometry, TextureCoordinatesProjectAndStayBelowOne) {
    float u = 0.0f, v = 0.0f;
    // Projection 0 divides x and y by 32, projection 1 x and z, projection 2 z and y. 32.16 / 32 =
    // 1.005 would pass the texture's edge and is held at 0.99, while 31.36 / 32 = 0.98 stays.
    TerrainTexCoords(Vector3(32.16f, 31.36f, 64.0f), Vector3(0, 0, 0), u, v, 0);
    EXPECT_FLOAT_EQ(u, 0.99f); // 1.005
    EXPECT_FLOAT_EQ(v, 0.98f);
    TerrainTexCoords(Vector3(16.0f, 0.0f, 32.128f), Vector3(0, 0, 0), u, v, 1);
    EXPECT_FLOAT_EQ(u, 0.5f);
    EXPECT_FLOAT_EQ(v, 0.99f); // 1.004
    TerrainTexCoords(Vector3(0.0f, 8.0f, 16.0f), Vector3(0, 0, 0), u, v, 2);
    EXPECT_FLOAT_EQ(u, 0.5f);
    EXPECT_FLOAT_EQ(v, 0.25f);
}

TEST(TerrainGeometry, RayExitEdgeFindsTheSideTheRayLeavesBy) {
    const Vector3 c00(0, 0, 0), c10(1024, 0, 0), c11(1024, 1024, 0), c01(0, 1024, 0);
    float t = 0.0f;
    // Edges are numbered around the square from c00: 0 is low y, 1 high x, 2 high y, 3 low x. With
    // a unit direction t is the distance, as 1024 - 1000 = 24 for the fourth ray.
    EXPECT_EQ(RayExitEdge(Vector3(512, 512, 0), Vector3(1, 0, 0), c00, c10, c11, c01, t), 1);
    EXPECT_FLOAT_EQ(t, 512.0f);
    EXPECT_EQ(RayExitEdge(Vector3(100, 512, 0), Vector3(-1, 0, 0), c00, c10, c11, c01, t), 3);
    EXPECT_FLOAT_EQ(t, 100.0f);
    EXPECT_EQ(RayExitEdge(Vector3(512, 200, 0), Vector3(0, -1, 0), c00, c10, c11, c01, t), 0);
    EXPECT_FLOAT_EQ(t, 200.0f);
    EXPECT_EQ(RayExitEdge(Vector3(512, 1000, 0), Vector3(0, 1, 0), c00, c10, c11, c01, t), 2);
    EXPECT_FLOAT_EQ(t, 24.0f);
    // Straight down leaves by no edge.
    EXPECT_EQ(RayExitEdge(Vector3(512, 512, 0), Vector3(0, 0, -1), c00, c10, c11, c01, t), -1);
}

TEST(TerrainGeometry, BoxesAndTriangles) {
    // z is ignored, since 99 is accepted by a box flat at 0, and the border belongs to the box.
    EXPECT_TRUE(InBox(Vector3(0, 0, 0), Vector3(10, 10, 0), Vector3(10, 5, 99)));
    EXPECT_FALSE(InBox(Vector3(0, 0, 0), Vector3(10, 10, 0), Vector3(10.5f, 5, 0)));
    EXPECT_TRUE(
        BoxesOverlap(Vector3(0, 0, 0), Vector3(10, 10, 0), Vector3(10, 10, 0), Vector3(20, 20, 0)));
    EXPECT_FALSE(
        BoxesOverlap(Vector3(0, 0, 0), Vector3(10, 10, 0), Vector3(11, 0, 0), Vector3(20, 20, 0)));
    const float h = std::sqrt(0.5f);
    // Outward edge normals of the triangle (0, 0), (16, 0), (16, 16): bottom, right side,
    // diagonal. For (2, 10) the diagonal gives -2h + 10h = 8h, above zero and so outside; (8, 8)
    // gives 0 and is still inside.
    const Vector2 lowY[3] = {{0, -1}, {1, 0}, {-h, h}};
    const Vector3 a(0, 0, 0), c(16, 0, 0);
    EXPECT_TRUE(InTriangle(a, c, lowY, Vector3(10, 2, 0)));
    EXPECT_TRUE(InTriangle(a, c, lowY, Vector3(8, 8, 0))); // on the diagonal
    EXPECT_FALSE(InTriangle(a, c, lowY, Vector3(2, 10, 0)));
}
