// What buildings show and sound besides their models: dust while they rise (paused with the
// payment, gone when they stand), sparks while they produce, the hive's and the mine's blasts,
// and the sounds of building, completing, being hit and blowing up.

#include "tests/units/BuildingTestSupport.h"
#include "tests/units/EffectTestSupport.h"
#include "units/Creature.h"
#include "units/EffectClasses.h"
#include "units/Explosions.h"
#include "units/Gore.h"
#include "units/Sprays.h"
#include "units/Zots.h"
#include "world/Fountain.h"
#include "world/ObjectFactory.h"
#include "world/SceneryParts.h"

#include <algorithm>

namespace {

// Drives buildings with ticks and messages, then looks for the results in three places: the effect
// id a building keeps, the objects in the world's list and the names the test sound service
// recorded. The fixture registers the effect classes and adds templates for three effects before a
// test body runs; the spray's test adds its own. Where an effect ends, the tests check that the
// building's id is back at 0, purge the list and only then count the objects.
class BuildingEffectsTest : public BuildingFixture {
protected:
    BuildingEffectsTest() {
        // Registration has to come first, because the loop makes one object of each class by its
        // name.
        RegisterEffectClasses();
        for (const char* name : {"Debris", "Zots", "Explosion1"}) {
            GameThing* effect = CreateObjectByName(name);
            EXPECT_NE(effect, nullptr) << name;
            effect->mName = name;
            effect->mParentName = name;
            mObjects.AddTemplate(effect);
        }
    }
    ~BuildingEffectsTest() override { UnregisterEffectClasses(); }

    // Templates are not among the results: the fixture adds a Debris and a Zots template, and the
    // tests still expect exactly one such object, or none.
    template <typename T>
    std::vector<T*> InWorld() {
        return ObjectsOfKind<T>(mObjects);
    }
    // True from the first match on, so it does not notice a sound played twice. Tests that care
    // about the number compare the whole list instead.
    bool Played(const std::string& name) const {
        return std::count(mSound.mPlayed.begin(), mSound.mPlayed.end(), name) > 0;
    }
};

TEST_F(BuildingEffectsTest, ARisingBuildingRaisesDustWhilePaidForThatGoesWhenItStands) {
    BuildingPartFields f;
    f.intAttribute = 0;
    // 40 of the first anima over 4 seconds makes 10 due for each tick of one second.
    f.cost[0] = 40.0f, f.cost[1] = 0.0f, f.cost[2] = 0.0f;
    f.buildTime = 4.0f;
    Building* building = Add(ReadBuilding(f), 20, 1);
    StartGame();
    building->HandleMessage(MsgInitVisualsOnCreate, 0, 0);
    EXPECT_TRUE(Played("build"));
    // Enough for one tick but not for two: the first takes 10 of the 15, and the next two find too
    // little and stall the work.
    Give(15.0f, 0.0f, 0.0f);
    Tick(*building, 1.0f);
    auto* debris = dynamic_cast<Debris*>(FindWorldObject(building->mDebrisId));
    ASSERT_NE(debris, nullptr) << "dust rises with the first payment";
    EXPECT_EQ(debris->mFountain.mPaused, 0);
    Tick(*building, 1.0f); // 5 left: too little for a second's share of 10
    Tick(*building, 1.0f);
    EXPECT_EQ(building->mConstructing, 0);
    EXPECT_EQ(debris->mFountain.mPaused, 1) << "no anima, no work, no dust";
    Give(100.0f, 0.0f, 0.0f);
    Tick(*building, 1.0f);
    EXPECT_EQ(debris->mFountain.mPaused, 0) << "the same dust starts again";
    EXPECT_EQ(InWorld<Debris>().size(), 1u);
    // One second was built before the stall and one after it, so about two of the four remain. The
    // bound leaves room for rounding and makes a building that never completes fail the next check
    // rather than loop forever.
    for (int i = 0; i < 4 && !building->IsComplete(); ++i)
        Tick(*building, 1.0f);
    ASSERT_TRUE(building->IsComplete());
    EXPECT_TRUE(Played("done"));
    EXPECT_EQ(building->mDebrisId, 0u);
    // The building has already let go of the id. The purge takes the removed object out of the
    // list, so the count must come after it.
    mObjects.PurgeRemoved(true);
    EXPECT_TRUE(InWorld<Debris>().empty()) << "the dust goes when the building stands";
}

TEST_F(BuildingEffectsTest, SparksFlyWhileABuildingProducesLaidOutForItsKind) {
    auto* fighter = new Creature;
    fighter->mName = "Fighter";
    fighter->p.mRequiredAnima[0] = 10.0f;
    // Production takes 5 seconds, and only two ticks of 0.1 pass before it is cancelled, so it
    // cannot end by itself and take the sparks away early.
    fighter->p.mFloatAttribute = 5.0f;
    mObjects.AddTemplate(fighter);
    BuildingPartFields f;
    f.intAttribute = 0;
    f.zotsKind = 4;
    Building* building = Add(ReadBuilding(f), 20, 1);
    StartGame();
    Give(100.0f, 0.0f, 0.0f);
    ASSERT_TRUE(building->StartProduction(mObjects.FindTemplateIndex(String("Fighter"))));
    Tick(*building, 0.1f);
    auto* zots = dynamic_cast<Zots*>(FindWorldObject(building->mZotsId));
    ASSERT_NE(zots, nullptr);
    EXPECT_EQ(zots->mBuildingKind, 4);
    EXPECT_EQ(zots->s.mPlayerId, 1);
    EXPECT_EQ(zots->mEmitterCount, GetZotsLayout(4).emitterCount) << "built for its kind";
    Tick(*building, 0.1f);
    EXPECT_EQ(InWorld<Zots>().size(), 1u) << "one set of sparks at a time";
    building->CancelProduction();
    // The checks come after one more tick, so they do not depend on whether cancelling or the next
    // tick ends the sparks.
    Tick(*building, 0.1f);
    EXPECT_EQ(building->mZotsId, 0u);
    mObjects.PurgeRemoved(true);
    EXPECT_TRUE(InWorld<Zots>().empty());
}

TEST_F(BuildingEffectsTest, AHiveGoesUpInAYellowBlastAndAMineInAnExplosionWithItsBang) {
    struct Case {
        Building* building;
        ExplosionLook look;
        float size;
    };
    auto* hive = Add(ReadBuilding<HiveBld>(), 20, 1);
    auto* mine = Add(ReadBuilding<Mine>({}, MinePart("")), 21, 2, Vector3(500, 0, 0));
    StartGame();
    // The two blasts come by different routes: the hive is handed its removal message directly,
    // while the mine marks itself for removal and is dealt with in the purge.
    hive->HandleMessage(MsgRemoved, 0, 0);
    mine->Detonate();
    mObjects.PurgeRemoved(true); // the mine is gone: its removal shows the blast
    EXPECT_TRUE(Played("die")) << "a mine that blows makes its death's bang";
    std::vector<Explosion1*> blasts = InWorld<Explosion1>();
    ASSERT_EQ(blasts.size(), 2u);
    // Sorting by x makes the test independent of the order in the list: the mine stands at 500 and
    // the hive at a smaller x, so the hive's blast comes first.
    std::sort(blasts.begin(), blasts.end(),
              [](auto* a, auto* b) { return a->s.mPosition.x < b->s.mPosition.x; });
    EXPECT_EQ(blasts[0]->mLook, ExplosionLook::YellowBlast);
    EXPECT_FLOAT_EQ(blasts[0]->mSize, 0.8f);
    EXPECT_EQ(blasts[1]->mLook, ExplosionLook::Explosion);
    EXPECT_FLOAT_EQ(blasts[1]->mSize, 0.96f);
}

TEST_F(BuildingEffectsTest, AnOwnHiveCriesWhenHitAndAnotherArmysHiveKnocks) {
    auto* own = Add(ReadBuilding<HiveBld>(), 20, 1);
    auto* other = Add(ReadBuilding<HiveBld>(), 21, 2);
    StartGame();
    // The amount sits above the low byte and the damage type in it, so 5 << 8 is 5 points of type
    // 0. Comparing the whole list also proves that nothing else sounded.
    own->HandleMessage(MsgDamage, 5 << 8, 0);
    EXPECT_EQ(mSound.mPlayed, std::vector<std::string>{"hurt"});
    mSound.mPlayed.clear();
    other->HandleMessage(MsgDamage, 5 << 8, 0);
    EXPECT_EQ(mSound.mPlayed, std::vector<std::string>{"creaturehithive1$50$1000"});
}

TEST_F(BuildingEffectsTest, AWorkingPlantSpraysItsFountainsAnimaAndStopsWithIt) {
    GameThing* burstTemplate = CreateObjectByName("AnimaBurst");
    ASSERT_NE(burstTemplate, nullptr);
    burstTemplate->mName = burstTemplate->mParentName = "AnimaBurst";
    mObjects.AddTemplate(burstTemplate);
    auto* fountain = new Fountain;
    fountain->mSprayColour = 2;
    fountain->mFountainValue = 5;
    Add(fountain, 10, 0, Vector3(0, 0, 0));
    BuildingPartFields f;
    f.intAttribute = 0;
    // 50 from the fountain with a tap radius of 200, so the plant can draw until it is moved to
    // 1000.
    auto* plant = Add(ReadBuilding<AnimaPlant>(f, PlantPart(200.0f)), 20, 1, Vector3(50, 0, 0));
    StartGame();
    Tick(*plant, 0.1f);
    auto* burst = dynamic_cast<AnimaBurst*>(FindWorldObject(plant->mBurstId));
    ASSERT_NE(burst, nullptr) << "drawing, the plant sprays";
    EXPECT_EQ(burst->mColour, 2) << "in the colour of the fountain's anima";
    Tick(*plant, 0.1f);
    EXPECT_EQ(InWorld<AnimaBurst>().size(), 1u) << "one spray at a time";
    plant->SetPosition(Vector3(1000, 0, 0)); // out of the fountain's reach
    Tick(*plant, 0.1f);
    EXPECT_EQ(plant->mBurstId, 0u);
    mObjects.PurgeRemoved(true);
    EXPECT_TRUE(InWorld<AnimaBurst>().empty());
}

} // namespace
