/*
 * Checks the atlas, which reads a terrain map and keeps a block of 3 x 3 quadrants cached round
 * the viewpoint. A test writes a small map to a temporary folder, calls Init and then moves the
 * viewpoint through Update, which reports the slots it loaded. The block is held to the map's
 * edges, the slots to a fixed order and the reloads to the quadrants that are new. Other tests
 * cover texture and height lookup, refused maps and the expansion of a coded file.
 */
#include "foundation/HuffmanEncoder.h"
#include "terrain/Atlas.h"
#include "terrain/TerrainSettings.h"
#include "tests/foundation/ContainerTestLog.h"
#include "tests/platform/TempDirectory.h"
#include "tests/terrain/TerrainTestMaps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class AtlasTest : public testing::Test {
protected:
    std::string Write(const TerrainFileBuilder& map, const std::string& name = "map.ter") {
        const std::string path = mDirectory.Path() + "/" + name;
        EXPECT_TRUE(map.WriteTo(path));
        return path;
    }
    int InitWith(const TerrainFileBuilder& map) { return mAtlas.Init(Write(map).c_str(), {}, 0); }
    // Moves the block and returns the slots that were (re)loaded.
    std::vector<int> MoveTo(float x, float y) {
        const std::uint8_t* records[Atlas::kSlots] = {};
        std::uint8_t changed[Atlas::kSlots] = {};
        mAtlas.Update(Vector3(x, y, 0.0f), records, changed);
        std::vector<int> loaded;
        for (int slot = 0; slot < Atlas::kSlots; ++slot) {
            if (changed[slot]) {
                loaded.push_back(slot);
                int column = 0, row = 0;
                mAtlas.GetSlotQuadrant(slot, column, row);
                // The addresses are compared: the atlas must hand out the file's own record, not a
                // copy.
                EXPECT_EQ(records[slot], mAtlas.GetFile()->GetRecord(column, row));
            }
        }
        return loaded;
    }
    // Every cached quadrant lies on the map, and exactly the 3 x 3 block round (c, r) is cached.
    void ExpectBlock(int c, int r) {
        // The centre must lie at least one quadrant inside the map, or fewer than nine quadrants
        // fall in the block and the count fails.
        const int side = mAtlas.GetQuadrantsPerSide();
        int cached = 0;
        for (int column = 0; column < side; ++column) {
            for (int row = 0; row < side; ++row) {
                const bool inBlock = std::abs(column - c) <= 1 && std::abs(row - r) <= 1;
                EXPECT_EQ(mAtlas.IsCached(column, row), inBlock) << column << ", " << row;
                cached += mAtlas.IsCached(column, row) ? 1 : 0;
            }
        }
        EXPECT_EQ(cached, 9);
        for (int slot = 0; slot < Atlas::kSlots; ++slot) {
            int column = 0, row = 0;
            mAtlas.GetSlotQuadrant(slot, column, row);
            EXPECT_EQ(mAtlas.GetQuadrantSlot(column, row), slot);
        }
    }

    TempDirectory mDirectory;
    Atlas mAtlas;
};

} // namespace

TEST_F(AtlasTest, TheBlockStartsAtTheLowCornerInTheFixedSlotOrder) {
    ASSERT_EQ(InitWith(MakeFlatMap(6, 6)), 0);
    // Six quadrants of 1024 units make 6144. The viewpoint limits lie one quadrant in from the
    // edges, at 1024 and 5120, so that the block round it fits on the map.
    EXPECT_EQ(mAtlas.GetWorldSize(), 6144);
    EXPECT_EQ(mAtlas.GetViewpointMinX(), 1024.0f);
    EXPECT_EQ(mAtlas.GetViewpointMaxY(), 5120.0f);
    EXPECT_EQ(MoveTo(0.0f, 0.0f).size(), 9u);
    ExpectBlock(1, 1);
    // Slots come off the free stack from the top, in the visiting order.
    const int expected[9][2] = {{2, 0}, {2, 1}, {2, 2}, {1, 0}, {1, 2},
                                {0, 0}, {0, 1}, {0, 2}, {1, 1}};
    // The table holds column and row by slot: the centre (1, 1) comes last, in slot 8, and column
    // 0 takes slots 5 to 7.
    for (int slot = 0; slot < Atlas::kSlots; ++slot) {
        int column = 0, row = 0;
        mAtlas.GetSlotQuadrant(slot, column, row);
        EXPECT_EQ(column, expected[slot][0]) << slot;
        EXPECT_EQ(row, expected[slot][1]) << slot;
    }
    EXPECT_EQ(mAtlas.GetQuadrantSlot(-1, 0), -1);
    EXPECT_EQ(mAtlas.GetQuadrantSlot(6, 0), -1);
}

TEST_F(AtlasTest, OneQuadrantEastReloadsOnlyTheNewColumn) {
    ASSERT_EQ(InitWith(MakeFlatMap(6, 6)), 0);
    MoveTo(1500.0f, 1500.0f);
    EXPECT_TRUE(MoveTo(1500.0f, 1500.0f).empty());
    // 2100 / 1024 moves the centre from column 1 to 2. Column 0 drops out and frees slots 5, 6 and
    // 7, which take column 3.
    EXPECT_EQ(MoveTo(2100.0f, 1500.0f), (std::vector<int>{5, 6, 7}));
    ExpectBlock(2, 1);
}

TEST_F(AtlasTest, TheBlockStaysInsideTheMapAtBothEdges) {
    ASSERT_EQ(InitWith(MakeFlatMap(6, 6)), 0);
    MoveTo(1e9f, 1e9f);
    ExpectBlock(4, 4);
    // Exactly on the upper limit, 5120 / 1024 gives quadrant 5, but the centre must stay at 4.
    MoveTo(5120.0f, 1024.0f);
    ExpectBlock(4, 1);
    MoveTo(-1e9f, 6000.0f);
    ExpectBlock(1, 4);
    for (float x = -500.0f; x < 6700.0f; x += 256.0f) {
        MoveTo(x, 6144.0f - x);
        int c = 0, r = 0;
        mAtlas.GetViewQuadrant(c, r);
        ExpectBlock(std::clamp(c, 1, 4), std::clamp(r, 1, 4));
    }
}

TEST_F(AtlasTest, QuadrantsTexturesAndHeightsClampOrWrapAsDocumented) {
    TerrainFileBuilder map = MakeFlatMap(3, 3);
    map.records[0].SetHeightByte(0, 0, 40);
    const int side = 96; // cells per side / 2
    // A stored byte is the set number plus one, and the rows run from high y to low, so tile (0,
    // 0) is in the last row.
    std::vector<std::uint8_t> textures(side * side, 1);
    textures[size_t((side - 1) * side)] = 0; // tile (0, 0): no set
    textures[size_t(side - 1)] = 3;          // tile (95, 95): set 2
    ASSERT_EQ(mAtlas.Init(Write(map).c_str(), textures, side), 0);
    EXPECT_EQ(mAtlas.WorldToQuadrant(3072.0f + 100.0f), 0);
    EXPECT_EQ(mAtlas.WorldToQuadrant(-7.0f), 0);
    // 3072 units over 96 tiles make 32 a tile, and points go to the nearest one: 15 / 32 stays on
    // tile 0, 17 / 32 rounds up to 1.
    EXPECT_EQ(mAtlas.GetTextureIndex(Vector3(10.0f, 15.0f, 0.0f)), -1);
    EXPECT_EQ(mAtlas.GetTextureIndex(Vector3(17.0f, 0.0f, 0.0f)), 0);
    EXPECT_EQ(mAtlas.GetTextureIndex(Vector3(9000.0f, 9000.0f, 0.0f)), 2);
    EXPECT_EQ(mAtlas.GetHeight(Vector3(-50.0f, -50.0f, 0.0f)), 80.0f);
    Atlas plain;
    EXPECT_EQ(plain.GetTextureIndex(Vector3(0.0f, 0.0f, 0.0f)), 0);
}

TEST_F(AtlasTest, BadMapsAndMismatchedTextureMapsAreRefused) {
    {
        ContainerTestLog log;
        EXPECT_EQ(InitWith(MakeFlatMap(3, 4)), 1);
        EXPECT_NE(log.GetText().find("ERROR: map is not square."), std::string::npos);
    }
    {
        ContainerTestLog log;
        std::vector<std::uint8_t> textures(95 * 95, 1);
        EXPECT_EQ(mAtlas.Init(Write(MakeFlatMap()).c_str(), textures, 95), 1);
        EXPECT_NE(log.GetText().find("ERROR: texture map is 95 wide, the map needs 96"),
                  std::string::npos);
        EXPECT_FALSE(mAtlas.IsInitialised());
    }
    ContainerTestLog log;
    EXPECT_EQ(mAtlas.Init((mDirectory.Path() + "/missing.ter").c_str(), {}, 0), 1);
    EXPECT_TRUE(log.GetRecords().empty());
}

TEST_F(AtlasTest, ACodedCopyExpandsIntoTheTemporaryFolderAndIsRemovedAfterwards) {
    const std::vector<std::uint8_t> bytes = MakeFlatMap().Build();
    const std::vector<std::uint8_t> coded = HuffmanEncode(bytes);
    std::ofstream(mDirectory.Path() + "/coded.tgz", std::ios::binary)
        .write(reinterpret_cast<const char*>(coded.data()), std::streamsize(coded.size()));
    std::filesystem::create_directories(mDirectory.Path() + "/temp");
    // This setting is global; it is put back at the end so that later tests do not inherit this
    // folder.
    const std::string previous = gTerrainSettings.tempPath;
    gTerrainSettings.tempPath = mDirectory.Path() + "/temp/";
    const std::string expanded = mDirectory.Path() + "/temp/coded.tgf";
    {
        // Init is given a .ter name that does not exist and falls back to the .tgz beside it. The
        // block ends the atlas's life, and with it the expanded file, before the check below.
        Atlas atlas;
        ASSERT_EQ(atlas.Init((mDirectory.Path() + "/coded.ter").c_str(), {}, 0), 0);
        EXPECT_EQ(std::string(atlas.GetExpandedFile().GetText()), expanded);
        EXPECT_EQ(std::filesystem::file_size(expanded), bytes.size());
        EXPECT_EQ(atlas.GetQuadrantsPerSide(), 3);
    }
    EXPECT_FALSE(std::filesystem::exists(expanded));

    // Half the coded bytes cannot be expanded in full; Init must fail and leave no output behind,
    // even while the atlas is still alive.
    std::vector<std::uint8_t> spoilt(coded.begin(), coded.begin() + long(coded.size() / 2));
    std::ofstream(mDirectory.Path() + "/half.tgz", std::ios::binary)
        .write(reinterpret_cast<const char*>(spoilt.data()), std::streamsize(spoilt.size()));
    Atlas atlas;
    EXPECT_EQ(atlas.Init((mDirectory.Path() + "/half.ter").c_str(), {}, 0), 1);
    EXPECT_FALSE(std::filesystem::exists(mDirectory.Path() + "/temp/half.tgf"));
    gTerrainSettings.tempPath = previous;
}

TEST_F(AtlasTest, ASecondFileStartsWithAnEmptyCache) {
    ASSERT_EQ(InitWith(MakeFlatMap(6, 6)), 0);
    MoveTo(1500.0f, 1500.0f);
    ASSERT_EQ(mAtlas.Init(Write(MakeFlatMap(4, 4), "second.ter").c_str(), {}, 0), 0);
    // The viewpoint is the same for both maps, so nothing would be loaded below if the old cache
    // were still in use.
    EXPECT_FALSE(mAtlas.IsCached(1, 1));
    EXPECT_EQ(MoveTo(1500.0f, 1500.0f).size(), 9u); // every record comes from the new file
    ExpectBlock(1, 1);
}
