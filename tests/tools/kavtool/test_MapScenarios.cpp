// The campaign's two missions and the network map as the build makes them, read by the game's
// scenario reader over their own terrains, and their scripts run by a host: what the briefings
// promise is on the ground, and the scripts end the missions the way the briefings say.

#include "server/GameEnd.h"
#include "server/ScenarioScript.h"
#include "server/ScriptItems.h"
#include "server/ServerScriptGame.h"
#include "terrain/TerrainEngine.h"
#include "tests/server/ServerTestSupport.h"
#include "tests/tools/kavtool/GameWithoutModels.h"
#include "tests/tools/kavtool/ScriptHost.h"
#include "tests/world/WorldTestSupport.h"
#include "units/AnimaPlant.h"
#include "units/Building.h"
#include "units/CreatureKinds.h"
#include "world/Fountain.h"
#include "world/ObjectFactory.h"
#include "world/ObjectTypeBits.h"
#include "world/ScenarioFile.h"
#include "world/VObject.h"
#include "world/WorldGame.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>

namespace {

struct Map {
    const char* folder;
    const char* kav;
    const char* picture;
    float water;
};

const Map kTellmar{"game/Campaign/", "Mission01.kav", "Mission01.bmp", 60.0f};
const Map kMarsh{"game/Campaign/", "Mission02.kav", "Mission02.bmp", 80.0f};
const Map kSprings{"game/Scenarios/", "Four_Springs.kav", "Four_Springs.bmp", 50.0f};
const Map kDemo{"game/Scenarios/", "Vorlanx.kav", "Vorlanx.bmp", 50.0f};

// The classes an army's creatures and buildings are made of, registered only while a test reads
// a map with them.
const char* const kArmyClasses[] = {"Creature", "Crawler",       "Strider",    "Floater",
                                    "Building", "HiveBld",       "AnimaPlant", "StorageBldg",
                                    "Fence",    "RadarBuilding", "GunTower",   "Mine"};

float Distance(const GameThing& a, const GameThing& b) {
    return std::hypot(a.s.mPosition.x - b.s.mPosition.x, a.s.mPosition.y - b.s.mPosition.y);
}

class MapScenarioTest : public WorldFixture {
protected:
    MapScenarioTest() {
        ScenarioScript::InstallAsReader();
        SetWorldGame(&mGame);
    }
    ~MapScenarioTest() override {
        SetWorldGame(nullptr);
        InstallScenarioScriptFactory(nullptr);
    }
    int Read(const Map& map) {
        mContext.scenarioFolder = map.folder;
        mContext.terrainFolder = "game/Terrain/";
        return ReadScenarioFile(map.kav, &mObjects, mTerrain, &mScript, true, true, mContext);
    }
    // Read with the army classes, so that creatures and buildings know their costs.
    int ReadWithArmies(const Map& map) {
        mObjects.DeleteAllObjects();
        RegisterCreatureClasses();
        RegisterBuildingClasses();
        const int read = Read(map);
        for (const char* name : kArmyClasses)
            SetClassMaker(name, nullptr);
        return read;
    }
    ScenarioScript& Script() { return dynamic_cast<ScenarioScript&>(*mScript); }
    // The anima kinds that anything on offer costs: a class available to the players, a rune's
    // cast.
    std::set<int> KindsSpentOnWhatIsOffered() const {
        std::set<int> spent;
        for (int32_t i = 0; i < mObjects.GetTemplateCount(); ++i) {
            const auto* offered = dynamic_cast<const VObject*>(mObjects.GetTemplateAt(i));
            if (offered && (offered->s.mbAvailable || (offered->ObjectTypeBits & type_bits::kRune)))
                for (int kind = 0; kind < 3; ++kind)
                    if (offered->GetRequiredAnima(kind) > 0.0f)
                        spent.insert(kind);
        }
        return spent;
    }
    // The kinds the army's placed plants draw: each taps the nearest fountain, which must be
    // within its reach.
    std::set<int> KindsDrawnByThePlantsOf(int32_t player) const {
        const std::vector<GameThing*> fountains = Named("GreenFountain");
        std::set<int> drawn;
        for (const GameThing* plant : Named("AnimaPlant")) {
            if (plant->s.mPlayerId != player)
                continue;
            const auto nearest = std::min_element(
                fountains.begin(), fountains.end(), [&](const GameThing* a, const GameThing* b) {
                    return Distance(*a, *plant) < Distance(*b, *plant);
                });
            if (nearest == fountains.end())
                break;
            EXPECT_LT(Distance(**nearest, *plant),
                      dynamic_cast<const AnimaPlant&>(*plant).mTapRadius)
                << plant->s.mId;
            drawn.insert(int(dynamic_cast<const Fountain&>(**nearest).mSprayColour));
        }
        return drawn;
    }
    std::vector<GameThing*> Named(const char* name) const {
        std::vector<GameThing*> found;
        for (GameThing* object : mObjects.GetAllObjects())
            if (object->mName == name)
                found.push_back(object);
        return found;
    }
    float Height(const GameThing& object) const {
        return mTerrain->GetFileHeight(object.s.mPosition.x, object.s.mPosition.y);
    }

    std::unique_ptr<TerrainEngine> mTerrain;
    std::unique_ptr<ScenarioScriptSection> mScript;
    ScenarioReadContext mContext;
    WorldLogCapture mLog;
    GameWithoutModels mGame;
};

// As a razed object goes: its death rule is queued and the host removes it.
void Raze(ScriptHost& host, ScenarioScript& script, ObjectDatabase& objects, int32_t id) {
    GameThing* object = objects.Find(id);
    ASSERT_NE(object, nullptr) << id;
    script.QueueEvent(object->GetTriggerId(script_event::kDeath), script_event::kDeath, id,
                      object->s.mPlayerId);
    host.server.RemoveObject(0, id);
}

// The script's clock only, or the world's too.
void RunSeconds(ScenarioScript& script, ObjectDatabase* objects, int seconds) {
    for (int second = 0; second < seconds; ++second) {
        script.Process(1.0f);
        if (objects)
            objects->Update(1.0f);
    }
}

} // namespace

// Each map reads whole over its own ground, with its own picture; every object that takes up
// room stands on dry ground, and army 1 has its camera.
TEST_F(MapScenarioTest, EachMapReadsWholeOnItsOwnGround) {
    for (const Map& map : {kTellmar, kMarsh, kSprings}) {
        SCOPED_TRACE(map.kav);
        ASSERT_EQ(Read(map), 1) << mLog.GetText();
        EXPECT_FALSE(mLog.Contains("***")) << mLog.GetText();
        EXPECT_EQ(mContext.mapImage, map.picture);
        EXPECT_TRUE(std::ifstream(std::string(map.folder) + map.picture).good());
        EXPECT_EQ(mTerrain->GetWaterLevel(), map.water);
        ASSERT_NE(mObjects.Find(1), nullptr);
        EXPECT_EQ(mObjects.Find(1)->mName, "Spectre");
        std::set<int32_t> ids;
        for (const GameThing* object : mObjects.GetAllObjects()) {
            ids.insert(object->s.mId);
            if (object->s.mCollisionType != 0) {
                EXPECT_GT(Height(*object), map.water + 8.0f)
                    << object->mName.GetText() << " " << object->s.mId;
            }
        }
        EXPECT_EQ(ids.size(), size_t(mObjects.GetAllObjects().GetCount())) << "no id twice";
    }
}

// Every creature and building class of the maps and the demo has a picture of its own, made by the
// build at both screen sizes, so each row of the unit lists shows what the unit is.
TEST_F(MapScenarioTest, EveryArmyClassHasItsOwnPictureAtBothSizes) {
    for (const Map& map : {kTellmar, kMarsh, kSprings, kDemo}) {
        SCOPED_TRACE(map.kav);
        ASSERT_EQ(ReadWithArmies(map), 1) << mLog.GetText();
        std::map<std::string, std::string> classOfPicture;
        for (int32_t i = 0; i < mObjects.GetTemplateCount(); ++i) {
            const GameThing* unit = mObjects.GetTemplateAt(i);
            if (!(unit->ObjectTypeBits & (type_bits::kCreature | type_bits::kBuilding)))
                continue;
            const std::string name = unit->mName.GetText();
            const auto& visible = dynamic_cast<const VObject&>(*unit);
            const std::string picture = visible.mIconName.GetText();
            ASSERT_FALSE(picture.empty()) << name;
            for (const char* size : {"640x480", "320x240"})
                EXPECT_TRUE(std::ifstream("game/bitmaps/" + std::string(size) + "/" + picture))
                    << name << ": " << picture << " at " << size;
            const auto [at, added] = classOfPicture.emplace(picture, name);
            EXPECT_TRUE(added) << name << " shares " << picture << " with " << at->second;
        }
        EXPECT_GE(classOfPicture.size(), 10u);
    }
}

// Every building of the maps and the demo, placed or offered to build, is a structure: drawn on
// the mini-map and the big map, picked there and counted among the razings. Mines alone stay
// hidden, as traps.
TEST_F(MapScenarioTest, EveryBuildingOfEachMapShowsOnItsMaps) {
    const auto isShownBuilding = [](const GameThing& object) {
        return (object.ObjectTypeBits & type_bits::kBuilding) &&
               !(object.ObjectTypeBits & type_bits::kMine);
    };
    const auto kindOf = [](const GameThing& object) {
        return dynamic_cast<const VObject&>(object).vs.mKillClass;
    };
    for (const Map& map : {kTellmar, kMarsh, kSprings, kDemo}) {
        SCOPED_TRACE(map.kav);
        ASSERT_EQ(ReadWithArmies(map), 1) << mLog.GetText();
        int32_t offered = 0, placed = 0;
        for (int32_t i = 0; i < mObjects.GetTemplateCount(); ++i) {
            const GameThing& building = *mObjects.GetTemplateAt(i);
            if (!isShownBuilding(building))
                continue;
            offered += building.s.mbAvailable ? 1 : 0;
            EXPECT_EQ(kindOf(building), 1) << building.mName.GetText();
        }
        for (const GameThing* building : mObjects.GetAllObjects()) {
            if (!isShownBuilding(*building))
                continue;
            ++placed;
            EXPECT_EQ(kindOf(*building), 1) << building->mName.GetText() << " " << building->s.mId;
        }
        EXPECT_GE(offered, 5) << "a hive, a plant, a store, two halls and a tower to build";
        EXPECT_GE(placed, 4);
    }
}

// Tellmar: the river between the hive and the anima fields is too deep to wade but at the ford,
// where the walkers' routes go; the fort stands at the ridge's foot.
TEST_F(MapScenarioTest, TellmarHasItsRiverFordRidgeAndFort) {
    ASSERT_EQ(Read(kTellmar), 1) << mLog.GetText();
    const float water = mTerrain->GetWaterLevel();
    const float riverBed =
        mTerrain->GetFileHeight(2950.0f + 160.0f * std::sin(3600.0f / 650.0f), 3600.0f);
    EXPECT_LT(riverBed, water - 40.0f) << "deep enough to drown a strider";
    const float ford = mTerrain->GetFileHeight(2846.0f, 2500.0f);
    EXPECT_LT(ford, water);
    EXPECT_GT(ford, water - 10.0f) << "shallow enough to wade";
    const GameThing* fort = mObjects.Find(60);
    ASSERT_NE(fort, nullptr);
    EXPECT_EQ(fort->mName, "HumanFort");
    EXPECT_EQ(fort->s.mPlayerId, 2);
    EXPECT_GT(mTerrain->GetFileHeight(4600.0f, 3950.0f), Height(*fort) + 150.0f)
        << "the ridge rises behind the fort";
    for (int32_t plant : {43, 44})
        EXPECT_GT(mObjects.Find(plant)->s.mPosition.x, 3400.0f) << "east of the river";

    // A route from the swarm to the fort keeps to ground a strider wades, through the ford.
    std::vector<Vector3> route;
    const Vector3 swarm(2000.0f, 1750.0f, 0.0f);
    ASSERT_TRUE(mTerrain->FindPath(swarm, fort->s.mPosition, route, true));
    route.insert(route.begin(), swarm);
    bool throughFord = false;
    for (size_t i = 0; i + 1 < route.size(); ++i) {
        for (float t = 0.0f; t <= 1.0f; t += 0.02f) {
            const Vector3 point = route[i] + (route[i + 1] - route[i]) * t;
            EXPECT_GT(mTerrain->GetFileHeight(point.x, point.y), water - 12.0f)
                << "at " << point.x << " " << point.y;
            throughFord = throughFord || (mTerrain->GetFileHeight(point.x, point.y) < water &&
                                          std::fabs(point.y - 2500.0f) < 200.0f);
        }
    }
    EXPECT_TRUE(throughFord) << route.size() << " points";
}

// The marsh's islands are ringed by water too deep to wade, and each holds a drowned fountain
// and a tower; the causeway crosses dry.
TEST_F(MapScenarioTest, TheMarshIslandsHoldFountainsAndTowersBeyondDeepWater) {
    ASSERT_EQ(Read(kMarsh), 1) << mLog.GetText();
    const float water = mTerrain->GetWaterLevel();
    const std::vector<GameThing*> towers = Named("WaterTower");
    ASSERT_EQ(towers.size(), 4u);
    for (const GameThing* tower : towers) {
        EXPECT_EQ(tower->s.mPlayerId, 2);
        const float x = tower->s.mPosition.x - 40.0f, y = tower->s.mPosition.y + 30.0f;
        EXPECT_LT(mTerrain->GetFileHeight(x + 300.0f, y), water - 40.0f) << "the deep ring";
        EXPECT_LT(mTerrain->GetFileHeight(x + 600.0f, y), water) << "the marsh beyond";
        EXPECT_GT(mTerrain->GetFileHeight(x + 600.0f, y), water - 10.0f) << "wades";
    }
    EXPECT_GE(Named("GreenFountain").size(), 4u + 2u);
    for (float y = 1800.0f; y < 4000.0f; y += 100.0f)
        EXPECT_GT(mTerrain->GetFileHeight(3072.0f, y), water) << "the causeway at " << y;
    const GameThing* floater = mObjects.FindTemplate(String("BAA"));
    ASSERT_NE(floater, nullptr);
    EXPECT_TRUE(static_cast<const VObject*>(floater)->vs.mPlacement & VObject::kFloatOnWater);
}

// The network map's four corners are one corner turned about the middle: the same things at
// the same places, and the same ground under them.
TEST_F(MapScenarioTest, TheNetworkMapsFourStartsAreAlike) {
    ASSERT_EQ(Read(kSprings), 1) << mLog.GetText();
    std::map<int32_t, std::vector<const GameThing*>> corners; // by corner, in id order
    for (const GameThing* object : mObjects.GetAllObjects())
        if (object->s.mId >= 10 && object->s.mId < 90)
            corners[(object->s.mId - 10) / 20].push_back(object);
    ASSERT_EQ(corners.size(), 4u);
    std::set<int32_t> players;
    for (int corner = 1; corner < 4; ++corner) {
        ASSERT_EQ(corners[corner].size(), corners[0].size());
        for (size_t i = 0; i < corners[0].size(); ++i) {
            const GameThing& first = *corners[0][i];
            const GameThing& turned = *corners[corner][i];
            float x = first.s.mPosition.x, y = first.s.mPosition.y;
            for (int turn = 0; turn < corner; ++turn) {
                const float nx = 6144.0f - y;
                y = x, x = nx;
            }
            EXPECT_EQ(turned.mName, first.mName);
            EXPECT_NEAR(turned.s.mPosition.x, x, 1.0f) << turned.s.mId;
            EXPECT_NEAR(turned.s.mPosition.y, y, 1.0f) << turned.s.mId;
            EXPECT_NEAR(Height(turned), Height(first), 4.0f) << turned.s.mId;
            if (first.s.mPlayerId == 1) {
                EXPECT_EQ(turned.s.mPlayerId, corner + 1);
            }
        }
    }
    for (const GameThing* spawn : Named("SpawnPoint"))
        players.insert(spawn->s.mPlayerId);
    EXPECT_EQ(players, (std::set<int32_t>{1, 2, 3, 4}));
    for (const GameThing* hive : Named("HiveBld1")) {
        int fountains = 0, runes = 0;
        for (const GameThing* object : mObjects.GetAllObjects()) {
            const float d = std::hypot(object->s.mPosition.x - hive->s.mPosition.x,
                                       object->s.mPosition.y - hive->s.mPosition.y);
            fountains += object->mName == "GreenFountain" && d < 500.0f;
            runes += (object->ObjectTypeBits & type_bits::kRune) && d < 900.0f;
        }
        EXPECT_EQ(fountains, 3) << "a fountain cluster by hive " << hive->s.mId;
        EXPECT_EQ(runes, 2) << "runes by hive " << hive->s.mId;
    }
}

// On the network map an army can make what it is offered from the start: the halls make
// fighters, and every kind of anima that anything on offer costs (a class available to the
// players, a rune's cast) flows from the army's own fountains, with a plant of its own already
// drawing green and blue.
TEST_F(MapScenarioTest, EachNetworkMapCornerYieldsTheAnimaItsArmySpends) {
    ASSERT_EQ(ReadWithArmies(kSprings), 1) << mLog.GetText();
    for (const char* fighter : {"ABA", "CAA"}) {
        const GameThing* found = mObjects.FindTemplate(String(fighter));
        ASSERT_NE(found, nullptr) << fighter;
        EXPECT_TRUE(found->s.mbAvailable) << fighter << " is made by a hall";
    }
    const std::set<int> spent = KindsSpentOnWhatIsOffered();
    EXPECT_EQ(spent, (std::set<int>{0, 1, 2}));

    const std::vector<GameThing*> hives = Named("HiveBld1");
    ASSERT_EQ(hives.size(), 4u);
    for (const GameThing* hive : hives) {
        std::set<int> given;
        for (const GameThing* object : Named("GreenFountain"))
            if (Distance(*object, *hive) < 500.0f)
                given.insert(int(dynamic_cast<const Fountain&>(*object).mSprayColour));
        EXPECT_EQ(given, spent) << "the fountains by hive " << hive->s.mId;
        EXPECT_EQ(KindsDrawnByThePlantsOf(hive->s.mPlayerId), (std::set<int>{0, 1}))
            << "the plants of army " << hive->s.mPlayerId;
    }
}

// In each campaign mission the player breeds: the green hall it holds makes striders, the
// plants it holds already draw every kind the engineers and the striders cost, and every kind
// that anything on offer costs flows from some fountain on the map.
TEST_F(MapScenarioTest, EachMissionsPlantsYieldWhatItsArmySpendsAndItsHallBreedsStriders) {
    for (const Map& map : {kTellmar, kMarsh}) {
        SCOPED_TRACE(map.kav);
        ASSERT_EQ(ReadWithArmies(map), 1) << mLog.GetText();
        const auto* strider = dynamic_cast<const VObject*>(mObjects.FindTemplate(String("ABA")));
        ASSERT_NE(strider, nullptr);
        EXPECT_TRUE(strider->s.mbAvailable) << "the green hall breeds striders";
        const std::vector<GameThing*> halls = Named("GCritBld");
        EXPECT_TRUE(std::any_of(halls.begin(), halls.end(),
                                [](const GameThing* hall) { return hall->s.mPlayerId == 1; }));

        std::set<int> bred;
        for (const char* name : {"AAA", "ABA"}) {
            const auto* unit = dynamic_cast<const VObject*>(mObjects.FindTemplate(String(name)));
            ASSERT_NE(unit, nullptr) << name;
            for (int kind = 0; kind < 3; ++kind)
                if (unit->GetRequiredAnima(kind) > 0.0f)
                    bred.insert(kind);
        }
        EXPECT_EQ(bred, (std::set<int>{0, 1}));
        const std::set<int> drawn = KindsDrawnByThePlantsOf(1);
        EXPECT_TRUE(std::includes(drawn.begin(), drawn.end(), bred.begin(), bred.end()))
            << drawn.size() << " kinds drawn from the start";

        std::set<int> given;
        for (const GameThing* fountain : Named("GreenFountain"))
            given.insert(int(dynamic_cast<const Fountain&>(*fountain).mSprayColour));
        EXPECT_EQ(given, KindsSpentOnWhatIsOffered());
    }
}

// The missions' scripts: objectives at the start, patrols on their timers, won when the fort or
// the last tower falls, lost with the hive.
TEST_F(MapScenarioTest, TellmarIsWonWithTheFortAndLostWithTheHive) {
    for (const auto& [removed, state, text] :
         {std::tuple{60, game_end::kWon, "<TellmarFortFallen>"},
          std::tuple{10, game_end::kLost, "<TellmarHiveLost>"}}) {
        ASSERT_EQ(Read(kTellmar), 1) << mLog.GetText();
        ScriptHost host(mObjects, Script());
        Script().Start();
        EXPECT_EQ(Script().GetTexts().size(), 3u);
        const int32_t before = mObjects.GetAllObjects().GetCount();
        RunSeconds(Script(), &mObjects, 59);
        EXPECT_EQ(mObjects.GetAllObjects().GetCount(), before);
        RunSeconds(Script(), &mObjects, 2);
        EXPECT_EQ(Named("Soldier").size(), 4u + 2u) << "the first patrol, two strong";
        EXPECT_EQ(host.environment.mChat.back(), "<TellmarPatrolCrossing>");
        EXPECT_EQ(host.server.GetGameState(), game_end::kPlaying);
        Raze(host, Script(), mObjects, removed);
        RunSeconds(Script(), &mObjects, 2);
        EXPECT_EQ(host.environment.mResultText, text);
        EXPECT_EQ(host.server.GetGameState(), state);
        Script().Clear();
    }
}

TEST_F(MapScenarioTest, TheMarshIsWonWithTheFourthTowerAndLostWhenTheFountainsAreSealed) {
    ASSERT_EQ(Read(kMarsh), 1) << mLog.GetText();
    {
        ScriptHost host(mObjects, Script());
        Script().Start();
        EXPECT_EQ(Script().GetTexts().size(), 2u);
        for (int32_t tower = 44; tower < 47; ++tower)
            Raze(host, Script(), mObjects, tower);
        RunSeconds(Script(), &mObjects, 2);
        EXPECT_EQ(host.environment.mChat.back(), "<MarshTowerRazed>1");
        EXPECT_EQ(host.server.GetGameState(), game_end::kPlaying);
        Raze(host, Script(), mObjects, 47);
        RunSeconds(Script(), &mObjects, 2);
        EXPECT_EQ(host.environment.mResultText, "<MarshAllRazed>");
        EXPECT_EQ(host.server.GetGameState(), game_end::kWon);
        Script().Clear();
    }
    ASSERT_EQ(Read(kMarsh), 1) << mLog.GetText();
    ScriptHost host(mObjects, Script());
    Script().Start();
    RunSeconds(Script(), &mObjects, 91);
    EXPECT_EQ(Named("Soldier").size(), 4u + 2u) << "the first patrol";
    RunSeconds(Script(), nullptr, 900 - 91); // the script's clock: the patrols stand
    const std::vector<std::string>& chat = host.environment.mChat;
    EXPECT_NE(std::find(chat.begin(), chat.end(), "<MarshSealingWarning>"), chat.end());
    EXPECT_EQ(host.server.GetGameState(), game_end::kPlaying);
    RunSeconds(Script(), nullptr, 301);
    EXPECT_EQ(host.environment.mResultText, "<MarshFountainsSealed>");
    EXPECT_EQ(host.server.GetGameState(), game_end::kLost);
}
