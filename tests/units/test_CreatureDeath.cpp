// A creature's death played out by its remains in the units' game: the remains learn the
// creature's experience value and gore kind, shrink or burst by kind of body with the effects
// set up by the effect kinds, and leave a crystal worth the dead creature.

#include "tests/units/EffectTestSupport.h"
#include "units/Building.h"
#include "units/Creature.h"
#include "units/Explosions.h"
#include "units/Gore.h"
#include "units/UnitWorldGame.h"
#include "world/DyingThing.h"
#include "world/ObjectTypeBits.h"
#include "world/Scenery.h"

#include <cmath>

namespace {

constexpr int32_t kDeadId = 30;
constexpr int32_t kDyingId = 31;
// The tests that play the animation tick for 1.2 s, long enough to see its end.
constexpr int32_t kDeathFrames = 35; // one second
constexpr float kDyingRadius = 25.0f;

// Runs the tests against a real UnitWorldGame in place of the fixture's recording one, with the
// templates a death may spawn. The usual path is to add a creature, then start its remains, which
// ask the game about the dead creature by id, and then count what appears in the world.
class CreatureDeathTest : public EffectFixture {
protected:
    CreatureDeathTest() : mGame(&mObjects) {
        mGame.mViewpoint = &mViewer;
        SetWorldGame(&mGame);
        for (const char* name : {"Explosion1", "BloodyBits"})
            AddEffectTemplate(name);
        auto* crystal = new AnimaCrystal;
        crystal->mName = "Crystal";
        // Differs from what any creature here is worth, so a crystal that kept its template's
        // amount would be noticed.
        crystal->mAnimaAmount = 5;
        mObjects.AddTemplate(crystal);
        auto* remains = new DyingThing;
        remains->mName = "Remains";
        remains->mSpawnClass = "Crystal";
        remains->s.mDuration = 10.0f;
        mObjects.AddTemplate(remains);
    }
    // The recording game goes back in before mGame is destroyed, so the global pointer never
    // refers to a dead object.
    ~CreatureDeathTest() override { SetWorldGame(&mRecording); }

    // A creature of the name costing 40 of the first anima kind, at level 0: worth 13.
    Creature* AddCreature(const char* name, uint32_t bits = 0) {
        auto* creature = new Creature;
        creature->mName = name;
        creature->ObjectTypeBits |= bits;
        // The worth is the cost times 0.25 plus 0.075 for each level counted from one: 40 x 0.325
        // = 13 at level 0.
        creature->p.mRequiredAnima[0] = 40.0f;
        creature->s.mCollisionRadius = 8.0f;
        // The id is fixed, so a test that wants another creature must first remove this one.
        return Add(creature, kDeadId, 2, Vector3(300.0f, 400.0f, 0.0f));
    }
    // Remains with a death animation, started from the dead creature as a client starts them.
    DyingThing* AddDying() {
        auto* dying = Add(new DyingThing, kDyingId, 0);
        dying->mSpawnClass = "Crystal";
        dying->s.mDuration = 10.0f;
        dying->s.mCollisionRadius = kDyingRadius;
        auto animator = std::make_unique<ScriptedAnimator>();
        animator->AddMotion(DyingThing::kDeathAnimation, kDeathFrames);
        dying->SetAnimator(std::move(animator));
        // The dead creature's id and the animator must be in place before the message below, which
        // starts the death: the id leads to the worth and blood kind, and the animation decides
        // whether a leftover can wait.
        dying->mDeadId = kDeadId;
        dying->HandleMessage(MsgInitVisuals, 0, 0);
        return dying;
    }
    std::vector<AnimaCrystal*> Crystals() {
        std::vector<AnimaCrystal*> crystals;
        // Inactive crystals are passed over, so only those live in the world count.
        for (AnimaCrystal* crystal : InWorld<AnimaCrystal>())
            if (crystal->s.mbActive)
                crystals.push_back(crystal);
        return crystals;
    }

    UnitWorldGame mGame;
};

// Blood kinds 0 and 1 shrink and the others burst. Apart from that, the leftover may come at the
// start or later: ACA bursts but holds its crystal back, while Crawler1 and Human leave theirs at
// once.
TEST_F(CreatureDeathTest, TheGameTellsTheRemainsHowEachKindOfCreatureDies) {
    const float worth = 40.0f * (0.25f + 0.075f);
    EXPECT_FLOAT_EQ(worth, 13.0f);
    struct Case {
        const char* name;
        uint32_t bits;
        int32_t bloodKind;
        bool shrinks, bursts, leftoverAtStart;
    };
    const Case cases[] = {
        {"AAA", 0, 0, true, false, false},                       // green blood: shrinks away
        {"BAA", 0, 1, true, false, false},                       // blue blood
        {"ACA", 0, 3, false, true, false},                       // a body without blood bursts
        {"Crawler1", type_bits::kCrawler, 3, false, true, true}, // machines leave at once
        {"Human", 0, 2, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Creature* creature = AddCreature(c.name, c.bits);
        const CreatureDeath death = mGame.GetCreatureDeath(*creature);
        EXPECT_FLOAT_EQ(death.experience, worth);
        EXPECT_EQ(death.bloodKind, c.bloodKind);
        EXPECT_FALSE(death.hidden);

        DyingThing* dying = AddDying();
        EXPECT_EQ(dying->mLeftoverAnima, 13);
        EXPECT_EQ(dying->mShrink, c.shrinks);
        EXPECT_EQ(dying->mExplode, c.bursts);
        EXPECT_EQ(Crystals().size(), c.leftoverAtStart ? 1u : 0u);
        // 12 x 0.1 s = 1.2 s outlasts the one-second animation, so a crystal held back until later
        // has appeared, and one made at the start must not have been joined by a second.
        for (int i = 0; i < 12; ++i)
            Tick(*dying, 0.1f);
        ASSERT_EQ(Crystals().size(), 1u) << "one crystal, whenever it is made";
        EXPECT_EQ(Crystals()[0]->mAnimaAmount, 13) << "worth the dead creature";

        const auto blasts = InWorld<Explosion1>();
        const auto blood = InWorld<BloodyBits>();
        ASSERT_EQ(blasts.size(), c.bursts ? 1u : 0u);
        ASSERT_EQ(blood.size(), c.bursts ? 1u : 0u);
        if (c.bursts) {
            EXPECT_EQ(blasts[0]->mLook, ExplosionLook::Explosion);
            // The blast grows with the body: a radius of 25 gives a size of 2.
            EXPECT_FLOAT_EQ(blasts[0]->mSize, dying->GetCollisionRadius() * 0.08f);
            EXPECT_EQ(blood[0]->mHasDecal, 1) << "the burst stains the ground";
            EXPECT_GT(blood[0]->mFountain.GetParticleCount(), 0);
        }
        // Objects are only marked inside the loop and purged after it, so the list is not changed
        // while it is walked. The next case then finds both fixed ids free and no crystals or
        // effects to miscount.
        for (GameThing* object : mObjects.GetAllObjects())
            mObjects.MarkForRemoval(object);
        mObjects.PurgeRemoved(false);
    }
}

// Here the creature spawns its own remains from a template, and they must copy its id, place,
// scale and player.
TEST_F(CreatureDeathTest, ACreatureKilledInTheWorldLeavesRemainsThatTakeOverItsBody) {
    Creature* creature = AddCreature("AAA");
    creature->mRemainsName = "Remains";
    // A scale other than 1 shows that it was copied and not just left at a default.
    creature->vs.mScale = Vector3(2.0f, 2.0f, 2.0f);
    creature->HandleMessage(MsgSpawnRemains, 0, 0);
    const auto remains = InWorld<DyingThing>();
    ASSERT_EQ(remains.size(), 1u);
    EXPECT_EQ(remains[0]->mDeadId, uint32_t(kDeadId));
    EXPECT_EQ(remains[0]->s.mPosition, creature->s.mPosition);
    EXPECT_EQ(remains[0]->vs.mScale, creature->vs.mScale);
    EXPECT_EQ(remains[0]->s.mPlayerId, 2);
    EXPECT_EQ(remains[0]->mLeftoverAnima, 13);
    // Without a death animation the leftover comes at once.
    ASSERT_EQ(Crystals().size(), 1u);
    EXPECT_EQ(Crystals()[0]->mAnimaAmount, 13);
}

TEST_F(CreatureDeathTest, ACrystalLeftDirectlyIsWorthTheCreatureOrTheBuilding) {
    Creature* creature = AddCreature("BAA");
    // The crystal itself serves as the remains, with no DyingThing in between, and must still be
    // given the creature's worth.
    creature->mRemainsName = "Crystal";
    creature->p.mLevel = 2; // worth 40 x (0.25 + 0.225) = 19
    creature->HandleMessage(MsgSpawnRemains, 0, 0);
    ASSERT_EQ(Crystals().size(), 1u);
    EXPECT_EQ(Crystals()[0]->mAnimaAmount, 19);

    // A value no worth could have, so the check below proves that the call wrote to it.
    float value = -1.0f;
    Building building;
    EXPECT_TRUE(mGame.GetRemainsValue(building, value));
    EXPECT_FLOAT_EQ(value, building.GetExperienceValue());
    VObject rock;
    EXPECT_FALSE(mGame.GetRemainsValue(rock, value));
    // For something that is not a creature the answer is an experience of 0.
    EXPECT_EQ(mGame.GetCreatureDeath(rock).experience, 0.0f);
}

// The set-up calls take any object and must check its class before touching effect fields. For the
// plain object it is enough that they return; the real explosion then shows that the size does
// arrive, unchanged at 1.5.
TEST_F(CreatureDeathTest, EffectsOfOtherClassesAreLeftAlone) {
    VObject plain;
    mGame.SetUpExplosion(plain, 2.0f);
    mGame.SetUpBloodyBits(plain, 1, 2.0f);
    auto* blast = static_cast<Explosion1*>(SpawnEffectAt("Explosion1"));
    mGame.SetUpExplosion(*blast, 1.5f);
    EXPECT_EQ(blast->mSize, 1.5f);
}

} // namespace
