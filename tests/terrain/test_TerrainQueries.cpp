// Line of sight, picking, height grids, forced detail, the frustum outline, the culling images
// and their dumps, water bodies and debug line sets.

#include "common/renderer/Renderer.h"
#include "terrain/TerrainSettings.h"
#include "tests/foundation/ContainerTestLog.h"
#include "tests/terrain/TerrainEngineFixture.h"

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <numbers>
#include <vector>

namespace {

// Gives each test its own engine over the demo map, with the eye at (2500, 2500, 400) looking
// along +x and down by 100 in 500. Picking starts from this eye, so the pick test's expected
// numbers come from here.
class DemoQueries : public testing::Test {
protected:
    void SetUp() override {
        mEngine = LoadEngine(GeneratedMap("demo.ter"));
        ASSERT_TRUE(mEngine);
        mEngine->SetViewpointMatrix(Vector3(2500, 2500, 400),
                                    LookAtView(Vector3(2500, 2500, 400), Vector3(3000, 2500, 300)));
    }
    std::unique_ptr<TerrainEngine> mEngine;
};

} // namespace

TEST_F(DemoQueries, ALineDownIntoTheLakeIsCutAtTheWater) {
    const float water = mEngine->GetWaterLevel();
    Vector3 hit;
    const Vector3 a(3400, 2250, 120), b(3400, 2500, 0);
    // The ground under the start must lie below the water level, or the line could meet land first
    // and the water would not be what stops it.
    ASSERT_LT(mEngine->GetFileHeight(3400, 2250), water);
    ASSERT_TRUE(mEngine->LineOfSight(a, b, hit));
    EXPECT_FLOAT_EQ(hit.z, water);
    // The height falls evenly from 120 to 0 over 250 units of y, so the cut lies at the fraction
    // (120 - water) / 120 of the way. Water at 30, say, would give 0.75 and y = 2437.5.
    EXPECT_NEAR(hit.y, 2250.0f + 250.0f * (120.0f - water) / 120.0f, 0.01f);
    // Both ends above the water and the ground: clear.
    EXPECT_FALSE(mEngine->LineOfSight(Vector3(3000, 2500, 300), Vector3(3800, 2500, 300), hit));
}

TEST_F(DemoQueries, TheSteepPlateauBlocksALineAcrossIt) {
    Vector3 hit;
    const float z = mEngine->GetFileHeight(1500, 3900) + 20.0f;
    ASSERT_TRUE(mEngine->LineOfSight(Vector3(1500, 3900, z), Vector3(3100, 3900, z), hit));
    EXPECT_GT(hit.x, 1800.0f);
    EXPECT_LT(hit.x, 2300.0f);
    EXPECT_NEAR(hit.z, z, 1.0f);
    EXPECT_EQ(mEngine->mLastHit.x, hit.x);
    // The same line high above the plateau passes.
    EXPECT_FALSE(mEngine->LineOfSight(Vector3(1500, 3900, 600), Vector3(3100, 3900, 600), hit));
    // A segment inside one cell is never blocked, even under the ground.
    EXPECT_FALSE(mEngine->LineOfSight(Vector3(2305, 3905, 0), Vector3(2310, 3908, -5), hit));
}

TEST_F(DemoQueries, ALineFromOutsideTheMapIsBroughtOntoIt) {
    Vector3 hit;
    const float z = mEngine->GetFileHeight(100, 3900) + 20.0f;
    EXPECT_TRUE(mEngine->LineOfSight(Vector3(-3000, 3900, z), Vector3(3100, 3900, z), hit));
    EXPECT_GT(hit.x, 1800.0f);
    EXPECT_LT(hit.x, 2300.0f);
    // Far outside on every side, towards the ground: no read outside the records.
    for (const Vector3& from : {Vector3(9000, 9000, 500), Vector3(-9000, 3000, 500),
                                Vector3(3000, -1e6f, 500), Vector3(6144, 6144, 500)})
        mEngine->LineOfSight(from, Vector3(3000, 3000, -10), hit);
}

TEST_F(DemoQueries, PickFollowsTheDirectionFromTheEye) {
    Vector3 hit;
    // With no y part the ray stays at y = 2500, and it drops one unit for each unit of x, so
    // ground of height h is met near x = 2900 - h.
    Vector3 direction(1.0f, 0.0f, -1.0f);
    direction.Normalize();
    ASSERT_TRUE(mEngine->Pick(direction, hit));
    EXPECT_NEAR(hit.z, mEngine->GetFileHeight(hit.x, hit.y), 2.0f);
    EXPECT_NEAR(hit.y, 2500.0f, 0.01f);
    EXPECT_GT(hit.x, 2500.0f);
    mEngine->SetPickRay(direction);
    EXPECT_EQ(mEngine->mPickEye.z, 400.0f);
    // Straight up hits nothing within the pick length.
    EXPECT_FALSE(mEngine->Pick(Vector3(0.6f, 0.0f, 0.8f), hit));
}

TEST_F(DemoQueries, HeightGridsStartAtTheNearestCellCorner) {
    Vector3 grid[6];
    // Cells are 16 units wide: 23 / 16 = 1.44 rounds to 1 and 40 / 16 = 2.5 to 3, so the grid
    // starts at (16, 48). Points run along x first, which makes grid[4] the second column of the
    // second row, (32, 64).
    mEngine->SampleHeightGrid(Vector3(23, 40, 0), 3, 2, grid);
    EXPECT_EQ(grid[0].x, 16.0f);
    EXPECT_EQ(grid[0].y, 48.0f);
    EXPECT_EQ(grid[5].x, 48.0f);
    EXPECT_EQ(grid[5].y, 64.0f);
    EXPECT_EQ(grid[4].z, mEngine->GetFileHeight(32, 64));
    mEngine->SampleHeightGrid(Vector3(2056, 2040, 0), 1, 1, grid); // halves round away from 0
    // 2056 / 16 = 128.5 goes up to 129, so 2064; rounding halves to even would stop at 128. The y
    // of 2040 / 16 = 127.5 gives 128 either way.
    EXPECT_EQ(grid[0].x, 2064.0f);
    EXPECT_EQ(grid[0].y, 2048.0f);
    grid[0].x = -1.0f;
    mEngine->SampleHeightGrid(Vector3(23, 40, 0), 3, 0, grid);
    EXPECT_EQ(grid[0].x, -1.0f);
}

TEST_F(DemoQueries, ForcedDetailRaisesTheErrorsOfTheCoveredNodesDownToLevelFive) {
    const int slot = mEngine->GetAtlas()->GetQuadrantSlot(2, 2);
    TerrainMesh& mesh = mEngine->GetMesh(slot);
    mEngine->ForceHighDetail(Vector3(2100, 2100, 0), Vector3(2130, 2120, 0));
    EXPECT_EQ(mesh.GetRoot()->mError, 1.0e9f);
    EXPECT_EQ(mesh.GetRoot()->mChildren[0].mError, 1.0e9f);
    EXPECT_NE(mesh.GetRoot()->mChildren[2].mError, 1.0e9f);
    // Level six holds 4 to the power 6 = 4096 nodes, and not one may be raised, not even those
    // under the box.
    for (int i = 0; i < 4096; ++i)
        EXPECT_NE(mesh.GetLevel(6)[i].mError, 1.0e9f);
}

TEST(TerrainCulling, ALevelViewOutlinesATriangleAndStraightDownTheFarRectangle) {
    auto engine = LoadEngine(GeneratedMap("fixture3.ter"));
    ASSERT_TRUE(engine);
    int outline[5];
    const Vector3 eye(1500, 1500, 100);
    // Seen from above, a level view's upper and lower far corners fall on each other, which leaves
    // the eye, index 0, and two far points.
    engine->SetViewpointMatrix(eye, LookAtView(eye, eye + Vector3(1, 0, 0)));
    ASSERT_EQ(engine->GetOutline(outline), 3);
    EXPECT_EQ(outline[0], 0);
    // Tilting the view pulls the upper and lower far corners apart in plan, so all four count
    // beside the eye.
    engine->SetViewpointMatrix(eye, LookAtView(eye, eye + Vector3(1, 0, -0.3f)));
    EXPECT_EQ(engine->GetOutline(outline), 5);
    Matrix43 down;
    // The up vector is y here, since z would be parallel to the view direction and leave the
    // sideways axis undefined.
    down.LookAt(eye, eye + Vector3(0, 0, -1), Vector3(0, 1, 0));
    engine->SetViewpointMatrix(eye, Matrix44(down));
    ASSERT_EQ(engine->GetOutline(outline), 4);
    EXPECT_EQ(outline[0], 1);
}

// A point is in view where the finest image marks the cell holding it, the cell found by the
// floor of its offset: off the image on any side (just below its low edges too) it is not.
TEST(TerrainCulling, APointIsInViewWhereTheFinestImageMarksItsCell) {
    auto engine = LoadEngine(GeneratedMap("fixture3.ter"));
    ASSERT_TRUE(engine);
    // Near the low corner: the margin marks the cells behind the eye, on the image's edges.
    const Vector3 eye(20, 20, 100);
    engine->SetViewpointMatrix(eye, LookAtView(eye, eye + Vector3(1, 1, -0.2f)));
    // Cell (0, 0) has to be marked for the low edges to be tested at all: a point at -0.01 wrongly
    // put into cell 0 would otherwise come out unseen and hide the mistake.
    ASSERT_TRUE(engine->IsCellVisible(TerrainEngine::kCullingImages - 1, 0, 0));
    const int level = TerrainEngine::kCullingImages - 1;
    const float scale = engine->GetCullingScale(level);
    const float side = float(engine->GetCullingSize(level)) / scale;
    std::vector<float> places = {-16.0f, -0.01f, -0.0f,        0.0f, 0.01f,
                                 15.99f, 16.0f,  side - 0.01f, side, side + 0.01f};
    for (float at = -40.0f; at < side + 40.0f; at += 7.3f)
        places.push_back(at);
    int inView = 0;
    for (float x : places)
        for (float y : places) {
            // The floor matters below zero: -0.01 / 16 becomes cell -1, which is off the image,
            // while a plain cast to int would cut it to cell 0.
            const bool marked = engine->IsCellVisible(
                level, int(std::floor((x - engine->GetCullingOriginX()) * scale)),
                int(std::floor((y - engine->GetCullingOriginY()) * scale)));
            ASSERT_EQ(engine->IsPointVisible(Vector3(x, y, 0.0f)), marked) << x << " " << y;
            inView += marked ? 1 : 0;
        }
    // Without this count the loop would also pass if both answers were false everywhere.
    EXPECT_GT(inView, 100);
}

TEST(TerrainCulling, TheImagesMarkTheViewWithItsMarginAndEveryCoarserLevelCoversIt) {
    auto engine = LoadEngine(GeneratedMap("fixture3.ter"));
    ASSERT_TRUE(engine);
    const Vector3 eye(1500, 1500, 100);
    engine->SetViewpointMatrix(eye, LookAtView(eye, eye + Vector3(1, 0, 0)));
    EXPECT_EQ(engine->GetCullingOriginX(), 0.0f);
    EXPECT_FLOAT_EQ(engine->GetCullingScale(6), 1.0f / 16.0f);
    EXPECT_FLOAT_EQ(engine->GetCullingScale(0), 1.0f / 1024.0f);
    // Ahead of the eye is marked, behind it is not; the margin keeps cells just behind.
    EXPECT_TRUE(engine->IsPointVisible(Vector3(1700, 1500, 0)));
    // The eye's column is 1500 / 16 = 93. x = 1452 falls in column 90, three back and inside the
    // margin; x = 1404 in the next check falls in column 87, six back and outside it.
    EXPECT_TRUE(engine->IsPointVisible(Vector3(1500 - 3 * 16, 1510, 0)));
    EXPECT_FALSE(engine->IsPointVisible(Vector3(1500 - 6 * 16, 1510, 0)));
    EXPECT_FALSE(engine->IsPointVisible(Vector3(1000, 1500, 0)));
    EXPECT_FALSE(engine->IsPointVisible(Vector3(-100, 1500, 0)));
    // Every marked pixel's coarser pixels are marked.
    for (int k = 6; k > 0; --k) {
        const int side = engine->GetCullingSize(k);
        for (int r = 0; r < side; ++r)
            for (int c = 0; c < side; ++c)
                if (engine->IsCellVisible(k, c, r)) {
                    // Halving column and row finds the covering pixel one level up, as (101, 94)
                    // lies in (50, 47). This nesting is what lets an unmarked coarse pixel rule
                    // out everything beneath it.
                    ASSERT_TRUE(engine->IsCellVisible(k - 1, c / 2, r / 2)) << k << " " << c;
                }
    }
    EXPECT_FALSE(engine->IsCellVisible(6, 192, 0));
    // At the image's upper border the pixels beyond count as unmarked, not wrapped.
    EXPECT_FALSE(engine->IsCornerVisible(6, 3072.0f, 3072.0f));
    EXPECT_TRUE(engine->IsSegmentVisible(Vector3(1000, 1500, 0), Vector3(1700, 1500, 0)));
    EXPECT_FALSE(engine->IsSegmentVisible(Vector3(1000, 1400, 0), Vector3(1000, 1600, 0)));
}

// The bounds of the marked cells turn sets away without a look at the image: they must turn
// away no set with a visible point, at the edges of the marked cells above all.
TEST(TerrainCulling, ASetIsInViewExactlyWhenOneOfItsPointsIs) {
    auto engine = LoadEngine(GeneratedMap("fixture3.ter"));
    ASSERT_TRUE(engine);
    // Takes IsPointVisible, point by point, as the reference for the set test. The list's backing
    // array lives until the call ends, so the span over it stays valid. A failed ASSERT leaves
    // just this lambda, and the sweep goes on.
    const auto expectAgrees = [&](std::initializer_list<Vector3> points, const char* view) {
        bool any = false;
        for (const Vector3& point : points)
            any = any || engine->IsPointVisible(point);
        ASSERT_EQ(engine->IsAnyPointVisible({points.begin(), points.size()}), any)
            << view << " first " << *points.begin();
    };
    // Runs the whole comparison for the view last set; the label names that view in a failure.
    // Centres 23 units apart reach every whole-unit offset within the 16-unit cells, since 23 and
    // 16 share no factor.
    const auto sweep = [&](const char* view) {
        // Squares round points every 23 units, the squares' corners on either side of the
        // marked cells' edges, and each point alone.
        for (float y = -40.0f; y < 3120.0f; y += 23.0f)
            for (float x = -40.0f; x < 3120.0f; x += 23.0f)
                for (float r : {0.0f, 5.0f, 8.0f}) {
                    expectAgrees({{x, y, 0},
                                  {x + r, y + r, 0},
                                  {x - r, y + r, 0},
                                  {x - r, y - r, 0},
                                  {x + r, y - r, 0}},
                                 view);
                }
        // A square tested at once answers as its five points: centres every 37 units, half
        // sides up to far beyond the view, none and turned inside out, and odd values.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        const auto expectSquareAgrees = [&](const Vector3& centre, float r) {
            const std::array<Vector3, 5> points = SquarePoints(centre, r);
            ASSERT_EQ(engine->IsSquareVisible(centre, r), engine->IsAnyPointVisible(points))
                << view << " centre " << centre << " r " << r;
        };
        for (float y = -300.0f; y < 3400.0f; y += 37.0f)
            for (float x = -300.0f; x < 3400.0f; x += 37.0f)
                for (float r : {0.0f, 3.0f, 16.0f, 41.0f, 250.0f, 1900.0f, -20.0f})
                    expectSquareAgrees({x, y, 55.0f}, r);
        // Ordered comparisons with NaN are false, so a bounds check can give different answers
        // depending on which way round it is written. Both functions have to agree here too.
        for (float r : {5.0f, nan, inf, -inf})
            for (const Vector3& centre :
                 {Vector3(nan, 1500, 0), Vector3(1500, nan, 0), Vector3(inf, 1500, 0),
                  Vector3(-inf, -inf, 0), Vector3(1700, 1500, 0), Vector3(1500, 1510, 0)})
                expectSquareAgrees(centre, r);
        // Points on the cell edges and just short of them.
        for (int k = -2; k < 194; ++k) {
            const float edge = 16.0f * float(k);
            // The largest float below the edge: just under 1600 the cell is 99, at 1600 it is 100.
            const float below = std::nextafter(edge, -1e9f);
            for (float y : {1500.0f, 1700.0f, 2100.0f}) {
                expectAgrees({{edge, y, 0}}, view);
                expectAgrees({{below, y, 0}}, view);
                expectAgrees({{y, edge, 0}}, view);
                expectAgrees({{y, below, 0}}, view);
            }
        }
        expectAgrees({{nan, 1500, 0}, {1500, nan, 0}, {inf, 1500, 0}, {-inf, -inf, 0}}, view);
        expectAgrees({{nan, nan, 0}, {1700, 1500, 0}}, view);
        EXPECT_FALSE(engine->IsAnyPointVisible({})) << view;
    };
    sweep("before any view");
    const Vector3 eye(1500, 1500, 100);
    engine->SetViewpointMatrix(eye, LookAtView(eye, eye + Vector3(1, 0, 0)));
    const Vector3 ahead[] = {{1000, 1500, 0}, {1700, 1500, 0}};
    ASSERT_TRUE(engine->IsAnyPointVisible(ahead));
    sweep("ahead along x");
    engine->SetViewpointMatrix(eye, LookAtView(eye, eye + Vector3(-0.6f, 0.8f, -0.2f)));
    sweep("turned and down");
    const Vector3 corner(300, 2900, 150);
    engine->SetViewpointMatrix(corner, LookAtView(corner, corner + Vector3(-1, 1, -0.5f)));
    sweep("off the block's corner");
    Matrix43 down;
    down.LookAt(eye, eye + Vector3(0, 0, -1), Vector3(0, 1, 0));
    engine->SetViewpointMatrix(eye, Matrix44(down));
    sweep("straight down");
}

TEST(TerrainCulling, AFarCornerBeyondTheCachedBlockKeepsTheGroundAlongTheViewEdge) {
    // Near the block's left border and turned so that the left far corner lies far beyond it:
    // the ground just inside the left edge of the view, within the block, must stay marked.
    auto engine = LoadEngine(GeneratedMap("fixture3.ter"));
    ASSERT_TRUE(engine);
    const float farPlane = gRenderer.mFarPlane, fieldOfView = gRenderer.mFieldOfView;
    // A right angle of view puts the left edge at 120 + 45 = 165 degrees. With the far plane at
    // 946 the corner is 946 / cos 45 = 1338 away, at x = 400 - 1292 = -892, far off the block.
    gRenderer.mFarPlane = 946.0f;
    gRenderer.mFieldOfView = std::numbers::pi_v<float> / 2.0f;
    const Vector3 eye(400, 1500, 100);
    const float heading = 120.0f * std::numbers::pi_v<float> / 180.0f;
    engine->SetViewpointMatrix(
        eye, LookAtView(eye, eye + Vector3(std::cos(heading), std::sin(heading), 0.0f)));
    const float inside = heading + 40.0f * std::numbers::pi_v<float> / 180.0f; // edge at +45
    for (float distance : {250.0f, 300.0f, 350.0f, 400.0f}) {
        const Vector3 ground = eye + Vector3(std::cos(inside), std::sin(inside), 0.0f) * distance;
        // The direction is 160 degrees, five inside the edge; even at 400 units x is 400 - 376 =
        // 24, still on the block.
        ASSERT_GT(ground.x, 0.0f);
        EXPECT_TRUE(engine->IsPointVisible(ground)) << distance;
    }
    gRenderer.mFarPlane = farPlane;
    gRenderer.mFieldOfView = fieldOfView;
}

TEST(TerrainCulling, DumpsWriteGreyBitmapsAndTraceTheNextRasterisation) {
    auto engine = LoadEngine(GeneratedMap("fixture3.ter"));
    ASSERT_TRUE(engine);
    TempDirectory directory;
    const Vector3 eye(1500, 1500, 100);
    engine->SetViewpointMatrix(eye, LookAtView(eye, eye + Vector3(1, 0, 0)));
    ASSERT_TRUE(engine->DumpCullingImages((directory.Path() + "/cull").c_str()));
    for (int side : {3, 6, 12, 24, 48, 96, 192}) {
        std::ifstream file(directory.Path() + "/cull" + std::to_string(side) + ".bmp",
                           std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                              std::istreambuf_iterator<char>()};
        // BMP rows are padded to a multiple of four bytes: 3 pixels take 4 bytes, 6 take 8 and 12
        // stay 12.
        const size_t stride = size_t((side + 3) & ~3);
        // 1078 = 14 bytes of file header + 40 of info header + 256 palette entries of 4 bytes, so
        // the 3-pixel image takes 1078 + 4 * 3 = 1090 bytes.
        ASSERT_EQ(bytes.size(), 1078 + stride * size_t(side)) << side;
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[10], 0x36); // pixels at 1078 = 0x436
        EXPECT_EQ(bytes[11], 0x04);
        EXPECT_EQ(bytes[28], 8);
        EXPECT_EQ(bytes[54 + 4 * 200], 200); // grey palette
        if (side == 192) {
            // Column 100 starts at x = 1600, a hundred units in front of the eye, and row 94
            // borders the eye's own row 93. The stride is 192 here, with no padding.
            EXPECT_EQ(bytes[1078 + 94 * 192 + 100], 127); // ahead of the eye
        }
    }
    // The dump arms the trace and the next viewpoint change writes it, so the log is opened after
    // the dump and before that change.
    ContainerTestLog log;
    engine->SetViewpointMatrix(eye, LookAtView(eye, eye + Vector3(1, 0.1f, 0)));
    ASSERT_FALSE(log.GetRecords().empty());
    EXPECT_EQ(log.GetRecords()[0], "edge lists (y:l->r)\n");
    const size_t traced = log.GetRecords().size();
    engine->SetViewpointMatrix(eye, LookAtView(eye, eye + Vector3(1, 0.2f, 0)));
    EXPECT_EQ(log.GetRecords().size(), traced); // one shot
}

TEST(TerrainWater, GridsFollowTheWaterSettingAndTheWavesMoveOnlyInnerVertices) {
    TerrainEngine engine;
    // With the setting off the big body has just four vertices, the last at (132, 132); with it on
    // it has 9 x 9 = 81.
    gTerrainSettings.waterOn = false;
    engine.BuildWater();
    WaterBody* big = engine.GetWaterBody(0);
    ASSERT_EQ(big->mVertices.size(), 4u);
    EXPECT_EQ(big->mVertices[3].x, 132.0f);
    EXPECT_EQ(big->mVertices[3].y, 132.0f);
    gTerrainSettings.waterOn = true;
    engine.SetWaterTime(0.1f); // the setting changed: rebuilt
    WaterBody* small = engine.GetWaterBody(2);
    ASSERT_EQ(small->mVertices.size(), 9u);
    EXPECT_EQ(engine.GetWaterBody(0)->mVertices.size(), 81u);
    const std::vector<Direct3DLitVertex> before = small->mVertices;
    engine.UpdateWater();
    for (size_t k = 0; k < 9; ++k) {
        // In a 3 x 3 grid index 4 is the one vertex not on the border.
        if (k == 4)
            EXPECT_NE(small->mVertices[k].z, before[k].z);
        else
            EXPECT_EQ(small->mVertices[k].z, before[k].z) << k;
        // Texture coordinates scroll at 0.125 a second, so 0.1 seconds add 0.0125 to each vertex,
        // border included.
        EXPECT_FLOAT_EQ(small->mVertices[k].tu, before[k].tu + 0.125f * 0.1f);
    }
}

TEST(TerrainWater, BrightnessFollowsTheSkyAndFlatWaterStaysFlat) {
    WaterBody body;
    body.BuildGrid(3, 3, 16.0f, 16.0f, 0, nullptr, 0.0f, 0.0f);
    const float zero[2] = {0.0f, 0.0f}, frequencies[2] = {2.9f, 1.5f}, phases[2] = {0, 0.5f};
    body.SetWaves(zero, frequencies, phases);
    body.mBrightnessMin = 25;
    body.mBrightnessMax = 100;
    body.Animate(
        0.5f, [] { return 0.5f; }, nullptr);
    for (const Direct3DLitVertex& v : body.mVertices) {
        EXPECT_EQ(v.z, 0.0f);
        // 25 + 0.5 * (100 - 25) = 62.5, which comes out as 63.
        EXPECT_EQ(v.GetColor().GetRed(), 63); // the middle of 25 .. 100
    }
    Material* tooMany[4] = {};
    ContainerTestLog log;
    body.BuildGrid(2, 2, 1, 1, 4, tooMany, 0, 0);
    EXPECT_EQ(body.mMaterials.size(), 3u);
    ASSERT_FALSE(log.GetRecords().empty());
    EXPECT_EQ(log.GetRecords()[0], "hey! i can only handle 3 water materials...\n");
}

TEST(TerrainDebugLines, SetsAreHandedOutUpToAThousandInCycledColours) {
    TerrainDebugLines lines;
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(lines.AllocLineSet(), i);
    EXPECT_EQ(lines.AllocLineSet(), -1);
    const Vector3 points[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    EXPECT_TRUE(lines.SetLineSet(0, 3, points));
    EXPECT_EQ(lines.GetSet(0).size(), 4u);
    // One point makes no line: the call fails, the set stays empty and no colour is used up.
    EXPECT_FALSE(lines.SetLineSet(1, 1, points));
    EXPECT_TRUE(lines.GetSet(1).empty());
    EXPECT_TRUE(lines.SetGroundPoints(2, 3, points));
    EXPECT_EQ(lines.GetSet(2).size(), 3u);
    EXPECT_TRUE(lines.SetLineSet(3, 2, points));
    EXPECT_EQ(lines.GetSet(0)[0].GetColor().GetWord(), Color(255, 0, 0, 255).GetWord());
    // Ground points are red without taking a turn in the colour cycle, so the next line set, 3,
    // gets the second colour, green.
    EXPECT_EQ(lines.GetSet(2)[0].GetColor().GetWord(), Color(255, 0, 0, 255).GetWord());
    EXPECT_EQ(lines.GetSet(3)[0].GetColor().GetWord(), Color(0, 255, 0, 255).GetWord());
    EXPECT_FALSE(lines.SetLineSet(1000, 2, points));
    lines.ClearLineSets();
    EXPECT_EQ(lines.GetSetCount(), 0);
    EXPECT_EQ(lines.AllocLineSet(), 0);
    // The cycle persists over the clearing, goes on through the seven colours and wraps.
    lines.SetLineSet(0, 2, points);
    // Sets 0 and 3 took turns one and two, so this is turn three, blue.
    EXPECT_EQ(lines.GetSet(0)[0].GetColor().GetWord(), Color(0, 0, 255, 255).GetWord());
    for (int i = 0; i < 4; ++i)
        lines.SetLineSet(0, 2, points);
    // The four calls take turns four to seven, and white is the seventh; the next call starts
    // again at red.
    EXPECT_EQ(lines.GetSet(0)[0].GetColor().GetWord(), Color(255, 255, 255, 255).GetWord());
    lines.SetLineSet(0, 2, points);
    EXPECT_EQ(lines.GetSet(0)[0].GetColor().GetWord(), Color(255, 0, 0, 255).GetWord());
}

TEST(TerrainFrameStamp, WrapsToOneAfterItsLargestValue) {
    TerrainEngine engine;
    EXPECT_EQ(engine.GetFrameStamp(), 0);
    engine.AdvanceFrameStamp();
    EXPECT_EQ(engine.GetFrameStamp(), 1);
    // 32767 is the largest signed 16-bit value. The stamp goes on to 1 and not 0, so 0 stays the
    // value of an engine that has not advanced yet.
    engine.SetFrameStamp(32767);
    engine.AdvanceFrameStamp();
    EXPECT_EQ(engine.GetFrameStamp(), 1);
}
