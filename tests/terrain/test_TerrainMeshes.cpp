// The quadrant meshes: what a build stores in the nodes, the links across quadrant borders as
// the viewer moves, and the heights and normals of the drawn surface.

#include "terrain/NormalTable.h"
#include "tests/terrain/TerrainEngineFixture.h"

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The node of a level whose corner 0 is the grid point (column, row).
TerrainNode* FindNode(TerrainMesh& mesh, int level, int column, int row) {
    TerrainNode* node = mesh.GetRoot();
    for (int k = 0; k < level; ++k) {
        const int half = node->Side() / 2;
        const bool right = column >= node->mCorners[0][0] + half;
        const bool up = row >= node->mCorners[0][1] + half;
        static constexpr int kChild[2][2] = {{0, 3}, {1, 2}};
        node = &node->mChildren[kChild[right][up]];
    }
    return node;
}

class TerrainMeshTest : public testing::Test {
protected:
    TerrainMeshTest() : mDirectory(true) {}

    // A 3 x 3 map written here, loaded with a texture map of set indices + 1.
    std::unique_ptr<TerrainEngine> Load(const TerrainFileBuilder& map,
                                        std::vector<std::uint8_t> textures = {}) {
        map.WriteTo(mDirectory.Path() + "/map.ter");
        const int side = textures.empty() ? 0 : 96;
        return LoadEngine(mDirectory.Path() + "/map.ter", std::move(textures), side);
    }

    TempDirectory mDirectory;
};

// Texture-map byte of the texel nearest the world point, rows from the highest y down.
void SetTexel(std::vector<std::uint8_t>& map, float x, float y, std::uint8_t byte) {
    const int tx = int(std::lround(x / 32.0f)), ty = int(std::lround(y / 32.0f));
    map[size_t((95 - ty) * 96 + tx)] = byte;
}

} // namespace

TEST_F(TerrainMeshTest, OneTextureEverywhereMakesUniformNodesUpToTheRoot) {
    auto engine = Load(MakeFlatMap(), std::vector<std::uint8_t>(96 * 96, 1));
    ASSERT_TRUE(engine);
    engine->SetViewpoint(Vector3(1500, 1500, 100), Quat());
    for (int slot = 0; slot < 9; ++slot) {
        TerrainMesh& mesh = engine->GetMesh(slot);
        ASSERT_TRUE(mesh.IsBuilt());
        EXPECT_EQ(mesh.GetRoot()->IsUniform(), 1);
        EXPECT_EQ(mesh.GetRoot()->mTextureCode, 0);
        EXPECT_EQ(mesh.GetRoot()->IsSubmerged(), 0);
        EXPECT_EQ(mesh.GetRoot()->mProjection, 0);
    }
}

TEST_F(TerrainMeshTest, OneDifferingCornerMakesItsLevelFourNodeAndAncestorsNonUniform) {
    std::vector<std::uint8_t> textures(96 * 96, 1);
    SetTexel(textures, 320.0f, 320.0f, 3); // grid point (20, 20) of quadrant (0, 0): set 2
    auto engine = Load(MakeFlatMap(), textures);
    ASSERT_TRUE(engine);
    engine->SetViewpoint(Vector3(1500, 1500, 100), Quat());
    const int slot = engine->GetAtlas()->GetQuadrantSlot(0, 0);
    ASSERT_GE(slot, 0);
    TerrainMesh& mesh = engine->GetMesh(slot);
    TerrainNode* level4 = FindNode(mesh, 4, 16, 16);
    EXPECT_EQ(std::uint32_t(level4->mTextureCode), 0x00000200u); // corner 2 holds set 2
    EXPECT_EQ(level4->IsUniform(), 0);
    for (int level = 0; level < 4; ++level)
        EXPECT_EQ(FindNode(mesh, level, 16, 16)->IsUniform(), 0) << level;
    // Every level-5 node is uniform: its children copy its code.
    for (int i = 0; i < 1024; ++i)
        EXPECT_EQ(mesh.GetLevel(5)[i].IsUniform(), 1);
    EXPECT_EQ(FindNode(mesh, 6, 19, 19)->mTextureCode, FindNode(mesh, 5, 18, 18)->mTextureCode);
    // A transition code draws with the top projection.
    EXPECT_EQ(level4->mProjection, 0);
    EXPECT_EQ(engine->GetMesh(engine->GetAtlas()->GetQuadrantSlot(1, 1)).GetRoot()->IsUniform(), 1);
}

TEST_F(TerrainMeshTest, ATextureMapByteOfZeroCountsAsTheBaseSet) {
    std::vector<std::uint8_t> textures(96 * 96, 1);
    SetTexel(textures, 320.0f, 320.0f, 0);
    auto engine = Load(MakeFlatMap(), textures);
    ASSERT_TRUE(engine);
    engine->SetViewpoint(Vector3(1500, 1500, 100), Quat());
    TerrainMesh& mesh = engine->GetMesh(engine->GetAtlas()->GetQuadrantSlot(0, 0));
    EXPECT_EQ(FindNode(mesh, 4, 16, 16)->mTextureCode, 0);
    EXPECT_EQ(mesh.GetRoot()->IsUniform(), 1);
}

TEST_F(TerrainMeshTest, QuadrantsBelowTheWaterAreSubmergedUpToTheRoot) {
    TerrainFileBuilder map = MakeFlatMap(3, 3, 10); // 20 units
    map.waterLevel = 50.0f;
    for (int y = 0; y <= 64; ++y)
        for (int x = 0; x <= 64; ++x)
            map.records[4].SetHeightByte(x, y, 40); // the middle quadrant at 80 units
    map.records[1].SetHeightByte(30, 30, 40);       // one dry point in quadrant (1, 0)
    auto engine = Load(map);
    ASSERT_TRUE(engine);
    engine->SetViewpoint(Vector3(1500, 1500, 100), Quat());
    const Atlas& atlas = *engine->GetAtlas();
    EXPECT_EQ(engine->GetMesh(atlas.GetQuadrantSlot(0, 0)).GetRoot()->IsSubmerged(), 1);
    EXPECT_EQ(engine->GetMesh(atlas.GetQuadrantSlot(1, 1)).GetRoot()->IsSubmerged(), 0);
    TerrainMesh& partial = engine->GetMesh(atlas.GetQuadrantSlot(1, 0));
    EXPECT_EQ(partial.GetRoot()->IsSubmerged(), 0);
    EXPECT_EQ(FindNode(partial, 6, 29, 29)->IsSubmerged(), 0);
    EXPECT_EQ(FindNode(partial, 6, 28, 28)->IsSubmerged(), 1);
}

TEST_F(TerrainMeshTest, SteepEdgesChooseTheSideProjections) {
    TerrainFileBuilder map = MakeFlatMap(3, 3, 0);
    map.records[4].SetHeightByte(31, 30, 100); // 200 units above its neighbours
    auto engine = Load(map);
    ASSERT_TRUE(engine);
    engine->SetViewpoint(Vector3(1500, 1500, 100), Quat());
    TerrainMesh& mesh = engine->GetMesh(engine->GetAtlas()->GetQuadrantSlot(1, 1));
    EXPECT_EQ(FindNode(mesh, 6, 30, 30)->mProjection, 2); // steep along x: z-y plane
    EXPECT_EQ(FindNode(mesh, 6, 31, 29)->mProjection, 1); // steep along y: x-z plane
    EXPECT_EQ(FindNode(mesh, 6, 10, 10)->mProjection, 0);
}

TEST_F(TerrainMeshTest, NeighbourLinksFollowTheViewerAcrossQuadrantBorders) {
    auto engine = Load(MakeFlatMap(4, 4, 10));
    ASSERT_TRUE(engine);
    const Atlas& atlas = *engine->GetAtlas();
    const auto root = [&](int c, int r) {
        return engine->GetMesh(atlas.GetQuadrantSlot(c, r)).GetRoot();
    };
    engine->SetViewpoint(Vector3(1500, 1500, 100), Quat());
    EXPECT_EQ(root(1, 1)->mNeighbours[0], root(1, 0));
    EXPECT_EQ(root(1, 1)->mNeighbours[1], root(2, 1));
    EXPECT_EQ(root(1, 1)->mNeighbours[2], root(1, 2));
    EXPECT_EQ(root(1, 1)->mNeighbours[3], root(0, 1));
    EXPECT_EQ(root(2, 1)->mNeighbours[1], nullptr); // (3, 1) is not cached
    EXPECT_EQ(root(0, 0)->mNeighbours[3], nullptr); // off the map
    // A border cell links to the cell across the border, in the other quadrant's mesh.
    TerrainMesh& middle = engine->GetMesh(atlas.GetQuadrantSlot(1, 1));
    TerrainMesh& right = engine->GetMesh(atlas.GetQuadrantSlot(2, 1));
    EXPECT_EQ(FindNode(middle, 6, 63, 10)->mNeighbours[1], FindNode(right, 6, 0, 10));
    EXPECT_EQ(FindNode(right, 6, 0, 10)->mNeighbours[3], FindNode(middle, 6, 63, 10));
    EXPECT_EQ(FindNode(middle, 3, 56, 0)->mNeighbours[0],
              FindNode(engine->GetMesh(atlas.GetQuadrantSlot(1, 0)), 3, 56, 56));

    // One quadrant to the right: column 0 leaves and column 3 comes in.
    engine->SetViewpoint(Vector3(2600, 1500, 100), Quat());
    EXPECT_EQ(atlas.GetQuadrantSlot(0, 1), -1);
    EXPECT_EQ(root(2, 1)->mNeighbours[1], root(3, 1));
    EXPECT_EQ(root(3, 1)->mNeighbours[3], root(2, 1));
    EXPECT_EQ(root(3, 1)->mNeighbours[1], nullptr);
    // The link into the quadrant that left is cleared, down to the border cells.
    EXPECT_EQ(root(1, 1)->mNeighbours[3], nullptr);
    EXPECT_EQ(FindNode(engine->GetMesh(atlas.GetQuadrantSlot(1, 1)), 6, 0, 20)->mNeighbours[3],
              nullptr);
    TerrainMesh& newRight = engine->GetMesh(atlas.GetQuadrantSlot(3, 1));
    EXPECT_EQ(FindNode(right, 6, 63, 5)->mNeighbours[1], FindNode(newRight, 6, 0, 5));
    EXPECT_EQ(newRight.GetGrid().originX, 3072.0f);
}

TEST(TerrainMeshHeights, MeshAndFileAgreeAtGridPointsAndOnDiagonals) {
    auto engine = LoadEngine(GeneratedMap("demo.ter"));
    ASSERT_TRUE(engine);
    engine->SetViewpoint(Vector3(2500, 2500, 300), Quat());
    // Nothing selected yet: the meshes answer from their finest level, as the file does.
    for (float x : {2048.0f, 2304.0f, 2600.0f, 3100.0f})
        for (float y : {2048.0f, 2560.0f, 3000.0f}) {
            EXPECT_FLOAT_EQ(engine->GetHeight(x, y), engine->GetFileHeight(x, y)) << x << "," << y;
            const float d = 5.5f; // on the cell's diagonal
            EXPECT_NEAR(engine->GetHeight(x + d, y + d), engine->GetFileHeight(x + d, y + d),
                        1e-3f);
            EXPECT_NEAR(engine->GetHeight(x + 9.0f, y + 3.0f),
                        engine->GetFileHeight(x + 9.0f, y + 3.0f), 1e-3f);
        }
    // Outside the cached block the file answers.
    EXPECT_EQ(engine->GetHeight(5900.0f, 5900.0f), engine->GetFileHeight(5900.0f, 5900.0f));
    Vector3 normal, file;
    engine->GetNormal(5900.0f, 5900.0f, normal);
    engine->GetFileNormal(5900.0f, 5900.0f, file);
    EXPECT_EQ(normal.x, file.x);
    EXPECT_EQ(normal.z, file.z);
}

TEST(TerrainMeshHeights, NormalsOnTheDiagonalTakeTheLowYTriangle) {
    auto engine = LoadEngine(GeneratedMap("fixture3.ter"));
    ASSERT_TRUE(engine);
    engine->SetViewpoint(Vector3(1500, 1500, 300), Quat());
    TerrainMesh& mesh = engine->GetMesh(engine->GetAtlas()->GetQuadrantSlot(1, 1));
    const TerrainNode* cell = FindNode(mesh, 6, 10, 20);
    const float x = 1024.0f + 160.0f, y = 1024.0f + 320.0f;
    Vector3 normal;
    engine->GetNormal(x + 7.0f, y + 7.0f, normal);
    EXPECT_EQ(normal.x, NormalTable(cell->mNormalB).x);
    EXPECT_EQ(normal.y, NormalTable(cell->mNormalB).y);
    engine->GetNormal(x + 7.0f, y + 7.5f, normal);
    EXPECT_EQ(normal.y, NormalTable(cell->mNormalA).y);
    EXPECT_EQ(normal.x, NormalTable(cell->mNormalA).x);
}

TEST(TerrainMeshHeights, ANodeDrawnWholeAnswersWithItsOwnPlane) {
    auto engine = LoadEngine(GeneratedMap("demo.ter"));
    ASSERT_TRUE(engine);
    engine->SetViewpoint(Vector3(2500, 2500, 300), Quat());
    const int slot = engine->GetAtlas()->GetQuadrantSlot(2, 2);
    TerrainMesh& mesh = engine->GetMesh(slot);
    engine->SetFrameStamp(5);
    TerrainNode* root = mesh.GetRoot();
    root->mStamp = 5;
    root->mDrawLevel = 0;
    const QuadrantGrid& grid = mesh.GetGrid();
    const float h0 = grid.Height(0, 0), h1 = grid.Height(64, 0), h2 = grid.Height(64, 64),
                h3 = grid.Height(0, 64);
    // (768, 256) inside the quadrant: low-y triangle; (256, 768): high-y triangle.
    EXPECT_NEAR(engine->GetHeight(2048.0f + 768.0f, 2048.0f + 256.0f),
                h0 + (h1 - h0) * 0.75f + (h2 - h1) * 0.25f, 1e-3f);
    EXPECT_NEAR(engine->GetHeight(2048.0f + 256.0f, 2048.0f + 768.0f),
                h0 + (h3 - h0) * 0.75f + (h2 - h3) * 0.25f, 1e-3f);
    Vector3 normal;
    engine->GetNormal(2048.0f + 768.0f, 2048.0f + 256.0f, normal);
    EXPECT_EQ(normal.z, NormalTable(root->mNormalB).z);
}

namespace {

// The plain search the meshes answer by: from the root, down the children (in order, those that
// can hold the point's triangle) whose own squares hold the point, to the first node drawn whole.
struct Answer {
    const TerrainNode* node = nullptr;
    float x0 = 0.0f, y0 = 0.0f, side = 0.0f;
    bool lowY = false;
};

bool SearchDrawnNode(const TerrainNode* node, const QuadrantGrid& grid, const Vector3& point,
                     int level, std::int16_t stamp, Answer& answer) {
    const float x0 = grid.originX + 16.0f * float(node->mCorners[0][0]);
    const float y0 = grid.originY + 16.0f * float(node->mCorners[0][1]);
    const float side = 16.0f * float(node->Side());
    const float dx = point.x - x0, dy = point.y - y0;
    if (!(dx >= 0.0f && dy >= 0.0f && dx <= side && dy <= side))
        return false;
    const bool lowY = dy <= dx;
    if ((stamp == 0 || node->mStamp != stamp || node->mDrawLevel > level) && node->mChildren) {
        for (int k : lowY ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 2, 3})
            if (SearchDrawnNode(&node->mChildren[k], grid, point, level + 1, stamp, answer))
                return true;
        return false;
    }
    answer = {node, x0, y0, side, lowY};
    return true;
}

void ForEachNode(TerrainNode* node, const auto& visit) {
    visit(*node);
    if (node->mChildren)
        for (int k = 0; k < 4; ++k)
            ForEachNode(&node->mChildren[k], visit);
}

} // namespace

// Nodes drawn whole at random levels, and points on and between node edges, corners and
// diagonals: every height and normal is, to the bit, the one of the node the plain search finds.
TEST(TerrainMeshHeights, HeightsAndNormalsComeFromTheNodeThePlainSearchFinds) {
    auto engine = LoadEngine(GeneratedMap("demo.ter"));
    ASSERT_TRUE(engine);
    engine->SetViewpoint(Vector3(2500, 2500, 300), Quat());
    constexpr std::int16_t kStamp = 9;
    std::mt19937 random(11);
    for (int slot = 0; slot < Atlas::kSlots; ++slot)
        if (engine->GetMesh(slot).IsBuilt())
            ForEachNode(engine->GetMesh(slot).GetRoot(), [&](TerrainNode& node) {
                node.mStamp = random() % 3 == 0 ? 0 : kStamp;
                node.mDrawLevel = std::uint8_t(random() % 8);
            });
    std::uniform_real_distribution<float> spread(1024.0f, 4096.0f);
    std::uniform_int_distribution<int> gridPoint(64, 256);
    for (const std::int16_t stamp : {kStamp, std::int16_t(0)}) {
        engine->SetFrameStamp(stamp);
        int checked = 0;
        for (int i = 0; i < 20000; ++i) {
            // Free points, grid points, edges and diagonals of cells of every size.
            const float gx = 16.0f * float(gridPoint(random)),
                        gy = 16.0f * float(gridPoint(random));
            const float along = spread(random) - 1024.0f;
            const float fraction = along / 3072.0f * 64.0f;
            const Vector3 points[] = {{spread(random), spread(random), 0.0f},
                                      {gx, gy, 0.0f},
                                      {gx + fraction, gy, 0.0f},
                                      {gx, gy + fraction, 0.0f},
                                      {gx + fraction, gy + fraction, 0.0f}};
            const Vector3& p = points[i % 5];
            Answer answer;
            int slot = 0;
            for (; slot < Atlas::kSlots; ++slot) {
                const TerrainMesh& mesh = engine->GetMesh(slot);
                if (mesh.IsBuilt() &&
                    SearchDrawnNode(mesh.GetRoot(), mesh.GetGrid(), p, 0, stamp, answer))
                    break;
            }
            if (slot == Atlas::kSlots)
                continue;
            ++checked;
            const QuadrantGrid& grid = engine->GetMesh(slot).GetGrid();
            const TerrainNode& n = *answer.node;
            const auto h = [&](int k) { return grid.Height(n.mCorners[k][0], n.mCorners[k][1]); };
            const float u = (p.x - answer.x0) / answer.side, v = (p.y - answer.y0) / answer.side;
            const float expected = answer.lowY ? h(0) + (h(1) - h(0)) * u + (h(2) - h(1)) * v
                                               : h(0) + (h(3) - h(0)) * v + (h(2) - h(3)) * u;
            const float height = engine->GetHeight(p.x, p.y);
            ASSERT_EQ(std::memcmp(&height, &expected, sizeof height), 0)
                << p.x << "," << p.y << " stamp " << stamp;
            Vector3 normal;
            engine->GetNormal(p.x, p.y, normal);
            const Vector3 expectedNormal = NormalTable(answer.lowY ? n.mNormalB : n.mNormalA);
            ASSERT_EQ(normal, expectedNormal) << p.x << "," << p.y;
        }
        EXPECT_GT(checked, 15000);
    }
}
