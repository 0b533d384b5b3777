// Halos: their radius, the health sprite they pick, following their unit, taking a new owner's
// colours and going when the unit goes.

#include "tests/units/EffectTestSupport.h"
#include "units/Creature.h"
#include "units/Halo.h"
#include "world/EffectTextures.h"

namespace {

// Checks the halo's lookup functions with plain tables, and the halo itself by letting it follow a
// unit through ticks. Follow spawns a halo at a unit and hands it the unit's army and id; from
// then on the tests change only the unit or the shared status-box mode, and a tick must carry the
// change over. That mode is global, so the constructor sets it to 1 and the destructor returns it
// to 0.
class HaloTest : public EffectFixture {
protected:
    HaloTest() {
        AddEffectTemplate("Halo");
        SetStatusBoxMode(1);
    }
    ~HaloTest() override { SetStatusBoxMode(0); }

    Halo* Follow(GameThing& unit) {
        auto* halo = dynamic_cast<Halo*>(SpawnEffectAt("Halo", unit.s.mPosition));
        EXPECT_NE(halo, nullptr);
        halo->Setup(unit.s.mPlayerId, unit.s.mId, 1);
        return halo;
    }
};

TEST_F(HaloTest, RadiusIsCutForAllButLargeCreatures) {
    struct Row {
        bool creature;
        float radius;
        float expected;
    };
    // The cut is to six tenths: 20 becomes 12 and 50 becomes 30. A creature of 40 already counts
    // as large and keeps its radius, while an object that is no creature is cut even at 50.
    for (const Row& row : {Row{true, 50.0f, 50.0f}, Row{true, 40.0f, 40.0f},
                           Row{true, 20.0f, 12.0f}, Row{false, 50.0f, 30.0f}}) {
        std::unique_ptr<VObject> unit(row.creature ? new Creature : new VObject);
        unit->s.mCollisionRadius = row.radius;
        EXPECT_FLOAT_EQ(HaloRadiusFor(*unit), row.expected) << row.radius;
    }
}

TEST_F(HaloTest, HealthSpriteIndexIsFourteenthsOfTheHitPoints) {
    struct Row {
        int32_t current, total, index;
    };
    // The index is current * 14 / total with the fraction dropped: 107 of 100 gives 14.98 and so
    // 14, still a valid sprite. 150 gives 21 and -57 gives -7, both out of range and so -1. A
    // total of zero also gives -1 and must not be divided by.
    for (const Row& row : {Row{100, 100, 14}, Row{50, 100, 7}, Row{1, 100, 0}, Row{0, 100, 0},
                           Row{107, 100, 14}, Row{150, 100, -1}, Row{-57, 100, -1}, Row{10, 0, -1}})
        EXPECT_EQ(HealthSpriteIndex(row.current, row.total), row.index)
            << row.current << "/" << row.total;
}

TEST_F(HaloTest, ArmiesOutsideTwoToFourWearTheFirstArmysColours) {
    for (int32_t army : {0, 1, 5, -3})
        EXPECT_STREQ(ArmyRingTexture(army), "army1ring");
    EXPECT_STREQ(ArmyParticleTexture(3), "army3_particle");
    EXPECT_STREQ(ArmyRingTexture(4), "army4ring");
}

TEST_F(HaloTest, FollowsItsUnitAndTakesANewOwnersColours) {
    auto* unit = Add(new Creature, 40, 2, Vector3(10.0f, 20.0f, 0.0f));
    unit->s.mCollisionRadius = 20.0f;
    Halo* halo = Follow(*unit);
    EXPECT_EQ(halo->mArmy, 2);
    EXPECT_FLOAT_EQ(halo->mRadius, 12.0f);
    // The sphere is drawn from the radius after the cut, so 20 becomes 12 and then 21.6.
    EXPECT_FLOAT_EQ(halo->mSphere.mRadius, 12.0f * 1.8f);

    unit->SetPosition(Vector3(300.0f, 40.0f, 5.0f));
    // The owner is changed without telling the halo, which has to notice it on its own tick.
    unit->s.mPlayerId = 3;
    Tick(*halo, 0.1f);
    EXPECT_EQ(halo->s.mPosition, unit->s.mPosition);
    EXPECT_EQ(halo->mSphere.mCentre, unit->s.mPosition);
    EXPECT_EQ(halo->mArmy, 3);

    SetStatusBoxMode(2);
    Tick(*halo, 0.1f);
    EXPECT_EQ(halo->mMode, 2);
}

TEST_F(HaloTest, RemovesItselfWhenItsUnitIsGone) {
    auto* unit = Add(new Creature, 41, 1, Vector3(10.0f, 20.0f, 0.0f));
    Halo* halo = Follow(*unit);
    const int32_t haloId = halo->s.mId;
    // The unit must be gone before the halo ticks. That tick finds no unit under the tracked id
    // and marks the halo, and the second purge then takes it out, which is why its id was saved
    // first.
    mObjects.MarkForRemoval(unit);
    mObjects.PurgeRemoved(true);
    Tick(*halo, 0.1f);
    mObjects.PurgeRemoved(true);
    EXPECT_EQ(mObjects.Find(haloId), nullptr);
}

TEST_F(HaloTest, ACreatureGetsOneHaloWhenSetUpUnlessItIsNeutralOrAnArmyKind) {
    struct Row {
        const char* name;
        int32_t army;
        bool armyKind;
        size_t halos;
    };
    int32_t id = 60;
    // The second row fails on its army, 5, and the third on its army-kind flag. The last has
    // neither of these against it and still gets no halo under the name "Human".
    for (const Row& row : {Row{"Fighter", 2, false, 1}, Row{"Fighter", 5, false, 0},
                           Row{"Fighter", 1, true, 0}, Row{"Human", 1, false, 0}}) {
        auto* unit = new Creature;
        unit->mName = row.name;
        unit->mIsArmyKind = row.armyKind;
        Add(unit, ++id, row.army, Vector3(50.0f, 0.0f, 0.0f));
        unit->HandleMessage(MsgInitVisualsOnCreate, 0, 0);
        unit->HandleMessage(MsgInitVisualsAfterLoad, 0, 0); // a second set-up adds none
        size_t count = 0;
        for (Halo* halo : InWorld<Halo>()) {
            // Units and halos of earlier rows are still in the world, so only halos that track
            // this row's unit are counted.
            if (halo->mTrackedId != unit->s.mId)
                continue;
            ++count;
            EXPECT_EQ(halo->mArmy, row.army);
            EXPECT_EQ(halo->mMode, 1) << "the status-box mode of the moment";
        }
        EXPECT_EQ(count, row.halos) << row.name << " of army " << row.army;
    }
}

} // namespace
