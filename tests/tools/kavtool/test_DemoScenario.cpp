// The demo scenario as the build makes it ("game/Scenarios/Vorlanx.kav"), read by the game's
// scenario reader over mkdemo's terrain.

#include "terrain/TerrainEngine.h"
#include "tests/world/WorldTestSupport.h"
#include "world/KeyPoint.h"
#include "world/ObjectTypeBits.h"
#include "world/ScenarioFile.h"

#include <cmath>
#include <fstream>
#include <set>

namespace {

class DemoScenarioTest : public WorldFixture {
protected:
    DemoScenarioTest() {
        mContext.scenarioFolder = "game/Scenarios/";
        mContext.terrainFolder = "game/Terrain/";
    }

    int Read() {
        return ReadScenarioFile("Vorlanx.kav", &mObjects, mTerrain, &mScript, true, true, mContext);
    }

    std::vector<GameThing*> ObjectsWithBit(uint32_t bit) const {
        std::vector<GameThing*> found;
        for (GameThing* object : mObjects.GetAllObjects())
            if (object->ObjectTypeBits & bit)
                found.push_back(object);
        return found;
    }

    std::unique_ptr<TerrainEngine> mTerrain;
    std::unique_ptr<ScenarioScriptSection> mScript;
    ScenarioReadContext mContext;
    WorldLogCapture mLog;
};

} // namespace

TEST_F(DemoScenarioTest, ReadsWholeWithUniqueIdsFromOne) {
    ASSERT_EQ(Read(), 1) << mLog.GetText();
    EXPECT_FALSE(mLog.Contains("***"));
    EXPECT_TRUE(mLog.Contains("Reading KAV layers..."));
    EXPECT_EQ(mContext.mapImage, "Vorlanx.bmp");
    std::set<int32_t> ids;
    for (const GameThing* object : mObjects.GetAllObjects())
        ids.insert(object->s.mId);
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(*ids.begin(), 1);
    EXPECT_EQ(*ids.rbegin(), int32_t(ids.size())); // 1..n, none twice
    EXPECT_EQ(ids.size(), size_t(mObjects.GetAllObjects().GetCount()));
}

TEST_F(DemoScenarioTest, ArmyOneHasItsCameraAndViewAndFourArmiesHaveSpawnPoints) {
    ASSERT_EQ(Read(), 1) << mLog.GetText();
    const GameThing* spectre = mObjects.Find(1);
    ASSERT_NE(spectre, nullptr);
    EXPECT_STREQ(spectre->mName.GetText(), "Spectre");
    EXPECT_EQ(spectre->s.mPlayerId, 1);
    // World coordinates as the text gives them: the file's mirrored y is mirrored back.
    EXPECT_EQ(spectre->s.mPosition.x, 1450.0f);
    EXPECT_EQ(spectre->s.mPosition.y, 1350.0f);

    const auto observers = ObjectsWithBit(type_bits::kObserverPoint);
    ASSERT_EQ(observers.size(), 1u);
    EXPECT_EQ(observers[0]->s.mPlayerId, 1);
    EXPECT_GT(static_cast<ObserverPoint*>(observers[0])->mViewHeading, 0.0f);

    std::set<int32_t> players;
    for (const GameThing* spawn : ObjectsWithBit(type_bits::kSpawnPoint))
        players.insert(spawn->s.mPlayerId);
    EXPECT_EQ(players, (std::set<int32_t>{1, 2, 3, 4}));
}

TEST_F(DemoScenarioTest, MapPointsDoNotCollideAndKeyShapesLieOnTheMap) {
    ASSERT_EQ(Read(), 1) << mLog.GetText();
    float worldX = 0.0f, worldY = 0.0f;
    ASSERT_TRUE(mTerrain->GetWorldSize(worldX, worldY));
    const uint32_t points = type_bits::kObserverPoint | type_bits::kSpawnPoint |
                            type_bits::kKeyRect | type_bits::kKeyRadius | type_bits::kKeyPath;
    EXPECT_FALSE(ObjectsWithBit(points).empty());
    for (const GameThing* point : ObjectsWithBit(points))
        EXPECT_EQ(point->s.mCollisionType, 0) << point->mName.GetText();
    for (const GameThing* object : mObjects.GetAllObjects()) {
        EXPECT_GT(object->s.mPosition.x, 0.0f) << object->s.mId;
        EXPECT_LT(object->s.mPosition.x, worldX) << object->s.mId;
        EXPECT_GT(object->s.mPosition.y, 0.0f) << object->s.mId;
        EXPECT_LT(object->s.mPosition.y, worldY) << object->s.mId;
    }
    const auto rects = ObjectsWithBit(type_bits::kKeyRect);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(static_cast<KeyRect*>(rects[0])->mCornerY, 2950.0f);
}

TEST_F(DemoScenarioTest, EverythingStandsOnDryGentleGround) {
    ASSERT_EQ(Read(), 1) << mLog.GetText();
    const float water = mTerrain->GetWaterLevel();
    for (const GameThing* object : mObjects.GetAllObjects()) {
        const float x = object->s.mPosition.x, y = object->s.mPosition.y;
        EXPECT_GT(mTerrain->GetFileHeight(x, y), water + 10.0f) << object->mName.GetText();
        // No more than a unit of height for every unit across, 32 units round the spot.
        for (const auto& [dx, dy] : {std::pair{32.0f, 0.0f}, {0.0f, 32.0f}}) {
            const float rise =
                std::fabs(mTerrain->GetFileHeight(x + dx, y + dy) - mTerrain->GetFileHeight(x, y));
            EXPECT_LT(rise, 32.0f) << object->mName.GetText() << " " << object->s.mId;
        }
    }
}

TEST_F(DemoScenarioTest, EveryTemplateHasATextInTheStringTable) {
    ASSERT_EQ(Read(), 1) << mLog.GetText();
    std::ifstream table("game/QuorTel.0");
    ASSERT_TRUE(table);
    std::set<std::string> keys;
    for (std::string line; std::getline(table, line);)
        keys.insert(line.substr(0, line.find('\t')));
    for (int32_t i = 0; i < mObjects.GetTemplateCount(); ++i) {
        const char* name = mObjects.GetTemplateAt(i)->mName.GetText();
        EXPECT_TRUE(keys.count(name)) << name;
    }
}
