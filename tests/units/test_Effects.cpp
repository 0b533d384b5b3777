// Special effects: their state records, their indifference to damage, particle counts scaled by
// the detail setting, the explosion looks, the sprays' set-up and removal, and the anima burst.

#include "tests/units/EffectTestSupport.h"
#include "units/Explosions.h"
#include "units/Gore.h"
#include "units/Halo.h"
#include "units/Sprays.h"
#include "units/UnitWorldGame.h"

#include <memory>

namespace {

// Exercises the effect classes in two ways: as bare objects on the stack that are set up by hand,
// and as spawned objects that the fixture's world holds. The results are read straight from public
// fields and from the fountain each effect owns. Tests that spawn a kind add its template first,
// then tick it or send it messages. The detail setting, the alpha setting and the current world
// game are shared by all effects, so each test that depends on one sets it before building
// anything.
class EffectsTest : public EffectFixture {};

// The expected prefix is four bytes of id, one flag byte and then, only under flag 1, the text.
// "boom" takes five bytes, one more than its letters, which gives the 10 and the 5 subtracted at
// the end.
TEST_F(EffectsTest, StateRecordWritesTheNameOnlyWhenThereIsOne) {
    Explosion1 effect;
    effect.mAttachedId = 0x01020304;
    const std::string unnamed = WrittenBy(effect, MsgWriteState);
    EXPECT_EQ(unnamed.substr(0, 5), Bytes().U32(0x01020304).U8(0).str());

    effect.mEffectName = "boom";
    const std::string named = WrittenBy(effect, MsgWriteState);
    EXPECT_EQ(named.substr(0, 10), Bytes().U32(0x01020304).U8(1).Text("boom").str());
    // Everything after the effect's own fields is the visible object's record.
    EXPECT_EQ(named.size() - 10, unnamed.size() - 5);
}

// Both pairs of messages, full state and network state, are taken through the same round trip.
TEST_F(EffectsTest, StateRecordReadsBackAndACutRecordFailsWithALogLine) {
    for (int id : {MsgWriteState, MsgWriteNetworkState}) {
        Explosion1 source;
        source.mAttachedId = 77;
        source.mEffectName = "smoke";
        Buffer buffer(4096);
        source.HandleMessage(id, reinterpret_cast<intptr_t>(&buffer), 0);
        const size_t size = buffer.GetOffset();
        buffer.Rewind();
        Explosion1 copy;
        // The read message is numbered one above its write message, so this line depends on the
        // two staying adjacent.
        copy.HandleMessage(id + 1, reinterpret_cast<intptr_t>(&buffer), 0);
        EXPECT_EQ(copy.mAttachedId, 77);
        EXPECT_EQ(std::string(copy.mEffectName.GetText()), "smoke");
        // The reader must stop exactly where the writer stopped. A field read but not written, or
        // the reverse, would shift whatever follows in the same buffer.
        EXPECT_EQ(buffer.GetOffset(), size);
    }
    WorldLogCapture log;
    // Three bytes cannot hold the four-byte id, so the record breaks off inside its first field.
    Buffer cut(3);
    cut.WriteU8(1), cut.WriteU8(2), cut.WriteU8(3);
    cut.Rewind();
    Explosion1 effect;
    effect.mAttachedId = 5;
    EXPECT_EQ(effect.HandleMessage(MsgReadState, reinterpret_cast<intptr_t>(&cut), 0), 0);
    // A failed read leaves the old id in place instead of storing a half-read one.
    EXPECT_EQ(effect.mAttachedId, 5);
    EXPECT_TRUE(log.Contains("SpecialFx")) << log.GetText();
}

TEST_F(EffectsTest, NoEffectTakesDamage) {
    for (const char* name :
         {"SpecialFx", "Explosion1", "AcidExplosion", "EnergyBallExplosion", "Lightning2Explosion",
          "FountainSpray", "AnimaBurst", "Debris", "BloodyBits", "Gibs", "Halo"}) {
        std::unique_ptr<GameThing> effect(CreateObjectByName(name));
        ASSERT_NE(effect, nullptr) << name;
        EXPECT_TRUE(effect->mTypeBits2 & type_bits::kSpecialFx) << name;
        auto& visible = static_cast<VObject&>(*effect);
        // The hit points are raised to 100 so that a loss would show; the cast to VObject requires
        // every name in the list to be a visible object.
        visible.vs.mTotalHitPoints = visible.vs.mCurHitPoints = 100;
        // The first argument carries 50 above a low byte of 1, which makes 12801. The message must
        // return 0 as well as leave the hit points alone.
        EXPECT_EQ(effect->HandleMessage(MsgDamage, (50 << 8) | 1, 9), 0) << name;
        EXPECT_EQ(visible.vs.mCurHitPoints, 100) << name;
    }
}

TEST_F(EffectsTest, ParticleCountsFollowTheDetailSettingTruncatedInSinglePrecision) {
    // Setting 6 is 0.7f, just below 0.7: 70 of its particles are 49 in single precision, where
    // double precision would give 48.
    struct Row {
        int setting;
        int32_t spray, debris, blood, burst;
    };
    // Each count is the full count at setting 9 times (setting + 1) / 10, with the fraction
    // dropped. At setting 1 the factor is 0.2, so the 12 blood particles become 2.4 and then 2,
    // while the 150 of the spray become 30.
    const Row rows[] = {{0, 15, 10, 1, 7},   {1, 30, 20, 2, 14},   {4, 75, 50, 6, 35},
                        {6, 105, 70, 8, 49}, {8, 135, 90, 10, 63}, {9, 150, 100, 12, 70}};
    for (const Row& row : rows) {
        // The setting has to come before the Setup calls, since the counts are checked as those
        // calls leave them.
        SetDetailSetting(row.setting);
        FountainSpray spray;
        spray.Setup(1);
        Debris debris;
        debris.Setup();
        BloodyBits blood;
        blood.Setup(2, 10.0f, false, 0.0f);
        AnimaBurst burst;
        burst.Setup(0);
        EXPECT_EQ(spray.mFountain.GetParticleCount(), row.spray) << row.setting;
        EXPECT_EQ(debris.mFountain.GetParticleCount(), row.debris) << row.setting;
        EXPECT_EQ(blood.mFountain.GetParticleCount(), row.blood) << row.setting;
        EXPECT_EQ(burst.mFountain.GetParticleCount(), row.burst) << row.setting;
        // The spray's lifetime shrinks by the same factor as its count: 5.0 at setting 9, but 0.5
        // at setting 0.
        EXPECT_FLOAT_EQ(spray.mFountain.mLifetime, EffectsDetailFactor * 5.0f);
    }
}

// No Setup is called here: spawning alone must leave these kinds built, with their look, size and
// particles already in place.
TEST_F(EffectsTest, SelfBuildingKindsBuildOnTheirVisualSetUpAndStepOnTicks) {
    SetDetailSetting(9);
    AddEffectTemplate("Explosion1");
    AddEffectTemplate("AcidExplosion");
    AddEffectTemplate("EnergyBallExplosion");
    auto* plain = dynamic_cast<Explosion1*>(SpawnEffectAt("Explosion1"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->mLook, ExplosionLook::Explosion);
    EXPECT_EQ(plain->mSize, Explosion1::kDefaultSize);
    EXPECT_STREQ(ExplosionTexture(plain->mLook), "explosion_anim");

    auto* acid = dynamic_cast<AcidExplosion*>(SpawnEffectAt("AcidExplosion"));
    ASSERT_NE(acid, nullptr);
    EXPECT_EQ(acid->mFountain.GetParticleCount(), 10); // fixed, whatever the detail
    Tick(*acid, 0.1f);
    EXPECT_FLOAT_EQ(acid->mAge, 0.1f);
    // The fountains look at the viewer after a tick.
    EXPECT_EQ(acid->mFountain.mViewerPosition, mViewer.s.mPosition);

    auto* burst = dynamic_cast<EnergyBallExplosion*>(SpawnEffectAt("EnergyBallExplosion"));
    ASSERT_NE(burst, nullptr);
    // Two steps of 0.5 bring the burst to an age of one second, and only then is its downward
    // acceleration read. The test says nothing about the value before that.
    Tick(*burst, 0.5f);
    Tick(*burst, 0.5f);
    EXPECT_FLOAT_EQ(burst->mFountain.mAcceleration.z, -9.81f);
}

TEST_F(EffectsTest, ExplosionLooksNameTheirTextures) {
    const std::pair<ExplosionLook, const char*> looks[] = {
        {ExplosionLook::Explosion, "explosion_anim"},
        {ExplosionLook::GreenBlast, "green_blast_anim"},
        {ExplosionLook::BlueBlast, "blue_blast_anim"},
        {ExplosionLook::RedBlast, "red_blast_anim"},
        {ExplosionLook::YellowBlast, "yellow_blast_anim"},
        {ExplosionLook::Smoke, "smoke_grey_anim"}};
    for (const auto& [look, texture] : looks)
        EXPECT_STREQ(ExplosionTexture(look), texture);
}

TEST_F(EffectsTest, TexturesTakeTheFormOfTheAlphaSetting) {
    GetObjectVisualSettings().alphaTextures = true;
    EXPECT_STREQ(EffectTextureName("blip_anim").GetText(), "blip_anim.tga");
    EXPECT_STREQ(EffectTextureName("white_particles.tga").GetText(), "white_particles.tga");
    GetObjectVisualSettings().alphaTextures = false;
    EXPECT_STREQ(EffectTextureName("blip_anim").GetText(), "blip_anim.bmp");
    EXPECT_STREQ(EffectTextureName("white_particles.tga").GetText(), "white_particles.tga");
}

TEST_F(EffectsTest, RemovedSpraysStopEmittingAndTakeTheirCompanionAlong) {
    AddEffectTemplate("FountainSpray");
    auto* spray = dynamic_cast<FountainSpray*>(SpawnEffectAt("FountainSpray"));
    ASSERT_NE(spray, nullptr);
    // This call adds a second spray, the companion, and the first one remembers it by id.
    spray->SpawnForObject(4);
    const std::vector<FountainSpray*> sprays = InWorld<FountainSpray>();
    ASSERT_EQ(sprays.size(), 2u);
    // The order in which the world lists the two sprays is not relied on; the companion is
    // whichever one is not the spray spawned above.
    FountainSpray* companion = sprays[0] == spray ? sprays[1] : sprays[0];
    EXPECT_EQ(companion->mSceneryKind, 6);
    EXPECT_EQ(spray->mCompanionId, companion->s.mId);
    EXPECT_EQ(spray->mFountain.mContinuous, 1);

    // Both ids are copied now because the pointers must not be used once the purge has taken the
    // objects out of the world.
    const int32_t companionId = companion->s.mId;
    const int32_t sprayId = spray->s.mId;
    mObjects.MarkForRemoval(spray);
    // Only the spray was marked, yet this single purge has to take the companion too, so removing
    // the spray must pass the removal on while the purge runs.
    mObjects.PurgeRemoved(true);
    EXPECT_EQ(mObjects.Find(sprayId), nullptr);
    EXPECT_EQ(mObjects.Find(companionId), nullptr);
}

TEST_F(EffectsTest, AnimaBurstKeepsItsSpriteForAnUnknownColour) {
    AnimaBurst burst;
    burst.Setup(1);
    EXPECT_EQ(burst.mColour, 1);
    // Colour 7 is not known, so Setup keeps colour 1 from the call before; a known colour given to
    // Restart does replace it.
    burst.Setup(7);
    EXPECT_EQ(burst.mColour, 1);
    burst.Restart(2);
    EXPECT_EQ(burst.mColour, 2);
    EXPECT_TRUE(burst.mFountain.IsActive());
    // The burst was never put in the world, so the removal message is sent by hand. It must switch
    // off continuous emission.
    burst.HandleMessage(MsgRemoved, 0, 0);
    EXPECT_EQ(burst.mFountain.mContinuous, 0);
}

} // namespace

namespace {

TEST_F(EffectsTest, TheGamesSetUpHooksReachTheEffectKinds) {
    UnitWorldGame game(&mObjects);
    game.mViewpoint = &mViewer;
    // The shared world game now points at a local object, so the last line of the test has to put
    // the fixture's recorder back before that object is destroyed.
    SetWorldGame(&game);
    for (const char* name : {"Gibs", "FountainSpray", "Debris", "Explosion1", "BloodyBits"})
        AddEffectTemplate(name);
    // Full detail keeps the counts below unscaled: 80 for the smoke, 150 for the spray and 100 for
    // the debris.
    SetDetailSetting(9);

    auto* gibs = static_cast<Gibs*>(SpawnEffectAt("Gibs"));
    game.SetUpGibs(*gibs, 1, 5, 30.0f);
    EXPECT_EQ(gibs->mChunkCount, 5);
    EXPECT_EQ(gibs->mGoreKind, 1);

    auto* smoke = static_cast<FountainSpray*>(SpawnEffectAt("FountainSpray"));
    game.SetUpSpray(*smoke, 5);
    EXPECT_EQ(smoke->mSceneryKind, 5);
    EXPECT_EQ(smoke->mFountain.GetParticleCount(), 80);
    auto* spray = static_cast<FountainSpray*>(SpawnEffectAt("FountainSpray"));
    // The 2 given to this hook is not a scenery kind: the spray stays at kind 0 with its full 150
    // particles, whereas SetUpSpray above stores its 5 as the kind.
    game.SetUpFountainSpray(*spray, 2);
    EXPECT_EQ(spray->mSceneryKind, 0);
    EXPECT_EQ(spray->mFountain.GetParticleCount(), 150);

    auto* debris = static_cast<Debris*>(SpawnEffectAt("Debris"));
    game.SetUpDebris(*debris);
    EXPECT_EQ(debris->mFountain.GetAliveCount(), 100); // the eruption: every particle out
    game.StopDebris(*debris);
    EXPECT_EQ(debris->mFountain.mPaused, 1);

    auto* blast = static_cast<Explosion1*>(SpawnEffectAt("Explosion1"));
    // Spawning has already built the blast with its default look and size, so the hook must
    // replace both.
    game.SetUpSmoke(*blast, 0.5f);
    EXPECT_EQ(blast->mLook, ExplosionLook::Smoke);
    EXPECT_EQ(blast->mSize, 0.5f);

    // Objects of other classes are left alone.
    GameThing plain;
    // A plain GameThing has none of the fields these hooks fill, so they must check the class
    // before they touch it. There is nothing to compare afterwards; getting past the two calls is
    // the test.
    game.SetUpGibs(plain, 1, 5, 30.0f);
    game.SetUpDebris(plain);
    SetWorldGame(&mRecording);
}

} // namespace
