/*
 * Drives terrain engines through loading, updating, moving the viewpoint and saving, and checks
 * what each step leaves in the engine, its atlas and its day and night cycle. The fixture writes a
 * small flat map to disk before each test, and the expected sizes, heights and quadrant numbers
 * follow from that map. Log texts are compared literally, so rewording a message breaks a test.
 * The detail values are global, and the test that changes them puts them back.
 */
#include "foundation/SaveGameFile.h"
#include "terrain/TerrainEngine.h"
#include "terrain/TerrainSettings.h"
#include "tests/foundation/ContainerTestLog.h"
#include "tests/platform/TempDirectory.h"
#include "tests/terrain/TerrainTestMaps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

class TerrainEngineTest : public testing::Test {
protected:
    TerrainEngineTest() : mDirectory(true) {
        std::filesystem::create_directories("Terrain");
        // Four by four quadrants of 1024 units with height byte 12, which reads back as 24 because
        // one byte step is two units.
        TerrainFileBuilder map = MakeFlatMap(4, 4, 12);
        map.waterLevel = 7.0f;
        map.WriteTo("Terrain/demo.ter");
    }

    TempDirectory mDirectory;
};

} // namespace

TEST_F(TerrainEngineTest, LoadLogsItsStepsAndMakesTheAtlasAndTheDayNightCycle) {
    TerrainEngine engine;
    ContainerTestLog log;
    ASSERT_EQ(engine.Load(".\\Terrain\\demo.ter", {}, 0, {}), 0);
    const std::vector<std::string> expected = {
        "reading terrain from .\\Terrain\\demo.ter\n",
        "creating materials\n",
        "terrain textures from kav file\n",
        "creating culling images\n",
        "initializing map\n",
        "opening memory mapped file: .\\Terrain\\demo.ter\n"};
    ASSERT_GE(log.GetRecords().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(log.GetRecords()[i], expected[i]);
    EXPECT_EQ(log.GetRecords().back(), "atlas is initialized\n");
    ASSERT_NE(engine.GetDayNight(), nullptr);
    // 9 << (2 * k) makes 9 entries for k = 0, 36 for k = 1 and four times as many at each further
    // step.
    for (int k = 0; k < TerrainEngine::kCullingImages; ++k)
        EXPECT_EQ(engine.GetCullingImage(k).size(), size_t(9) << (2 * k));
    float x = 0.0f, y = 0.0f;
    ASSERT_TRUE(engine.GetWorldSize(x, y));
    EXPECT_EQ(x, 4096.0f);
    // y = 9000 lies beyond the 4096-unit map, yet the query still answers with the flat height.
    EXPECT_EQ(engine.GetFileHeight(500.0f, 9000.0f), 24.0f);
    EXPECT_EQ(engine.GetWaterLevel(), 7.0f);
    Vector3 normal;
    engine.GetFileNormal(100.0f, 100.0f, normal);
    EXPECT_EQ(normal.z, 1.0f);
}

TEST_F(TerrainEngineTest, AFailedLoadMakesNoDayNightCycle) {
    std::vector<std::uint8_t> bytes = MakeFlatMap().Build();
    bytes.resize(bytes.size() - 1);
    std::ofstream("Terrain/short.ter", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    for (const char* name : {".\\Terrain\\none.ter", ".\\Terrain\\short.ter"}) {
        TerrainEngine engine;
        EXPECT_NE(engine.Load(name, {}, 0, {}), 0) << name;
        EXPECT_EQ(engine.GetDayNight(), nullptr);
        float x = 0.0f, y = 0.0f;
        EXPECT_TRUE(engine.GetWorldSize(x, y)); // the atlas exists, empty
        EXPECT_EQ(engine.GetFileHeight(10.0f, 10.0f), 0.0f);
    }
    // An engine that was never loaded has no atlas, so the size query returns false and leaves its
    // outputs as they were.
    TerrainEngine fresh;
    float x = 1.0f, y = 1.0f;
    EXPECT_FALSE(fresh.GetWorldSize(x, y));
    EXPECT_EQ(x, 1.0f);
}

TEST_F(TerrainEngineTest, TextureRecordsBringTheTextureMapAndTheirMaterials) {
    TerrainTextureRecord record;
    for (int i = 0; i < 12; ++i)
        std::snprintf(record.names[i], sizeof record.names[i], "Color_%d_0_0", i * 10);
    // One byte per texel and 32 texels to a quadrant side, so four quadrants need 128. A byte
    // holds the set index plus one: 2 is read back as index 1.
    std::vector<std::uint8_t> textures(128 * 128, 2);
    {
        TerrainEngine engine;
        ASSERT_EQ(engine.Load(".\\Terrain\\demo.ter", textures, 128, {record}), 0);
        ASSERT_EQ(engine.GetTextureSetCount(), 1);
        EXPECT_NE(engine.GetTextureSet(0)[11], nullptr);
        EXPECT_EQ(engine.GetAtlas()->GetTextureIndex(Vector3(50.0f, 50.0f, 0.0f)), 1);
    }
    TerrainEngine engine; // no records: the map is not used
    ASSERT_EQ(engine.Load(".\\Terrain\\demo.ter", textures, 128, {}), 0);
    EXPECT_EQ(engine.GetAtlas()->GetTextureIndex(Vector3(50.0f, 50.0f, 0.0f)), 0);
}

TEST_F(TerrainEngineTest, CloudOffsetsWrapAndTheViewpointMovesTheCache) {
    TerrainEngine engine;
    ASSERT_EQ(engine.Load(".\\Terrain\\demo.ter", {}, 0, {}), 0);
    engine.mCloudSpeed[0] = 1.0f;
    // 4.9 + 1.0 * 0.2 = 5.1, which wraps at 5 to 0.1; the 60 below is twelve whole periods and
    // wraps to 0.
    engine.mCloudOffset[0] = 4.9f;
    engine.mCloudOffset[1] = 60.0f;
    engine.Update(0.2f);
    EXPECT_NEAR(engine.mCloudOffset[0], 0.1f, 1e-5f);
    EXPECT_EQ(engine.mCloudOffset[1], 0.0f);
    engine.mCloudOffset[1] = 17.0f;
    // Wrapping does not depend on elapsed time: 17 loses three periods of 5 and becomes 2.
    engine.Update(0.0f);
    EXPECT_EQ(engine.mCloudOffset[1], 2.0f);

    EXPECT_EQ(engine.GetSlotRecord(8), nullptr);
    // 1500 / 1024 falls in column and row 1, and that quadrant's record lands in slot 8, which was
    // empty until a viewpoint was set.
    engine.SetViewpoint(Vector3(1500.0f, 1500.0f, 0.0f), Quat());
    EXPECT_EQ(engine.GetSlotRecord(8), engine.GetAtlas()->GetFile()->GetRecord(1, 1));
    EXPECT_EQ(engine.mEye.x, 1500.0f);
    EXPECT_TRUE(engine.GetAtlas()->IsCached(2, 2));
    // A viewpoint off the map still caches the nearest corner quadrant, (3, 3), while (0, 0) is
    // dropped.
    engine.SetViewpoint(Vector3(9000.0f, 9000.0f, 0.0f), Quat());
    EXPECT_TRUE(engine.GetAtlas()->IsCached(3, 3));
    EXPECT_FALSE(engine.GetAtlas()->IsCached(0, 0));
}

TEST_F(TerrainEngineTest, SavesAndRestoresItsThreeValues) {
    const std::string path = "terrain.sav";
    {
        TerrainEngine engine;
        ASSERT_EQ(engine.Load(".\\Terrain\\demo.ter", {}, 0, {}), 0);
        engine.GetDayNight()->SetTime(0.25f);
        engine.mCloudOffset[0] = 1.5f;
        engine.mCloudOffset[1] = 2.0f;
        SaveGameFile save;
        ASSERT_TRUE(save.Create(path));
        ASSERT_TRUE(engine.SaveState(save));
        ASSERT_TRUE(save.Commit());
    }
    std::ifstream stream(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(stream),
                            std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), 12u);
    float first = 0.0f;
    std::memcpy(&first, bytes.data(), 4);
    EXPECT_EQ(first, 0.25f);

    TerrainEngine engine;
    ASSERT_EQ(engine.Load(".\\Terrain\\demo.ter", {}, 0, {}), 0);
    {
        SaveGameFile load;
        ASSERT_TRUE(load.OpenForReading(path));
        ASSERT_TRUE(engine.LoadState(load));
    }
    EXPECT_EQ(engine.GetDayNight()->GetTime(), 0.25f);
    EXPECT_EQ(engine.mCloudOffset[0], 1.5f);
    EXPECT_EQ(engine.mCloudOffset[1], 2.0f);

    // A section cut short changes nothing.
    std::filesystem::resize_file(path, 8);
    // The eight bytes left still hold two complete values. 3.0 differs from the saved 1.5, so an
    // offset applied before the missing third value is noticed would show.
    engine.mCloudOffset[0] = 3.0f;
    SaveGameFile cut;
    ASSERT_TRUE(cut.OpenForReading(path));
    EXPECT_FALSE(engine.LoadState(cut));
    EXPECT_EQ(engine.mCloudOffset[0], 3.0f);
    EXPECT_EQ(engine.GetDayNight()->GetTime(), 0.25f);
}

TEST_F(TerrainEngineTest, DetailValuesAndToggles) {
    // The settings outlive this test, so the old level is restored below; EXPECT failures do not
    // return early and skip that.
    const int previousLod = gTerrainSettings.terrainLod;
    gTerrainSettings.terrainLod = 3;
    TerrainEngine engine;
    EXPECT_EQ(engine.mDetailValue, 8.0f);
    // Only the shared entry for level 3 changes here; the engine takes the value over at its next
    // Update.
    SetTerrainDetailValue(3, 10.0f);
    EXPECT_EQ(engine.mDetailValue, 8.0f);
    engine.Update(0.0f);
    EXPECT_EQ(engine.mDetailValue, 10.0f);
    SetTerrainDetailValue(3, 8.0f);
    {
        ContainerTestLog log;
        SetTerrainDetailValue(10, 1.0f);
        SetTerrainDetailValue(-1, 1.0f);
        EXPECT_EQ(log.GetRecords(), std::vector<std::string>(2, "*** Bad detail value.\n"));
    }
    gTerrainSettings.terrainLod = previousLod;

    // Each toggle returns the new state, so transitions start on and normals start off.
    EXPECT_FALSE(engine.ToggleTransitions());
    EXPECT_TRUE(engine.ToggleNormals());
    ContainerTestLog log;
    EXPECT_FALSE(engine.ToggleBackfaceCulling());
    EXPECT_TRUE(engine.ToggleBackfaceCulling());
    EXPECT_EQ(log.GetRecords(),
              (std::vector<std::string>{"backface culling is off\n", "backface culling is on\n"}));
    // Without a file this returns false and flips nothing; after the load, false means the first
    // real toggle switched obstacles off.
    EXPECT_FALSE(engine.ToggleObstacles()); // no file yet
    ASSERT_EQ(engine.Load(".\\Terrain\\demo.ter", {}, 0, {}), 0);
    EXPECT_FALSE(engine.ToggleObstacles());
    EXPECT_FALSE(engine.GetAtlas()->GetFile()->mUseObstacles);
    EXPECT_TRUE(engine.ToggleObstacles());
}
