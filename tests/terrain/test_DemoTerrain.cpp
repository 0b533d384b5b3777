// The generated demo terrain in the game folder must pass the game's own reader and keep the
// promises the path search and the water rely on.

#include "terrain/Atlas.h"
#include "terrain/NormalTable.h"
#include "terrain/QuadrantFile.h"
#include "terrain/TerrainSettings.h"
#include "tests/platform/TempDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace terrain_format;

namespace {

// Relative to the working directory, like the other game paths in these tests, so all of them need
// to start where the game folder is visible.
const char* const kDemo = "game/Terrain/demo.ter";

// Stream iterators copy each byte unchanged, whitespace included. A file that can't be opened
// gives an empty vector and no error, so callers check the size before trusting the contents.
std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class DemoTerrain : public testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so no test reads records from a
    // file that did not open.
    void SetUp() override { ASSERT_TRUE(mFile.Open(kDemo)) << "run from the build folder"; }
    QuadrantFile mFile;
};

// Points must match exactly, with no tolerance. The counts are fatal checks because the loops
// index both sets by a's counts. A fatal failure leaves only this helper, and the calling test
// carries on. Of the graphs only the node counts are compared, not the links.
void ExpectSameSets(const ObstacleSet& a, const ObstacleSet& b) {
    ASSERT_EQ(a.GetPolygonCount(), b.GetPolygonCount());
    ASSERT_EQ(a.GetRootCount(), b.GetRootCount());
    for (int i = 0; i < a.GetPolygonCount(); ++i) {
        ASSERT_EQ(a.GetPolygon(i).GetPointCount(), b.GetPolygon(i).GetPointCount());
        for (int p = 0; p < a.GetPolygon(i).GetPointCount(); ++p) {
            EXPECT_EQ(a.GetPolygon(i).GetPoint(p).x, b.GetPolygon(i).GetPoint(p).x);
            EXPECT_EQ(a.GetPolygon(i).GetPoint(p).y, b.GetPolygon(i).GetPoint(p).y);
        }
        EXPECT_EQ(a.GetPolygon(i).GetGraphNodeCount(), b.GetPolygon(i).GetGraphNodeCount());
    }
}

} // namespace

TEST_F(DemoTerrain, IsASixBySixMapWithWaterAndEightLightDirections) {
    EXPECT_EQ(mFile.GetColumns(), 6);
    EXPECT_EQ(mFile.GetRows(), 6);
    EXPECT_GT(mFile.GetWaterLevel(), 0.0f);
    EXPECT_EQ(mFile.GetReservedValue(), 0.0f);
    for (int k = 0; k < 8; ++k) {
        const Vector3 d = mFile.GetLightDirection(k);
        EXPECT_NEAR(d.Length(), 1.0f, 1e-5f);
        EXPECT_GT(d.z, 0.0f);
    }
    // Base z is 0 everywhere and the origins follow the quadrant numbers.
    for (int q = 0; q < 36; ++q) {
        // Quadrants are numbered row by row: q = 13 is column 1, row 2, so its origin must be
        // (1024, 2048, 0). Those multiples are exact in a float, hence the plain equality.
        const std::uint8_t* record = mFile.GetRecord(q % 6, q / 6);
        float origin[3];
        // Copied out because the record is raw bytes, which need not be aligned for a float.
        std::memcpy(origin, record, sizeof origin);
        EXPECT_EQ(origin[0], float(q % 6) * 1024.0f);
        EXPECT_EQ(origin[1], float(q / 6) * 1024.0f);
        EXPECT_EQ(origin[2], 0.0f);
    }
}

TEST_F(DemoTerrain, HasALakeBelowTheWaterAndASteepPlateauLitFromEveryDirection) {
    const float water = mFile.GetWaterLevel();
    EXPECT_LT(mFile.GetHeight(3400.0f, 2500.0f), water);
    EXPECT_GT(mFile.GetHeight(2300.0f, 3900.0f), 200.0f);
    EXPECT_EQ(mFile.GetLightMask(Vector3(2300.0f, 3900.0f, 0.0f)), 0xFF);
    // The plateau's cliff drops over 100 units within 90.
    EXPECT_GT(mFile.GetHeight(2300.0f + 340.0f, 3900.0f) -
                  mFile.GetHeight(2300.0f + 430.0f, 3900.0f),
              100.0f);
    // Somewhere at the foot of the plateau the cliff shades the ground from some direction.
    int shaded = 0;
    // Walks a ring of 126 points about 23 units apart, 30 units beyond the place where the cliff's
    // drop was measured. A point counts once if at least one of its eight mask bits is clear.
    for (float angle = 0.0f; angle < 6.28f; angle += 0.05f) {
        const float x = 2300.0f + 460.0f * std::cos(angle), y = 3900.0f + 460.0f * std::sin(angle);
        shaded += mFile.GetLightMask(x, y) != 0xFF ? 1 : 0;
    }
    EXPECT_GT(shaded, 0);
}

TEST_F(DemoTerrain, NormalsAndNodesAreQuantisedIntoTheTable) {
    // Steps of 7 visit 0, 7, 14, 21, 28 and 35, the quadrants on the map's diagonal: a sample that
    // touches each row and column once.
    for (int q = 0; q < 36; q += 7) {
        const std::uint8_t* record = mFile.GetRecord(q % 6, q / 6);
        for (int v = 0; v < kVertexCount; v += 13) {
            std::uint16_t index;
            std::memcpy(&index, record + kNormals + 2 * v, 2);
            EXPECT_LT(index, kNormalTableSize);
        }
        // A node takes 8 bytes: two 16-bit normal indices, then a float error at offset 4. Node 5
        // thus starts at kNodes + 40 and its error at kNodes + 44.
        for (int node = 0; node < kNodeCount; node += 5) {
            std::uint16_t normals[2];
            float error;
            std::memcpy(normals, record + kNodes + 8 * node, 4);
            std::memcpy(&error, record + kNodes + 8 * node + 4, 4);
            EXPECT_LT(normals[0], kNormalTableSize);
            EXPECT_LT(normals[1], kNormalTableSize);
            EXPECT_GE(error, 0.0f);
            // The comparison yields a bool, which reaches true only when the error is below the
            // bound, so infinity and NaN fail.
            EXPECT_GE(error < 1e9f, true);
        }
    }
}

TEST_F(DemoTerrain, ObstacleSetsAreEqualWithHolesInsideTheRegionAndALinkedGraph) {
    // The checks below read set A alone; this comparison carries its points and counts over to set
    // B.
    ExpectSameSets(mFile.mObstacleSetA, mFile.mObstacleSetB);
    const ObstacleSet& set = mFile.mObstacleSetA;
    ASSERT_EQ(set.GetRootCount(), 1);
    const Polyline2& region = set.GetPolygon(set.GetRoot(0));
    EXPECT_TRUE(region.mRegion);
    // The region keeps one quadrant's width from both x sides of the 6144-unit map: 1024 to 5120.
    EXPECT_GE(region.mMinX, 1024.0f);
    EXPECT_LE(region.mMaxX, 6144.0f - 1024.0f);
    ASSERT_GE(region.GetChildCount(), 2);
    for (int c = 0; c < region.GetChildCount(); ++c) {
        const Polyline2& hole = set.GetPolygon(region.GetChild(c));
        EXPECT_FALSE(hole.mRegion);
        for (int p = 0; p < hole.GetPointCount(); ++p)
            EXPECT_TRUE(region.Contains(hole.GetPoint(p)));
    }
    ASSERT_GE(region.GetGraphNodeCount(), 3);
    for (int n = 0; n < region.GetGraphNodeCount(); ++n) {
        const VisibilityGraphNode& node = region.GetGraphNode(n);
        EXPECT_GE(node.GetLinkCount(), 1) << n;
        // Find gives -1 for a missing entry, so each graph node must sit on a direct child of the
        // region.
        EXPECT_NE(region.mChildren.Find(node.mPolygon), -1);
        const Polyline2& hole = set.GetPolygon(node.mPolygon);
        // The last point's index is refused: a hole of 5 points allows vertices 0 to 3.
        EXPECT_LT(node.mVertex, hole.GetPointCount() - 1);
        // The point 16 units off the corner must lie in the region and outside every hole, so an
        // offset that went into the node's own hole would fail too.
        const Vector2 offset = hole.OffsetVertex(node.mVertex, 16.0f);
        EXPECT_TRUE(region.Contains(offset));
        for (int c = 0; c < region.GetChildCount(); ++c)
            EXPECT_FALSE(set.GetPolygon(region.GetChild(c)).Contains(offset));
        // Costs are looked up by the target node, not by the link's position in the list.
        for (int l = 0; l < node.GetLinkCount(); ++l)
            EXPECT_GT(node.GetLinkCost(node.GetLinkTarget(l)), 0.0f);
    }
}

TEST_F(DemoTerrain, EveryWaterPatchCoversWaterInItsOwnQuadrant) {
    const float water = mFile.GetWaterLevel();
    // Patch side in cells, indexed by body: 128, 64 and 32 units at 16 units a cell. The fatal
    // check on body below guards this index.
    const int cells[3] = {8, 4, 2};
    int patches = 0;
    for (int q = 0; q < 36; ++q) {
        const DynamicArray<WaterPatch>& list = *mFile.GetWaterPatches(q);
        for (int i = 0; i < list.GetCount(); ++i) {
            const WaterPatch& patch = list.GetData()[i];
            ASSERT_LE(patch.body, 2);
            EXPECT_EQ(int(patch.x / 1024.0f), q % 6);
            EXPECT_EQ(int(patch.y / 1024.0f), q / 6);
            const float size = float(cells[patch.body]) * 16.0f;
            bool wet = false;
            // Both ends are included, so a 32-unit patch is sampled at 0, 16 and 32 each way, nine
            // points. One below the water level is enough.
            for (float y = 0.0f; y <= size; y += 16.0f)
                for (float x = 0.0f; x <= size; x += 16.0f)
                    wet = wet || mFile.GetHeight(patch.x + x, patch.y + y) < water;
            EXPECT_TRUE(wet) << patch.x << ", " << patch.y;
            ++patches;
        }
    }
    // Without this, empty patch lists would pass the loops unchecked.
    EXPECT_GT(patches, 10);
}

TEST(DemoTerrainFiles, TheCodedCopyExpandsToTheSameBytesAndTheTexturesAreThere) {
    const std::vector<std::uint8_t> demo = ReadAll(kDemo);
    // Two failed reads would compare equal as empty vectors, so the reference must hold bytes
    // first.
    ASSERT_FALSE(demo.empty());
    TempDirectory directory;
    std::filesystem::copy_file("game/Terrain/demo.tgz", directory.Path() + "/copy.tgz");
    const std::string previous = gTerrainSettings.tempPath;
    gTerrainSettings.tempPath = directory.Path() + "/";
    {
        // The block ends the atlas while the temporary directory still exists and before the
        // global path changes back.
        Atlas atlas;
        // Asks for copy.ter although only copy.tgz was put in the directory, so success depends on
        // expanding the coded copy.
        ASSERT_EQ(atlas.Init((directory.Path() + "/copy.ter").c_str(), {}, 0), 0);
        EXPECT_EQ(ReadAll(atlas.GetExpandedFile().GetText()), demo);
    }
    gTerrainSettings.tempPath = previous;

    const std::vector<std::uint8_t> textures = ReadAll("game/Terrain/demo.tmap");
    // Also catches a missing file, whose empty vector would pass the byte loop below.
    ASSERT_EQ(textures.size(), 192u * 192u);
    for (std::uint8_t byte : textures)
        ASSERT_TRUE(byte == 1 || byte == 2);
    std::ifstream list("game/bitmaps/terrain.cxp");
    const std::string text{std::istreambuf_iterator<char>(list), std::istreambuf_iterator<char>()};
    for (const char* name : {"tgrass0.bmp", "tgrass_t8.bmp", "trock3.bmp", "trock_t1.bmp"}) {
        // A plain substring search: the word and the name must be parted by exactly one space. An
        // unreadable list leaves the text empty and fails here.
        EXPECT_NE(text.find(std::string("material ") + name), std::string::npos);
        EXPECT_TRUE(std::filesystem::exists(std::string("game/bitmaps/") + name));
    }
    // Only the presence of these files is checked, not their contents.
    for (const char* name :
         {"game/bitmaps/clouds.bmp", "game/bitmaps/water.bmp", "game/bitmaps/water.cxp",
          "game/Scenarios/demo.bmp", "game/Terrain/fixture3.ter"})
        EXPECT_TRUE(std::filesystem::exists(name)) << name;
}
