// The demo scenario as the build makes it ("game/Scenarios/Vorlanx.kav"), read by the game's
// scenario reader over mkdemo's terrain.

#include "ai/HumanAI.h"
#include "server/GameEnd.h"
#include "server/ScenarioScript.h"
#include "server/ServerScriptGame.h"
#include "terrain/TerrainEngine.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/tools/kavtool/GameWithoutModels.h"
#include "tests/tools/kavtool/ScriptHost.h"
#include "tests/world/WorldTestSupport.h"
#include "units/CreatureKinds.h"
#include "world/CollisionDetector.h"
#include "world/KeyPoint.h"
#include "world/ObjectFactory.h"
#include "world/ObjectTypeBits.h"
#include "world/Rune.h"
#include "world/ScenarioFile.h"
#include "world/WorldGame.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>

namespace {

class DemoScenarioTest : public WorldFixture {
protected:
    DemoScenarioTest() {
        mContext.scenarioFolder = "game/Scenarios/";
        mContext.terrainFolder = "game/Terrain/";
        ScenarioScript::InstallAsReader();
        SetWorldGame(&mGame);
    }
    ~DemoScenarioTest() override {
        SetWorldGame(nullptr);
        InstallScenarioScriptFactory(nullptr);
    }

    int Read(const char* name = "Vorlanx.kav") {
        return ReadScenarioFile(name, &mObjects, mTerrain, &mScript, true, true, mContext);
    }
    // Read with the creature classes, so that creatures are read as what they are.
    int ReadWithCreatures() {
        RegisterCreatureClasses();
        const int read = Read();
        for (const char* name : {"Creature", "Crawler", "Strider", "Floater"})
            SetClassMaker(name, nullptr);
        return read;
    }
    ScenarioScript& Script() { return dynamic_cast<ScenarioScript&>(*mScript); }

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
    GameWithoutModels mGame;
};

// The block of the humans, their shelter, army 1's mind lord and the rune families.
bool IsHumansBlock(int32_t id) {
    return id >= 230 && id <= 269;
}

} // namespace

// Ids come in blocks per kind of content, so they need not run 1..n; the set keeps each once.
TEST_F(DemoScenarioTest, ReadsWholeWithUniqueIdsFromOne) {
    ASSERT_EQ(Read(), 1) << mLog.GetText();
    EXPECT_FALSE(mLog.Contains("***")) << mLog.GetText();
    EXPECT_TRUE(mLog.Contains("Reading KAV layers..."));
    EXPECT_EQ(mContext.mapImage, "Vorlanx.bmp");
    std::set<int32_t> ids;
    for (const GameThing* object : mObjects.GetAllObjects())
        ids.insert(object->s.mId);
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(*ids.begin(), 1);
    // Each kind of content keeps its own block of ids, so the ids leave gaps; none is twice.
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

// The script's whole road on the demo's map: read with the scenario, bound to the hives, run by
// the host until its timer removes a hive, whose death rule ends the game.
TEST_F(DemoScenarioTest, TheTestScenariosEndTheGameThroughAHivesDeathRule) {
    struct Case {
        const char* scenario;
        int32_t screen;
        int32_t state;
    } cases[] = {{"ScriptWin.kav", game_end::kVictoryScreen, game_end::kWon},
                 {"ScriptLose.kav", game_end::kDefeatScreen, game_end::kLost}};
    for (const Case& c : cases) {
        ASSERT_EQ(Read(c.scenario), 1) << mLog.GetText();
        ScriptHost host(mObjects, Script());
        Script().Start();
        for (int frame = 0; frame < 60; ++frame) {
            Script().Process(0.1f);
            mObjects.Update(0.1f);
        }
        EXPECT_EQ(host.environment.mScreens, std::vector<int32_t>{c.screen}) << c.scenario;
        EXPECT_EQ(host.environment.mResultText,
                  c.state == game_end::kWon ? "<VictoryHiveDestroyed>" : "<DefeatHiveLost>")
            << c.scenario;
        EXPECT_EQ(host.server.GetGameState(), c.state) << c.scenario;
        EXPECT_FALSE(Script().IsEnabled());
        Script().Clear();
    }
}

TEST_F(DemoScenarioTest, TheDemoScriptSetsObjectivesAndSendsItsFirstWaveOnTime) {
    ASSERT_EQ(Read(), 1) << mLog.GetText();
    ScriptHost host(mObjects, Script());
    EXPECT_EQ(mObjects.Find(35)->GetTriggerId(6), 3); // army 1's hive: PlayerHive's death rule
    EXPECT_EQ(mObjects.Find(36)->GetTriggerId(6), 4);
    Script().Start();
    EXPECT_EQ(Script().GetTexts().size(), 4u);
    EXPECT_EQ(host.environment.mChat, (std::vector<std::string>{"<EconomyHint>", "<WaveWarning>"}));
    const int32_t before = mObjects.GetAllObjects().GetCount();
    for (int second = 0; second < 44; ++second)
        Script().Process(1.0f);
    EXPECT_EQ(mObjects.GetAllObjects().GetCount(), before);
    Script().Process(1.0f);
    EXPECT_EQ(mObjects.GetAllObjects().GetCount(), before + 2); // one at each gate
    ASSERT_GE(host.environment.mChat.size(), 2u);
    EXPECT_EQ(host.environment.mChat.end()[-2], "<WaveArrives>");
    EXPECT_EQ(host.environment.mChat.back(), "<EnemyHiveHint>");
    EXPECT_EQ(host.server.GetGameState(), game_end::kPlaying);
}

// Rocks, boulders and trees are cylinders the collision pass meets and placement keeps clear of.
TEST_F(DemoScenarioTest, RocksAndTreesStandInTheWayAsCylinders) {
    ASSERT_EQ(Read(), 1) << mLog.GetText();
    constexpr int32_t kCylinder = collision_bits::kCylinder | collision_bits::kCollidable;
    std::vector<GameThing*> obstacles;
    for (GameThing* object : ObjectsWithBit(type_bits::kScenery)) {
        const std::string name = object->mName.GetText();
        if (name != "Rock" && name != "Boulder" && name != "Tree")
            continue;
        EXPECT_EQ(object->s.mCollisionType, kCylinder) << name;
        EXPECT_GT(object->GetCenterHeight(), 0.0f) << name;
        obstacles.push_back(object);
    }
    ASSERT_GE(obstacles.size(), 3u);
    CollisionDetector& detector = mObjects.GetCollisionDetector();
    detector.Rebuild();
    for (GameThing* obstacle : obstacles) {
        const int32_t strip = CollisionDetector::StripOf(obstacle->mWorldCollisionCenter.y);
        const std::vector<GameThing*> filed = detector.GetStripObjects(strip);
        EXPECT_NE(std::find(filed.begin(), filed.end(), obstacle), filed.end());
        // Nothing of the fountain's size can be placed on it.
        EXPECT_FALSE(mObjects.CanPlaceTemplateAt(
            mObjects.FindTemplateIndex(String("GreenFountain")), obstacle->s.mPosition));
    }

    // A unit walking into the first rock hears of it, and so does the rock.
    GameThing* rock = obstacles.front();
    auto* unit = new ProbeThing;
    unit->s.mId = 9000;
    unit->s.mCollisionType = collision_bits::kSphere | collision_bits::kCollidable |
                             collision_bits::kActiveCollider | collision_bits::kYields;
    unit->s.mCollisionRadius = 10.0f;
    unit->s.mCollisionCenter = rock->s.mCollisionCenter;
    unit->SetPosition(rock->s.mPosition + Vector3(rock->GetCollisionRadius() + 5.0f, 0, 0));
    ASSERT_TRUE(mObjects.AddObject(unit));
    detector.Update();
    EXPECT_EQ(unit->CountOf(MsgCollision), 1);
    EXPECT_GT(unit->s.mPosition.x, rock->s.mPosition.x + rock->GetCollisionRadius() + 5.0f);
}

// The armies' creatures, read by their own classes: every template fights with both blows, sees,
// can be attacked, costs anima and takes time to make; army 1 has two engineers and four
// fighters, army 2 six fighters, and three creatures are wild.
TEST_F(DemoScenarioTest, TheArmiesCreaturesAreWholeAndWhereTheyBelong) {
    ASSERT_EQ(ReadWithCreatures(), 1) << mLog.GetText();
    for (int32_t i = 0; i < mObjects.GetTemplateCount(); ++i) {
        const auto* creature = dynamic_cast<const Creature*>(mObjects.GetTemplateAt(i));
        if (!creature)
            continue;
        const char* name = creature->mName.GetText();
        SCOPED_TRACE(name);
        for (int blow = 0; blow < 2; ++blow) {
            EXPECT_GT(creature->p.mMeleeMinDamage[blow], 0);
            EXPECT_GE(creature->p.mMeleeMaxDamage[blow], creature->p.mMeleeMinDamage[blow]);
            EXPECT_GT(creature->mAttackRate[blow], 0.0f);
            EXPECT_LT(creature->mAttackRate[blow], Creature::kDefaultAttackRate);
        }
        EXPECT_GT(creature->mSightRange, 0.0f);
        EXPECT_TRUE(creature->s.mbTargetable);
        EXPECT_NE(creature->vs.mKillClass, 0); // seen by others
        EXPECT_GT(creature->GetRequiredAnima(0), 0.0f);
        EXPECT_GT(creature->GetFloatAttribute(), 0.0f); // production time
        EXPECT_GT(creature->sv.mFleeParamA, 0.0f);
        EXPECT_GT(creature->sv.mFleeParamB, 0.0f);
        EXPECT_EQ(creature->IsEngineer(), std::string(name) == "AAA");
        EXPECT_EQ(creature->IsEngineer(), creature->p.mAiParam1 > 0.0f); // engineers heal
        EXPECT_EQ(creature->s.mRsrcType, 4);                             // an animated model
        EXPECT_GT(creature->mMotionSetName.Length(), 0u);
    }
    struct Count {
        int engineers = 0, fighters = 0;
    };
    std::map<int32_t, Count> armies;
    for (GameThing* object : ObjectsWithBit(type_bits::kCreature)) {
        if (IsHumansBlock(object->s.mId))
            continue; // the humans and the mind lord: counted by their own test
        EXPECT_GE(object->s.mId, 42);
        EXPECT_LE(object->s.mId, 99);
        auto& count = armies[object->s.mPlayerId];
        ++(static_cast<Creature*>(object)->IsEngineer() ? count.engineers : count.fighters);
    }
    EXPECT_EQ(armies[1].engineers, 2);
    EXPECT_EQ(armies[1].fighters, 4);
    EXPECT_EQ(armies[2].engineers, 0);
    EXPECT_EQ(armies[2].fighters, 6);
    EXPECT_EQ(armies[0].engineers + armies[0].fighters, 3);
    EXPECT_EQ(armies.size(), 3u);
    const GameThing* raider = mObjects.FindTemplate(String("Raider"));
    ASSERT_NE(raider, nullptr);
    EXPECT_TRUE(raider->ObjectTypeBits & type_bits::kCreature) << "the waves are creatures";
}

// The humans of the game's own side stand gathered round their lord, out of every army's sight
// and with their shelter beyond their own, so that nothing sends them off at the start; army 1's
// mind lord waits out of the human lord's reach; and a rune of every family the command bar
// names lies on the map.
TEST_F(DemoScenarioTest, TheHumansTheirShelterTheMindLordAndEveryRuneFamilyAreOnTheMap) {
    ASSERT_EQ(ReadWithCreatures(), 1) << mLog.GetText();
    std::vector<GameThing*> humans, shelters, mindLords, armies;
    GameThing* lord = nullptr;
    for (GameThing* object : mObjects.GetAllObjects()) {
        const std::string name = object->mName.GetText();
        if (name == "Human" || name == "HumanLord") {
            EXPECT_EQ(object->s.mPlayerId, 5) << object->s.mId;
            EXPECT_TRUE(object->ObjectTypeBits & type_bits::kCreature) << object->s.mId;
            EXPECT_TRUE(HumanAI::IsHumanClass(*object));
            humans.push_back(object);
            if (name == "HumanLord")
                lord = object;
        } else if (name == "HumanShelter") {
            shelters.push_back(object);
        } else if (name == "MindLord") {
            mindLords.push_back(object);
        } else if (object->s.mPlayerId != 0 &&
                   (object->ObjectTypeBits & (type_bits::kCreature | type_bits::kBuilding))) {
            armies.push_back(object);
        }
    }
    ASSERT_EQ(humans.size(), 5u);
    ASSERT_NE(lord, nullptr);
    ASSERT_EQ(shelters.size(), 1u);
    ASSERT_EQ(mindLords.size(), 1u);
    const GameThing& shelter = *shelters[0];
    const GameThing& mindLord = *mindLords[0];
    EXPECT_EQ(shelter.s.mPlayerId, 5);
    EXPECT_TRUE(shelter.ObjectTypeBits & type_bits::kScenery) << "what humans leave by";
    EXPECT_EQ(mindLord.s.mPlayerId, 1);
    EXPECT_TRUE(mindLord.ObjectTypeBits & type_bits::kCreature);
    EXPECT_FALSE(armies.empty());
    const float sight = HumanAI::kScanRadius;
    for (const GameThing* human : humans) {
        SCOPED_TRACE(human->s.mId);
        EXPECT_TRUE(IsHumansBlock(human->s.mId));
        EXPECT_LT(DistanceSquared(human->s.mPosition, lord->s.mPosition), 200.0f * 200.0f);
        EXPECT_GT(DistanceSquared(human->s.mPosition, shelter.s.mPosition), sight * sight);
        EXPECT_GT(DistanceSquared(human->s.mPosition, mindLord.s.mPosition), sight * sight);
        for (const GameThing* other : armies)
            EXPECT_GT(DistanceSquared(human->s.mPosition, other->s.mPosition), sight * sight)
                << other->mName.GetText() << " " << other->s.mId;
    }
    EXPECT_GT(DistanceSquared(lord->s.mPosition, mindLord.s.mPosition),
              HumanAI::kMindLordReachSquared);

    const char* const families[] = {"BattleRune",    "TransformRune", "WillRune",
                                    "TransportRune", "MayhemRune",    "ProsperityRune"};
    for (uint32_t family = 0; family < 6; ++family) {
        SCOPED_TRACE(families[family]);
        const auto* rune =
            dynamic_cast<const Rune*>(mObjects.FindTemplate(String(families[family])));
        ASSERT_NE(rune, nullptr);
        EXPECT_EQ(rune->mType, family);
        EXPECT_GT(rune->mCharges, 0u);
        int lying = 0;
        for (const GameThing* object : ObjectsWithBit(type_bits::kRune))
            lying += object->mName == rune->mName;
        EXPECT_GE(lying, 1);
    }
}
