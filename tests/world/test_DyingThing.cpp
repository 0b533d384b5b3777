// Deaths: taking over the dead object, the paths by kind of body (shrink, hide, explode), the
// leftover made once and only by the host, and the records.

#include "tests/world/SpawnTestSupport.h"
#include "world/DyingThing.h"
#include "world/ObjectFactory.h"
#include "world/ScenarioRecordSizes.h"

namespace {

// StartFromDead links the two objects by kDeadId, so the dead object and the thing that replaces
// it must be filed under different ids in the same database.
constexpr int32_t kDeadId = 30;
constexpr int32_t kDyingId = 31;
constexpr int32_t kDeathFrames = 35; // one second

class DyingThingTest : public SpawnFixture {
protected:
    // The leftover is made from this template; its 40 is the amount a crystal shows when the dead
    // object brought no value of its own.
    DyingThingTest() {
        auto* crystal = AddTemplate(new AnimaCrystal, "Crystal");
        crystal->mAnimaAmount = 40;
    }

    // The bits are added to those the constructor set. Player 3, scale 2, heading 1.5 and the
    // float bit are unlike what AddDying gives its object, so finding them there proves a
    // takeover.
    VObject* AddDead(uint32_t bits = 0, const char* name = "Grunt") {
        auto* dead = Add(new VObject, kDeadId, 3, Vector3(70, 80, 5));
        dead->ObjectTypeBits |= bits;
        dead->mName = name;
        dead->vs.mScale = Vector3(2, 2, 2);
        dead->vs.mHeading = 1.5f;
        dead->vs.mPlacement = VObject::kFloatOnWater;
        return dead;
    }
    // Without an animator there is no death motion to wait for, which sends the object down the
    // path where the death is over as soon as it starts.
    DyingThing* AddDying(bool withAnimation = true, float duration = 10.0f) {
        auto* dying = Add(new DyingThing, kDyingId, 0);
        dying->mSpawnClass = "Crystal";
        dying->s.mDuration = duration;
        dying->s.mCollisionRadius = 10.0f;
        if (withAnimation) {
            auto animator = std::make_unique<ScriptedAnimator>();
            animator->AddMotion(DyingThing::kDeathAnimation, kDeathFrames);
            dying->SetAnimator(std::move(animator));
        }
        return dying;
    }
    // The id has to be set before the message, because the handler looks the dead object up by it
    // and gives up when it finds none.
    void StartFromDead(DyingThing& dying) {
        dying.mDeadId = kDeadId;
        dying.HandleMessage(MsgInitVisuals, 0, 0);
    }
    // Ticks past the end of the death animation.
    void RunAnimation(DyingThing& dying) {
        // Twelve ticks of 0.1 s make 1.2 s, past the 35 frames that last one second, yet far short
        // of the default life of 10 s.
        for (int i = 0; i < 12; ++i)
            Tick(dying, 0.1f);
    }
};

TEST_F(DyingThingTest, ReadsTheLeftoverNameAfterTheVisiblePart) {
    const std::string record =
        ThingRecord(1, 0, 0).str() + VObjectPart().str() + Bytes().Field("Crystal").str();
    // Ties the record built here to the size table, so a field added to one and not to the other
    // stops the test before anything is read.
    ASSERT_EQ(int32_t(record.size()), GetScenarioRecordSize("DyingThing"));
    std::unique_ptr<GameThing> object(CreateObjectByName("DyingThing"));
    auto* dying = dynamic_cast<DyingThing*>(object.get());
    ASSERT_NE(dying, nullptr);
    EXPECT_EQ(dying->ObjectTypeBits & type_bits::kDyingThing, type_bits::kDyingThing);
    ASSERT_EQ(Read(*dying, record), 1);
    EXPECT_STREQ(dying->mSpawnClass.GetText(), "Crystal");
    // The last 32 bytes hold the leftover's name; without them the read must report failure with
    // 0.
    std::unique_ptr<GameThing> cut(CreateObjectByName("DyingThing"));
    EXPECT_EQ(Read(*cut, record.substr(0, record.size() - 32)), 0);
}

TEST_F(DyingThingTest, ACloneKeepsOnlyTheLeftoverName) {
    DyingThing dying;
    dying.mSpawnClass = "Crystal";
    // Each field gets a value other than its default, mShrink included, whose default is 1. A
    // field copied by mistake would therefore show in the clone.
    dying.mDying = 1, dying.mHidden = 1, dying.mShrink = 0, dying.mSpawned = 1;
    dying.mDeadId = 4, dying.mLeftoverAnima = 9;
    std::unique_ptr<GameThing> clone(dying.Clone());
    auto* copy = dynamic_cast<DyingThing*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->mSpawnClass.GetText(), "Crystal");
    // The flags are 0 or 1, so the sum is 0 just when none of the three was carried over.
    EXPECT_EQ(copy->mDying + copy->mHidden + copy->mSpawned, 0);
    EXPECT_EQ(copy->mShrink, 1);
    EXPECT_EQ(copy->mDeadId, 0u);
    EXPECT_EQ(copy->mLeftoverAnima, 0);
}

TEST_F(DyingThingTest, StateRecordsRoundTripAndRefuseACutOne) {
    DyingThing dying;
    dying.mStartDuration = 4.0f;
    dying.mStartScale = Vector3(1, 2, 3);
    dying.mDying = 1;
    dying.mDeadId = 77;
    dying.mSpawnClass = "Crystal";
    dying.mLeftoverAnima = -2;
    // The order of the fields is the format itself: start duration, start scale, the dying flag
    // widened to 32 bits, the dead object's id, then the leftover's name.
    const std::string head = Bytes().F32(4).Vec({1, 2, 3}).U32(1).U32(77).Text("Crystal").str();
    for (int write : {MsgWriteNetworkState, MsgWriteState}) {
        std::string bytes = WrittenBy(dying, write);
        // The amount -2 is stored as a signed 16-bit little-endian number, hence fe ff. Just the
        // front of the record is compared here; the offset check below covers the rest by
        // demanding that reading ends where writing did.
        ASSERT_EQ(bytes.substr(0, head.size() + 2), head + std::string("\xfe\xff", 2));
        DyingThing copy;
        Buffer in(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        // Each read message is numbered one above its write message, so write + 1 reads back what
        // was just written.
        EXPECT_NE(copy.HandleMessage(write + 1, reinterpret_cast<intptr_t>(&in), 0), -1);
        EXPECT_EQ(copy.mDeadId, 77u);
        EXPECT_EQ(copy.mDying, 1);
        EXPECT_EQ(copy.mLeftoverAnima, -2);
        EXPECT_STREQ(copy.mSpawnClass.GetText(), "Crystal");
        EXPECT_EQ(in.GetOffset(), bytes.size());
    }
    // The cuts fall in three kinds of field: byte 10 lies inside the start scale, which fills
    // bytes 4 to 15, the next inside the name's text, and the last between the two bytes of the
    // amount.
    for (size_t cut : {size_t(10), head.size() - 3, head.size() + 1}) {
        std::string bytes = head + "\xfe\xff";
        DyingThing copy;
        Buffer in(reinterpret_cast<uint8_t*>(bytes.data()), cut);
        EXPECT_EQ(copy.HandleMessage(MsgReadState, reinterpret_cast<intptr_t>(&in), 0), 0) << cut;
    }
}

TEST_F(DyingThingTest, WithoutItsDeadObjectItRemovesItselfAndStops) {
    DyingThing* dying = AddDying();
    // No object has id 99. The start must then end before any of its effects: no dying flag, no
    // invulnerability and no leftover.
    dying->mDeadId = 99;
    dying->HandleMessage(MsgInitVisuals, 0, 0);
    EXPECT_FALSE(dying->s.mbActive);
    EXPECT_EQ(dying->mDying, 0);
    EXPECT_EQ(dying->mInvulnerableTime, -1.0f);
    EXPECT_TRUE(Made("Crystal").empty());
}

TEST_F(DyingThingTest, TakesOverTheDeadObjectsPlaceAndPlaysTheDeath) {
    VObject* dead = AddDead();
    DyingThing* dying = AddDying();
    StartFromDead(*dying);
    EXPECT_EQ(dying->s.mPosition, dead->s.mPosition);
    EXPECT_EQ(dying->vs.mScale, Vector3(2, 2, 2));
    EXPECT_EQ(dying->mStartScale, Vector3(2, 2, 2));
    EXPECT_EQ(dying->vs.mHeading, 1.5f);
    // Masked, because the comparison is about this one bit and the object may carry other
    // placement bits.
    EXPECT_EQ(dying->vs.mPlacement & VObject::kFloatOnWater, VObject::kFloatOnWater);
    EXPECT_EQ(dying->mDying, 1);
    EXPECT_EQ(dying->mAnimation, DyingThing::kDeathAnimation);
    EXPECT_EQ(dying->mStartDuration, 10.0f);
    EXPECT_EQ(dying->mInvulnerableTime, 10000.0f);
    // Its life is held while the death plays.
    Tick(*dying, 0.5f);
    // The two ticks last 0.8 s, less than the one-second death. Had both been charged, the life
    // would be 9.2; it is 9.7 because it is put back to 10 before the second tick's 0.3 comes off.
    Tick(*dying, 0.3f);
    EXPECT_FLOAT_EQ(dying->s.mDuration, 9.7f);
}

// The first three fields set up the dead object and the game's answer about its death. The others
// are what must hold directly after the start, before a single tick.
struct DeathCase {
    const char* name;
    uint32_t bits;
    CreatureDeath death;
    uint8_t hidden, shrink, explode;
    bool leftoverAtStart;
};

class DeathPaths : public DyingThingTest, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(DeathPaths, TheBodysKindDecidesShrinkHideExplodeAndWhenTheLeftoverComes) {
    const DeathCase& c = GetParam();
    VObject* dead = AddDead(c.bits, c.name);
    // The fake game finds the answer by the object's address, and it must be in place before the
    // start, since the flags checked below are already decided there.
    mSpawnGame.mDeaths[dead] = c.death;
    AddEffectTemplate("Explosion1");
    AddEffectTemplate("BloodyBits");
    DyingThing* dying = AddDying();
    StartFromDead(*dying);
    EXPECT_EQ(dying->mHidden, c.hidden);
    EXPECT_EQ(dying->mShrink, c.shrink);
    EXPECT_EQ(dying->mExplode, c.explode);
    EXPECT_EQ(Made("Crystal").size(), c.leftoverAtStart ? 1u : 0u);

    RunAnimation(*dying);
    EXPECT_EQ(dying->mDying, 0);
    // Whether the leftover came at the start or at the end, there is one in total, so the end of
    // the death must not repeat what the start has done.
    EXPECT_EQ(Made("Crystal").size(), 1u);
    const float radius = dying->GetCollisionRadius();
    // The explosion comes before the blood, and both sizes follow the collision radius: 0.08 times
    // it for the explosion, 3 times for the blood.
    const std::vector<std::string> burst = {"explosion " + std::to_string(radius * 0.08f),
                                            "blood 3 " + std::to_string(radius * 3.0f)};
    EXPECT_EQ(mSpawnGame.mEffects, c.explode ? burst : std::vector<std::string>{});
    // Without shrinking the body is hidden from the end of the death on.
    Tick(*dying, 0.1f);
    EXPECT_EQ(dying->mHidden, c.shrink ? c.hidden : 1);
}

// The object without the creature bit neither shrinks nor explodes. A plain creature shrinks,
// unless the game answers 3, which makes it explode, as the name Human does by itself. The row
// index is added to the name because Grunt occurs several times and test names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DeathPaths,
    ::testing::Values(
        DeathCase{"Rock", 0, {}, 0, 0, 0, false},
        DeathCase{"Grunt", type_bits::kCreature, {}, 0, 1, 0, false},
        DeathCase{"Grunt", type_bits::kCreature, {0, 1, true}, 1, 1, 0, false},
        DeathCase{"Grunt", type_bits::kCreature, {0, 3, false}, 0, 0, 1, false},
        DeathCase{"Human", type_bits::kCreature, {}, 0, 0, 1, true},
        DeathCase{"Probe", type_bits::kCreature, {}, 0, 1, 0, true},
        DeathCase{"Crawly", type_bits::kCreature | type_bits::kCrawler, {}, 0, 1, 0, true},
        DeathCase{"Walker", type_bits::kCreature | type_bits::kStrider, {}, 0, 1, 0, true}),
    [](const auto& info) { return std::string(info.param.name) + std::to_string(info.index); });

TEST_F(DyingThingTest, AShrinkingBodySpreadsAndFlattensOverTheRestOfItsLife) {
    AddDead(type_bits::kCreature);
    DyingThing* dying = AddDying(true, 11.0f);
    StartFromDead(*dying);
    RunAnimation(*dying); // 1.2 s; the life is held at 11 until the death ends
    ASSERT_EQ(dying->mDying, 0);
    // Half the life gone: 1.25 times as wide, half as high.
    dying->s.mDuration = 5.5f;
    // A tick of zero seconds updates the scale without using up life. With 5.5 of 11 left, the
    // width is 2 * (1 + 0.5 * 0.5) = 2.5 and the height 2 * 0.5 = 1.
    Tick(*dying, 0.0f);
    EXPECT_FLOAT_EQ(dying->vs.mScale.x, 2.5f);
    EXPECT_FLOAT_EQ(dying->vs.mScale.y, 2.5f);
    EXPECT_FLOAT_EQ(dying->vs.mScale.z, 1.0f);
    // At the very end it is flat, never turned inside out.
    dying->s.mDuration = -0.01f;
    // The share of life left is held at 0 here. Taken as it is, -0.01 would give a negative height
    // and a width slightly over 3.
    Tick(*dying, 0.0f);
    EXPECT_FLOAT_EQ(dying->vs.mScale.x, 3.0f);
    EXPECT_EQ(dying->vs.mScale.z, 0.0f);
}

TEST_F(DyingThingTest, WithoutADeathAnimationTheLeftoverComesAtOnceAndOnlyOnce) {
    VObject* dead = AddDead(type_bits::kCreature | type_bits::kFloater);
    mSpawnGame.mDeaths[dead] = CreatureDeath{57.9f, 0, false};
    DyingThing* dying = AddDying(false);
    StartFromDead(*dying);
    EXPECT_EQ(dying->mDying, 0);
    ASSERT_EQ(Made("Crystal").size(), 1u);
    // The game's value 57.9 replaces the template's 40 and loses its fraction on the way to a
    // whole amount.
    EXPECT_EQ(static_cast<AnimaCrystal*>(Made("Crystal")[0])->mAnimaAmount, 57);
    EXPECT_EQ(mSpawnGame.mAnnounced, std::vector<std::string>{"Crystal"});
}

TEST_F(DyingThingTest, TheLeftoverIsMadeOnlyByTheHostAndOnlyFromATemplateThatExists) {
    AddDead();
    // As a client the object still goes through its death, but making the leftover is left to the
    // host.
    mServer.mServer = false;
    StartFromDead(*AddDying(false));
    EXPECT_TRUE(Made("Crystal").empty());

    mServer.mServer = true;
    GameThing* clientsDying = mObjects.Find(kDyingId);
    // The second dying object uses the same id, so the first must leave the database before it is
    // deleted and before the next is added.
    mObjects.RemoveObject(clientsDying);
    delete clientsDying;
    DyingThing* dying = AddDying(false);
    dying->mSpawnClass = "Shards";
    StartFromDead(*dying);
    EXPECT_TRUE(mLog.Contains("no template Shards")) << mLog.GetText();
    // A crystal keeps its own amount when the dead had no value.
    dying->mSpawnClass = "Crystal";
    // Clearing the flag lets the same object try again, whatever the attempt with the unknown
    // template left in it.
    dying->mSpawned = 0;
    StartFromDead(*dying);
    ASSERT_EQ(Made("Crystal").size(), 1u);
    EXPECT_EQ(static_cast<AnimaCrystal*>(Made("Crystal")[0])->mAnimaAmount, 40);
}

TEST_F(DyingThingTest, WithoutItsEffectTemplatesTheBurstIsLeftOut) {
    // The name Human leads to the exploding path, as in DeathPaths, so the missing templates are
    // what keeps the burst away.
    AddDead(type_bits::kCreature, "Human");
    DyingThing* dying = AddDying();
    StartFromDead(*dying);
    RunAnimation(*dying);
    EXPECT_TRUE(mSpawnGame.mEffects.empty());
    EXPECT_TRUE(mLog.Contains("No effect template Explosion1"));
}

TEST_F(DyingThingTest, DestroyedSceneryHandsItsLookToItsRemainsWhichVanishAndLeaveACrystal) {
    auto* remains = AddTemplate(new DyingThing, "RockRemains");
    remains->mSpawnClass = "Crystal";
    remains->s.mDuration = 3.0f;
    VObject* rock = AddDead(0, "Rock");
    rock->mRemainsName = "RockRemains";
    rock->vs.mCurHitPoints = rock->vs.mTotalHitPoints = 10;
    rock->vs.mResistance[0] = 255; // every point of damage passes
    // The amount sits above the low byte and the damage type in it: 50 points of type 0, enough
    // for the rock's 10 hit points.
    rock->HandleMessage(MsgDamage, 50 << 8, 0);
    const std::vector<GameThing*> made = Made("RockRemains");
    ASSERT_EQ(made.size(), 1u);
    auto* dying = static_cast<DyingThing*>(made[0]);
    EXPECT_EQ(dying->s.mPosition, rock->s.mPosition);
    EXPECT_EQ(dying->vs.mScale, rock->vs.mScale);
    EXPECT_EQ(dying->s.mPlayerId, 3);
    // The remains have no animator, so their death ends at once and the crystal is there before
    // the first tick.
    EXPECT_EQ(Made("Crystal").size(), 1u);
    Tick(*dying, 0.1f);
    EXPECT_EQ(dying->mHidden, 1);
    // Forty ticks add 4 s, longer than the 3 s of life set on the template, so the hidden remains
    // have run out by then.
    for (int i = 0; i < 40; ++i)
        Tick(*dying, 0.1f);
    EXPECT_FALSE(dying->s.mbActive);
}

} // namespace
