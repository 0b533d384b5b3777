// The ground's heights and normals answered from the node each cell remembers: the same bits as
// the descent from the roots, while the view, the drawn levels and the loaded quadrants change.

#include "terrain/NormalTable.h"
#include "tests/terrain/TerrainEngineFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

float HeightByDescent(TerrainEngine& engine, const Vector3& p) {
    for (int slot = 0; slot < Atlas::kSlots; ++slot) {
        const TerrainMesh& mesh = engine.GetMesh(slot);
        float height = 0.0f;
        if (mesh.IsBuilt() && engine.GetNodeHeight(mesh.GetRoot(), p, height, 0))
            return height;
    }
    return engine.GetFileHeight(p.x, p.y);
}

Vector3 NormalByDescent(TerrainEngine& engine, const Vector3& p) {
    Vector3 normal;
    for (int slot = 0; slot < Atlas::kSlots; ++slot) {
        const TerrainMesh& mesh = engine.GetMesh(slot);
        if (mesh.IsBuilt() && engine.GetNodeNormal(mesh.GetRoot(), p, 0, normal))
            return normal;
    }
    engine.GetFileNormal(p.x, p.y, normal);
    return normal;
}

bool SameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Points anywhere on the map and beyond it, and points on, just off and a little way off the
// edges of cells (both sides of the share of a cell the remembered answers keep away from).
std::vector<Vector3> Points(std::mt19937& random, int count) {
    std::uniform_real_distribution<float> anywhere(-200.0f, 6400.0f);
    std::uniform_int_distribution<int> gridLine(0, 400);
    static constexpr float kOffsets[] = {0.0f,    1e-4f,   -1e-4f,   0.05f,  -0.05f,
                                         0.0624f, 0.0626f, -0.0626f, 0.125f, -0.125f};
    std::uniform_int_distribution<int> offset(0, int(std::size(kOffsets)) - 1);
    std::vector<Vector3> points;
    for (int i = 0; i < count; ++i) {
        Vector3 p(anywhere(random), anywhere(random), 0.0f);
        if (i % 3 == 1)
            p.x = 16.0f * float(gridLine(random)) + kOffsets[offset(random)];
        if (i % 3 == 2)
            p.y = 16.0f * float(gridLine(random)) + kOffsets[offset(random)];
        points.push_back(p);
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    points.insert(points.end(), {{nan, 2000.0f, 0.0f}, {2000.0f, nan, 0.0f}, {1e9f, 1e9f, 0.0f}});
    return points;
}

// Levels written straight into the nodes, at random, heeded from the stamp set again.
void WriteLevelsIntoTheNodes(TerrainEngine& engine, std::mt19937& random) {
    const std::int16_t stamp = engine.GetFrameStamp();
    for (int slot = 0; slot < Atlas::kSlots; ++slot)
        for (int i = 0; i < terrain_format::kNodeCount; ++i) {
            TerrainNode& node = engine.GetMesh(slot).GetNode(i);
            node.mStamp = random() % 3 == 0 ? 0 : stamp;
            node.mDrawLevel = std::uint8_t(random() % 8);
        }
    engine.SetFrameStamp(stamp);
}

// A view from the eye down over the map, and the levels it draws.
void LookDownFrom(TerrainEngine& engine, const Vector3& eye) {
    engine.SetViewpointMatrix(eye, LookAtView(eye, eye + Vector3(200.0f, 200.0f, -350.0f)));
    engine.AdvanceFrameStamp();
    engine.SelectAllLevels();
}

// The demo's terrain, seen through the test projection.
class DrawnLeavesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = LoadEngine(GeneratedMap("demo.ter"));
        ASSERT_TRUE(engine);
        UseTerrainTestProjection();
    }
    std::unique_ptr<TerrainEngine> engine;
};

} // namespace

TEST_F(DrawnLeavesTest, RememberedCellsAnswerAsTheDescentFromTheRoots) {
    std::mt19937 random(50);
    // Eyes inside one quadrant, so that the same quadrants stay loaded while the levels change.
    std::uniform_real_distribution<float> place(2200.0f, 2900.0f), turn(-400.0f, 400.0f);
    int compared = 0;
    for (int round = 0; round < 12; ++round) {
        // A new view and the levels it draws, as a drawn frame chooses them; or levels written
        // into the nodes; or the same levels asked again.
        if (round % 4 != 3) {
            const Vector3 eye(place(random), place(random), 400.0f);
            engine->SetViewpointMatrix(eye,
                                       LookAtView(eye, eye + Vector3(300.0f, 200.0f, -350.0f)));
            engine->AdvanceFrameStamp();
            engine->SelectAllLevels();
            if (round % 2 == 0)
                engine->RunOcclusion();
        } else {
            WriteLevelsIntoTheNodes(*engine, random);
        }
        const std::vector<Vector3> points = Points(random, 3000);
        for (int pass = 0; pass < 2; ++pass) // the second pass from the remembered cells
            for (const Vector3& p : points) {
                const float height = engine->GetHeight(p.x, p.y);
                ASSERT_TRUE(SameBits(height, HeightByDescent(*engine, p)))
                    << "round " << round << " pass " << pass << " at " << p.x << "," << p.y;
                Vector3 normal;
                engine->GetNormal(p.x, p.y, normal);
                const Vector3 expected = NormalByDescent(*engine, p);
                ASSERT_TRUE(SameBits(normal.x, expected.x) && SameBits(normal.y, expected.y) &&
                            SameBits(normal.z, expected.z))
                    << "round " << round << " at " << p.x << "," << p.y;
                ++compared;
            }
    }
    EXPECT_EQ(compared, 12 * 2 * 3003);
}

// Heights asked with a kept leaf, by walkers that step a little (across cell edges and onto
// them), now and then jump, while the view, the drawn levels and the loaded quadrants change
// under them: the same bits as the descent from the roots, and most answers from the leaf.
TEST_F(DrawnLeavesTest, AKeptLeafAnswersAsTheDescentWhileTheGroundChangesUnderIt) {
    std::mt19937 random(65);
    std::uniform_real_distribution<float> near(1500.0f, 3500.0f), step(-3.0f, 3.0f);
    std::uniform_int_distribution<int> roll(0, 19);
    struct Walker {
        Vector3 at;
        KeptLeaf kept;
    };
    std::vector<Walker> walkers(40);
    for (Walker& walker : walkers)
        walker.at = Vector3(near(random), near(random), 0.0f);
    // Eyes over other quadrants each round (the meshes are reloaded), or the levels changed in
    // place (written into the nodes, or chosen again for a turned view).
    const Vector3 eyes[] = {{2500, 2500, 400}, {2500, 2500, 400}, {1200, 3300, 400},
                            {3300, 1200, 400}, {3300, 1200, 400}, {2600, 2400, 300}};
    int fromLeaf = 0, asked = 0;
    for (int round = 0; round < 12; ++round) {
        const Vector3& eye = eyes[round % std::size(eyes)];
        if (round % 4 != 3) {
            const Vector3 ahead(150.0f * float(round % 3) - 150.0f, 200.0f, -350.0f);
            engine->SetViewpointMatrix(eye, LookAtView(eye, eye + ahead));
            engine->AdvanceFrameStamp();
            engine->SelectAllLevels();
        } else {
            WriteLevelsIntoTheNodes(*engine, random);
        }
        for (int tick = 0; tick < 200; ++tick)
            for (Walker& walker : walkers) {
                Vector3& p = walker.at;
                const int r = roll(random);
                p.x += step(random), p.y += step(random);
                if (r == 0)
                    p = Vector3(near(random), near(random), 0.0f);
                else if (r == 1)
                    p.x = 16.0f * std::round(p.x / 16.0f) + (tick % 2 ? 1e-4f : 0.0f);
                else if (r == 2)
                    p.y = 16.0f * std::round(p.y / 16.0f) - 0.0626f;
                const KeptLeaf before = walker.kept;
                const float height = engine->GetHeight(p.x, p.y, walker.kept);
                ASSERT_TRUE(SameBits(height, HeightByDescent(*engine, p)))
                    << "round " << round << " tick " << tick << " at " << p.x << "," << p.y;
                const KeptLeaf& after = walker.kept;
                fromLeaf += before.leaves == after.leaves &&
                                    before.generation == after.generation &&
                                    before.slot == after.slot && before.cell == after.cell
                                ? 1
                                : 0;
                ++asked;
            }
    }
    EXPECT_GT(fromLeaf, asked / 2);
}

// Points on, just inside and just beyond the sides of every loaded square, and so of the block
// they make (where the file answers at once), for eyes at the map's corner and in its middle:
// the same bits as the descent from the roots, with a kept leaf and without, and with one
// kept from the point before.
TEST_F(DrawnLeavesTest, PointsAtTheSidesOfTheLoadedBlockAnswerAsTheDescent) {
    static constexpr float kOffsets[] = {-1.5f, -1.0f, -0.5f, -1e-3f, 0.0f,
                                         1e-3f, 0.5f,  1.0f,  1.5f};
    const Vector3 eyes[] = {{300, 300, 400}, {2500, 2500, 400}, {5900, 5900, 400}};
    std::mt19937 random(7);
    std::uniform_real_distribution<float> along(-100.0f, 3200.0f);
    KeptLeaf carried;
    int compared = 0;
    for (const Vector3& eye : eyes) {
        LookDownFrom(*engine, eye);
        std::vector<float> sides;
        for (int slot = 0; slot < Atlas::kSlots; ++slot) {
            const TerrainMesh& mesh = engine->GetMesh(slot);
            if (!mesh.IsBuilt())
                continue;
            for (const float low : {mesh.GetGrid().originX, mesh.GetGrid().originY})
                for (const float side : {low, low + 1024.0f})
                    for (const float offset : kOffsets)
                        sides.push_back(side + offset);
        }
        ASSERT_FALSE(sides.empty());
        const float low = *std::min_element(sides.begin(), sides.end());
        for (const float side : sides)
            for (int i = 0; i < 4; ++i) {
                const float other = low + along(random);
                for (const Vector3& p : {Vector3(side, other, 0.0f), Vector3(other, side, 0.0f)}) {
                    KeptLeaf kept;
                    const float expected = HeightByDescent(*engine, p);
                    ASSERT_TRUE(SameBits(engine->GetHeight(p.x, p.y), expected))
                        << "eye " << eye.x << " at " << p.x << "," << p.y;
                    ASSERT_TRUE(SameBits(engine->GetHeight(p.x, p.y, kept), expected))
                        << "eye " << eye.x << " at " << p.x << "," << p.y;
                    // Kept from point to point: on the block and off it by turns.
                    ASSERT_TRUE(SameBits(engine->GetHeight(p.x, p.y, carried), expected))
                        << "eye " << eye.x << " at " << p.x << "," << p.y << " carried";
                    ++compared;
                }
            }
    }
    EXPECT_GT(compared, 1000);
}

// Walkers that step by whole cells, by leaves' and squares' sides and by a little, into cells
// not asked of before, across a loaded square's side and off the map: every answer the bits of
// the descent, the leaf kept after it the one a walker without a kept leaf is given there, and
// the leaf remembered for the cell the descent's.
TEST_F(DrawnLeavesTest, AWalkerIntoAnotherCellKeepsTheLeafTheSearchGives) {
    struct Step {
        float dx, dy;
    };
    static constexpr Step kSteps[] = {{16.0f, 0.0f},    {0.0f, -16.0f},  {16.0f, 16.0f},
                                      {-3.0f, 2.0f},    {64.0f, 0.0f},   {0.0f, 256.0f},
                                      {-1024.0f, 0.0f}, {0.05f, -0.05f}, {8.0f, -24.0f}};
    const Vector3 eyes[] = {{2500, 2500, 400}, {300, 300, 400}};
    std::mt19937 random(82);
    std::uniform_real_distribution<float> start(-1400.0f, 1400.0f); // round the eye
    std::uniform_int_distribution<int> pick(0, int(std::size(kSteps)) - 1);
    int movedCell = 0, asked = 0;
    for (const Vector3& eye : eyes) {
        LookDownFrom(*engine, eye);
        for (int walk = 0; walk < 60; ++walk) {
            Vector3 p(eye.x + start(random), eye.y + start(random), 0.0f);
            KeptLeaf kept;
            for (int i = 0; i < 80; ++i) {
                const Step& step = kSteps[pick(random)];
                p.x += step.dx, p.y += step.dy;
                const int cellBefore = kept.cell;
                const float height = engine->GetHeight(p.x, p.y, kept);
                ASSERT_TRUE(SameBits(height, HeightByDescent(*engine, p)))
                    << "eye " << eye.x << " at " << p.x << "," << p.y;
                // The leaf remembered for the cell, node and all, as the descent finds it.
                Vector3 normal;
                engine->GetNormal(p.x, p.y, normal);
                const Vector3 expected = NormalByDescent(*engine, p);
                ASSERT_TRUE(SameBits(normal.x, expected.x) && SameBits(normal.y, expected.y) &&
                            SameBits(normal.z, expected.z))
                    << "eye " << eye.x << " at " << p.x << "," << p.y;
                KeptLeaf fresh;
                engine->GetHeight(p.x, p.y, fresh);
                if (fresh.leaves != 0) {
                    EXPECT_TRUE(kept.leaves == fresh.leaves &&
                                kept.generation == fresh.generation && kept.slot == fresh.slot &&
                                kept.cell == fresh.cell && kept.leaf.node == fresh.leaf.node &&
                                kept.leaf.column == fresh.leaf.column &&
                                kept.leaf.row == fresh.leaf.row &&
                                kept.leaf.level == fresh.leaf.level &&
                                std::memcmp(&kept.square, &fresh.square, sizeof kept.square) == 0)
                        << "eye " << eye.x << " at " << p.x << "," << p.y;
                    movedCell += kept.cell != cellBefore ? 1 : 0;
                }
                EXPECT_EQ(kept.beyondTheMeshes, fresh.beyondTheMeshes)
                    << "eye " << eye.x << " at " << p.x << "," << p.y;
                ++asked;
            }
        }
    }
    EXPECT_GT(movedCell, asked / 16);
}

// Points at shares of a kept cell on both sides of its margin and of the box set in from it,
// asked with the leaf kept at the cell's middle: the bits of the descent; the box holds points
// well inside the margin alone, and the cell's middle.
TEST_F(DrawnLeavesTest, AKeptCellsBoxHoldsOnlyPointsWellInsideTheCell) {
    constexpr float kMargin = 1.0f / 256.0f, kNudge = 1.0f / 4096.0f;
    static constexpr float kShares[] = {0.0f,
                                        kNudge,
                                        kMargin - kNudge,
                                        kMargin,
                                        kMargin + kNudge,
                                        2.0f * kMargin - kNudge,
                                        2.0f * kMargin + kNudge,
                                        0.5f,
                                        1.0f - 2.0f * kMargin - kNudge,
                                        1.0f - 2.0f * kMargin + kNudge,
                                        1.0f - kMargin - kNudge,
                                        1.0f - kMargin,
                                        1.0f - kNudge};
    const Vector3 eyes[] = {{2500, 2500, 400}, {300, 300, 400}};
    std::mt19937 random(91);
    std::uniform_real_distribution<float> around(-1200.0f, 1200.0f);
    int held = 0, cells = 0;
    for (const Vector3& eye : eyes) {
        LookDownFrom(*engine, eye);
        for (int i = 0; i < 60; ++i) {
            const float x = eye.x + around(random), y = eye.y + around(random);
            const Vector3 middle(16.0f * std::floor(x / 16.0f) + 8.0f,
                                 16.0f * std::floor(y / 16.0f) + 8.0f, 0.0f);
            KeptLeaf atMiddle;
            engine->GetHeight(middle.x, middle.y, atMiddle);
            if (atMiddle.leaves == 0)
                continue;
            ++cells;
            EXPECT_TRUE(atMiddle.inside.Holds(middle.x, middle.y)) << middle.x << "," << middle.y;
            const QuadrantGrid& grid = engine->GetMesh(atMiddle.slot).GetGrid();
            const int column = atMiddle.cell % terrain_format::kQuadrantCells;
            const int row = atMiddle.cell / terrain_format::kQuadrantCells;
            for (const float shareX : kShares)
                for (const float shareY : kShares) {
                    const Vector3 p(grid.originX + 16.0f * (float(column) + shareX),
                                    grid.originY + 16.0f * (float(row) + shareY), 0.0f);
                    KeptLeaf kept = atMiddle;
                    ASSERT_TRUE(
                        SameBits(engine->GetHeight(p.x, p.y, kept), HeightByDescent(*engine, p)))
                        << "at " << p.x << "," << p.y;
                    if (!atMiddle.inside.Holds(p.x, p.y))
                        continue;
                    ++held;
                    // Worked out apart, in double: how far inside the cell the point lies.
                    const double inX = (double(p.x) - grid.originX) / 16.0 - column;
                    const double inY = (double(p.y) - grid.originY) / 16.0 - row;
                    EXPECT_TRUE(inX > kMargin && inX < 1.0 - kMargin && inY > kMargin &&
                                inY < 1.0 - kMargin)
                        << "at " << p.x << "," << p.y;
                }
        }
    }
    EXPECT_GT(cells, 60);
    EXPECT_GE(held, 9 * cells); // the shares from twice the margin in, in each direction
}
