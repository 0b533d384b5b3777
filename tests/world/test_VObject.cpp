// Visible objects: their scenario record, damage, drowning, heading and facing, animation.

#include "models/MotionTable.h"
#include "tests/world/VisibleTestSupport.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr float kTwoPi = 6.283185307178f;

// Packs the amount above the low byte and the type into it: 2014 of type 3 gives 2014 x 256 + 3 =
// 515587. The shift is done unsigned because healing passes negative amounts; -50 gives -12800.
// The type must fit in 0 to 255 or it would spill into the amount.
int32_t DamageValue(int32_t amount, int type = 0) {
    return int32_t(uint32_t(amount) << 8) | type;
}

using VObjectRecord = VisibleFixture;

// Current hit points are taken from the record only when they lie above zero and not above the
// total; 0, -3 and 150 of 100 all become the full 100.
TEST_F(VObjectRecord, HitPointsAndResistancesComeFromTheRecordByTheirRules) {
    const struct {
        int32_t current, total, expected;
    } hitPoints[] = {{0, 100, 100}, {150, 100, 100}, {40, 100, 40}, {-3, 100, 100}};
    for (const auto& c : hitPoints) {
        VObjectPartFields f;
        f.current = c.current;
        f.total = c.total;
        VObject object;
        ASSERT_EQ(Read(object, ThingRecord(1, 0, 0).str() + VObjectPart(f).str()), 1);
        EXPECT_EQ(object.vs.mCurHitPoints, c.expected) << c.current << "/" << c.total;
    }
    // The stored byte is the share of damage let through, so it runs against the percentage: 5 %
    // resisted leaves 0.95 x 255 = 242.25, cut to 242. Percentages outside 0 to 100 are held to
    // the ends, or the byte would wrap.
    const struct {
        float percent;
        int expected;
    } resistances[] = {{100.0f, 0}, {-50.0f, 255}, {5.0f, 242}, {0.0f, 255}, {150.0f, 0}};
    for (const auto& c : resistances)
        EXPECT_EQ(ResistanceFromPercent(c.percent), c.expected) << c.percent;
}

TEST_F(VObjectRecord, FieldsLandWhereTheLayoutPutsThem) {
    VObjectPartFields f;
    f.heading = 1.5f;
    f.numRsrc = 3;
    f.follow = 1;
    f.floats = 1;
    f.selectable = 1;
    f.shadow = "blob";
    f.lightMode = 2;
    f.shadowMode = 1;
    f.remains = "Crystal";
    f.motionSet = "crawler";
    f.lod[2] = 900.0f;
    f.resistance[10] = 100.0f;
    VObject object;
    ASSERT_EQ(Read(object, ThingRecord(1, 0, 0).str() + VObjectPart(f).str()), 1);
    EXPECT_EQ(object.vs.mHeading, 1.5f);
    EXPECT_EQ(object.vs.mNumRsrc, 3);
    // Compared as a whole, so a stray flag fails as surely as a missing one.
    EXPECT_EQ(object.vs.mPlacement,
              VObject::kFollowTerrain | VObject::kFloatOnWater | VObject::kSelectable);
    EXPECT_STREQ(object.mShadowName.GetText(), "blob");
    EXPECT_EQ(object.mLightMode, 2);
    EXPECT_EQ(object.mShadowMode, 1);
    EXPECT_STREQ(object.mRemainsName.GetText(), "Crystal");
    EXPECT_STREQ(object.mMotionSetName.GetText(), "crawler");
    EXPECT_EQ(object.vs.mLodDistance[2], 900.0f);
    // The record holds percentages and the object holds pass-through bytes: 100 % in the last slot
    // is stored as 0, while the slot left alone reads 255, full damage.
    EXPECT_EQ(object.vs.mResistance[10], 0);
    EXPECT_EQ(object.vs.mResistance[0], 255);
}

// A read returns 1 on success and 0 on failure. Light mode 4 and shadow mode 3 are refused, not
// clamped as hit points and resistances are, and a record that ends early fails as well.
TEST_F(VObjectRecord, BadModesAndShortRecordsFailTheRead) {
    const std::string base = ThingRecord(1, 0, 0).str();
    VObjectPartFields badLight, badShadow;
    badLight.lightMode = 4;
    badShadow.shadowMode = 3;
    // The cuts are byte offsets into the visible object's own part, so they must move if fields
    // are added before them.
    const std::string good = VObjectPart().str();
    const std::pair<const char*, std::string> cases[] = {
        {"light mode 4", VObjectPart(badLight).str()},
        {"shadow mode 3", VObjectPart(badShadow).str()},
        {"cut inside the resistances", good.substr(0, 260)},
        {"cut before the selectable word", good.substr(0, 292)},
    };
    for (const auto& [what, part] : cases) {
        VObject object;
        EXPECT_EQ(Read(object, base + part), 0) << what;
    }
}

// Written bytes are compared with the bytes written by the copy that read them, so a field lost or
// misplaced on either side shows without listing the fields here.
TEST_F(VObjectRecord, StateRecordsRoundTripAndClearTheVisualsFlag) {
    VObjectPartFields f;
    f.shadow = "blob";
    f.display = "Big Rock";
    VObject object;
    ASSERT_EQ(Read(object, ThingRecord(7, 3, 4).str() + VObjectPart(f).str()), 1);
    // Values that a fresh object would not be expected to have, so that a copy which skipped them
    // would write different bytes.
    object.vs.mVisualsReady = 1;
    object.mGroupNumber = 3;
    object.mCloakTime = 2.5f;
    for (int id : {int(MsgWriteNetworkState), int(MsgWriteState)}) {
        const std::string written = WrittenBy(object, id);
        VObject copy;
        Buffer buffer(4096);
        // The record goes into the buffer behind its 16-bit length, and the buffer is rewound so
        // that the copy reads from the start.
        buffer.Write(uint16_t(written.size()), written.data());
        buffer.Rewind();
        // Each reading message has the number after its writing one, which lets one loop serve
        // both the network and the saved form.
        copy.HandleMessage(id + 1, reinterpret_cast<intptr_t>(&buffer), 0);
        EXPECT_EQ(copy.vs.mVisualsReady, 0);
        // Reading cleared the flag; it is put back to the original's value so that it cannot make
        // the second writing differ.
        copy.vs.mVisualsReady = 1;
        EXPECT_EQ(WrittenBy(copy, id), written) << id;
    }
    // The 104-byte block follows the saved-only prefix: icon, group, five countdowns.
    const std::string saved = WrittenBy(object, MsgWriteState);
    // The empty icon name still takes one byte, its terminator, so the group is at offset 1. The
    // two bytes, five countdowns of four bytes and the 104-byte block put the shadow name at 126.
    // The explicit length of 5 keeps the terminator in the expected string.
    EXPECT_EQ(saved[1], 3); // empty icon, then the group
    EXPECT_EQ(saved.substr(2 + 20 + 104, 5), std::string("blob\0", 5));
}

// A target with id 1, owned by player 1, with 100 hit points. Damage goes in through the message
// handler, so the tests cover unpacking, resistance, the attacker's factor and destruction
// together.
class Damage : public VisibleFixture {
protected:
    Damage() {
        mTarget = Add(new VObject, 1, 1);
        mTarget->vs.mTotalHitPoints = 100;
        mTarget->vs.mCurHitPoints = 100;
        mTarget->vs.mResistance.fill(255); // full damage, capped at 90 % at use
        // Links players 1 and 2. Without this entry player 2 would count as unlinked, and its hits
        // would do a tenth of the damage.
        mGame.mAlliances.insert({1, 2, 1});
    }
    // The attacker is an object's id, not a player's number. An id that finds no object, such as
    // 999, gets the full factor.
    void Hit(int32_t value, int32_t attacker) {
        mTarget->HandleMessage(MsgDamage, value, attacker);
    }
    VObject* mTarget;
};

// A blow of 100 is first cut to 90 by the cap on what passes. The full factor leaves 10; the tenth
// used for friendly and unlinked attackers takes 9 and leaves 91.
TEST_F(Damage, TheFactorFollowsWhoIsResponsible) {
    auto* enemy = Add(new VObject, 10, 2);
    auto* friendly = Add(new VObject, 11, 1);
    auto* traitor = Add(new VObject, 12, 1);
    // The traitor belongs to the target's own player, as the friendly object does; its creature
    // bit and its mood are what set it apart.
    traitor->ObjectTypeBits |= type_bits::kCreature;
    mGame.mMoods[traitor].traitor = true;
    auto* stranger = Add(new VObject, 13, 3); // not linked by the alliance bit
    const struct {
        const char* what;
        int32_t attacker;
        int32_t left;
    } cases[] = {
        {"hostile", 10, 10},         {"friendly", 11, 91}, {"traitor", 12, 10},
        {"unlinked player", 13, 91}, {"nobody", 999, 10},
    };
    for (const auto& c : cases) {
        // Restored for each case, so that the blows do not add up.
        mTarget->vs.mCurHitPoints = 100;
        Hit(DamageValue(100), c.attacker);
        EXPECT_EQ(mTarget->vs.mCurHitPoints, c.left) << c.what;
    }
    (void)enemy, (void)friendly, (void)stranger;
}

// Healing is damage with a negative amount. It is not scaled by resistance: 40 + 50 gives 90,
// where nine tenths of 50 would give 85. 80 + 50 stops at 100, and a target already at -5 stays
// there, so healing cannot bring back the destroyed.
TEST_F(Damage, HealingStopsAtTheTotalAndSparesTheDestroyed) {
    const struct {
        int32_t before, heal, after;
    } cases[] = {{40, 50, 90}, {80, 50, 100}, {-5, 50, -5}};
    for (const auto& c : cases) {
        mTarget->vs.mCurHitPoints = c.before;
        Hit(DamageValue(-c.heal), 0);
        EXPECT_EQ(mTarget->vs.mCurHitPoints, c.after) << c.before << " + " << c.heal;
    }
}

TEST_F(Damage, HeavyBlowsOfTypeThreeWearTheResistancesDown) {
    // 30 % of 255 is 76.5, stored as 76, so the share let through is 76 / 255 = 0.298 and not
    // exactly 0.3.
    mTarget->vs.mResistance.fill(ResistanceFromPercent(70.0f)); // 76: 30 % passes
    // Enough hit points to live through both blows, as destruction would get in the way of the
    // second check.
    mTarget->vs.mCurHitPoints = mTarget->vs.mTotalHitPoints = 5000;
    Hit(DamageValue(2014, 3), 0); // 2014 x 0.298 = 600 dealt
    EXPECT_EQ(mTarget->vs.mCurHitPoints, 4400);
    // The whole array wears down, not just the slot of the type that struck. The tolerance of 1
    // allows for rounding between byte and fraction.
    for (uint8_t r : mTarget->vs.mResistance)
        EXPECT_NEAR(r, 152, 1); // doubled
    // Doubling 255 gives 510, which would wrap to 254 in a byte; the cap has to come before the
    // value is stored.
    mTarget->vs.mResistance.fill(255);
    Hit(DamageValue(1000, 3), 0);
    for (uint8_t r : mTarget->vs.mResistance)
        EXPECT_EQ(r, 255); // capped at 1.0
}

// Slot 0 holds 51, a fifth of 255, and the rest hold 0, so the result tells which slot was used:
// 50 x 0.2 takes 10, an immune slot takes nothing, and the unresisted type takes 50 x 0.9 = 45.
// Types 11 and up must not index the array, whose last slot is 10.
TEST_F(Damage, TheLastTypePassesUnresistedAndUnknownTypesCountAsPlainDamage) {
    const struct {
        int type;
        int32_t after; // of 100, hit for 50
    } cases[] = {
        {0, 90},   // its own byte: a fifth passes
        {5, 100},  // immune
        {10, 100}, // immune: the last byte there is
        {11, 55},  // no byte: unresisted, at most nine tenths
        {12, 90},  // not a damage type: as type 0
        {200, 90},
    };
    for (const auto& c : cases) {
        mTarget->vs.mCurHitPoints = 100;
        mTarget->vs.mResistance.fill(0);
        mTarget->vs.mResistance[0] = 51;
        Hit(DamageValue(50, c.type), 0);
        EXPECT_EQ(mTarget->vs.mCurHitPoints, c.after) << "type " << c.type;
    }
}

TEST_F(Damage, IgnoredFromItselfWhileInvulnerableInactiveOrWithoutHitPoints) {
    // Id 1 is the target's own, so this blow comes from itself.
    Hit(DamageValue(50), 1);
    EXPECT_EQ(mTarget->vs.mCurHitPoints, 100);
    mTarget->SetInvulnerableTime(1.0f);
    Hit(DamageValue(50), 0);
    EXPECT_EQ(mTarget->vs.mCurHitPoints, 100);
    // The marker for no hit points must come through unchanged; subtracting from it would turn it
    // into an ordinary count.
    VObject fresh; // never given hit points
    fresh.HandleMessage(MsgDamage, DamageValue(50), 0);
    EXPECT_EQ(fresh.vs.mCurHitPoints, VObject::kNoHitPoints);
}

// The blow would leave 100 - 450 = -350, but off the host the count is held at 1, so a client does
// not destroy the object by itself. The update would remove a destroyed object, and the target is
// still found after it.
TEST_F(Damage, OnAClientHitPointsNeverFallBelowOne) {
    mServer.mServer = false;
    Hit(DamageValue(500), 0);
    EXPECT_EQ(mTarget->vs.mCurHitPoints, 1);
    mObjects.Update(0.0f);
    EXPECT_EQ(mObjects.Find(1), mTarget);
}

TEST_F(Damage, DestructionOnTheHostTellsTheKillerSpawnsRemainsAndRemoves) {
    auto* killer = Add(new ProbeThing, 10, 2);
    // With kill class 1 the kill is entered among the structure kills, under the killer's player,
    // 2.
    mTarget->vs.mKillClass = 1;
    mTarget->mRemainsName = "Shards"; // no such template: nothing is spawned
    // The capture has to exist before the blow, since the missing template is reported while the
    // blow is handled.
    WorldLogCapture log;
    Hit(DamageValue(200), 10);
    EXPECT_LE(mTarget->vs.mCurHitPoints, 0);
    EXPECT_EQ(killer->CountOf(MsgDamageDone), 1);
    EXPECT_EQ(killer->CountOf(MsgKilled), 1);
    EXPECT_EQ(mGame.mStructureKills, std::vector<int32_t>{2});
    // Destruction has two steps: the blow makes the target inactive, and the next update takes it
    // out of the database. The target can still be read in between, but must not be used after the
    // update.
    EXPECT_FALSE(mTarget->s.mbActive);
    EXPECT_TRUE(log.Contains("No remains template Shards")) << log.GetText();
    mObjects.Update(0.0f);
    EXPECT_EQ(mObjects.Find(1), nullptr);
}

// Remains are found by template name and appear where the target stood. They belong to player 0,
// not to the target's owner.
TEST_F(Damage, RemainsAreSpawnedFromTheirTemplateForArmyZero) {
    auto* shards = new VObject;
    shards->mName = "Shards";
    mObjects.AddTemplate(shards);
    mTarget->mRemainsName = "Shards";
    mTarget->SetPosition(Vector3(5.0f, 6.0f, 0.0f));
    Hit(DamageValue(200), 0);
    int found = 0;
    // Position and owner are checked with the name so that just the spawned copy counts; a second
    // copy would fail the test too.
    for (const GameThing* object : mObjects.GetAllObjects())
        if (object->mName == "Shards" && object->s.mPosition.x == 5.0f && object->s.mPlayerId == 0)
            ++found;
    EXPECT_EQ(found, 1);
}

// The time left over after a full second is carried on: 0.45 x 3 = 1.35 hurts once and leaves
// 0.35, and two more ticks reach 1.25 and hurt again. Starting over from zero would give one hurt
// in five ticks. The two hurts together take 72.
TEST_F(Damage, DrowningHurtsEachFullSecondUnderWaterUnlessItFloats) {
    mGround.mWater = 50.0f;
    // The top at height 10 is well below the water at 50, so the object is wholly under.
    mTarget->mBounds = Boundbox(Vector3(-5, -5, 0), Vector3(5, 5, 10));
    const struct {
        uint32_t placement;
        int32_t left;
    } cases[] = {{0, 28}, {VObject::kFloatOnWater, 100}};
    for (const auto& c : cases) {
        mTarget->vs.mPlacement = c.placement;
        mTarget->vs.mCurHitPoints = 100;
        // Clears the time carried over from the case before.
        mTarget->mDrownTime = 0.0f;
        for (int i = 0; i < 5; ++i)
            Tick(*mTarget, 0.45f); // over 1 s after the 3rd tick and after the 5th
        EXPECT_EQ(mTarget->vs.mCurHitPoints, c.left) << c.placement;
    }
    // The client's tick never drowns.
    mTarget->vs.mPlacement = 0;
    // The same five ticks that cost 72 on the host must cost nothing here.
    mTarget->vs.mCurHitPoints = 100;
    for (int i = 0; i < 5; ++i)
        Tick(*mTarget, 0.45f, MsgClientTick);
    EXPECT_EQ(mTarget->vs.mCurHitPoints, 100);
}

// The range is closed at both ends: 0 and a full turn are each left as they are, while 7 becomes
// about 0.717.
TEST(VObjectHeading, WrapsIntoOneTurnWithoutLooping) {
    const struct {
        float in, out;
    } cases[] = {{-0.5f, kTwoPi - 0.5f},
                 {7.0f, 7.0f - kTwoPi},
                 {kTwoPi, kTwoPi},
                 {0.0f, 0.0f},
                 {3.0f, 3.0f}};
    for (const auto& c : cases) {
        VObject object;
        object.SetHeading(c.in);
        EXPECT_NEAR(object.vs.mHeading, c.out, 1e-5f) << c.in;
    }
    // At 3e9 neighbouring floats are 256 apart, so taking off one turn changes nothing and a loop
    // doing so would never end. Infinities and NaN must also end up in range; a stored NaN would
    // fail both comparisons.
    for (float huge : {1e30f, -1e30f, 3e9f, INFINITY, -INFINITY, NAN}) {
        VObject object;
        object.SetHeading(huge);
        EXPECT_GE(object.vs.mHeading, 0.0f) << huge;
        EXPECT_LE(object.vs.mHeading, kTwoPi) << huge;
    }
}

// The second argument of IsFacing is the allowed angle in radians. Facing +y, a point along +x is
// about 1.571 away, outside 1.0 but inside 1.6. The object's own position has no direction and
// counts as faced even with no allowance.
TEST(VObjectHeading, FacingAndOrientationFollowTheHeading) {
    VObject object;
    object.SetPosition(Vector3(10.0f, 10.0f, 0.0f));
    object.SetHeading(std::numbers::pi_v<float> / 2.0f); // facing +y
    EXPECT_TRUE(object.IsFacing(Vector3(10.0f, 10.0f, 0.0f), 0.0f));
    EXPECT_TRUE(object.IsFacing(Vector3(10.0f, 50.0f, 0.0f), 0.0f));
    EXPECT_FALSE(object.IsFacing(Vector3(50.0f, 10.0f, 0.0f), 1.0f));
    EXPECT_TRUE(object.IsFacing(Vector3(50.0f, 10.0f, 0.0f), 1.6f));
    // With a level up vector only the heading is left, which turns the model's forward axis, +x,
    // to +y.
    object.OrientToUp(Vector3(0.0f, 0.0f, 1.0f));
    Vector3 forward;
    object.vs.mOrientation.Rotate(Vector3(1.0f, 0.0f, 0.0f), forward);
    EXPECT_NEAR(forward.x, 0.0f, 1e-5f);
    EXPECT_NEAR(forward.y, 1.0f, 1e-5f);
    // This up vector is not of unit length; the orientation uses its direction alone, so each
    // component comes out as the square root of a half.
    object.OrientToUp(Vector3(1.0f, 0.0f, 1.0f));
    Vector3 up;
    object.vs.mOrientation.Rotate(Vector3(0.0f, 0.0f, 1.0f), up);
    EXPECT_NEAR(up.x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(up.z, std::sqrt(0.5f), 1e-5f);
}

// The collision centre is the position plus the centre turned by the orientation as they stand
// at every move, whichever of them changed since the last, however it was written.
TEST(VObjectCollisionCentre, FollowsEveryChangeOfTheTurnAndTheCentre) {
    // Successive steps change the turn alone, the centre alone, both or neither, so an offset kept
    // from an earlier move must be renewed when either one differs.
    const struct {
        Quat orientation;
        Vector3 centre;
    } steps[] = {
        {Quat(), Vector3(0.0f, 0.0f, 0.0f)},
        {Quat(), Vector3(-0.0f, 0.0f, 0.0f)},
        {Quat(), Vector3(2.0f, 0.0f, 5.0f)},
        {Quat(Vector3(0.0f, 0.0f, 1.0f), 1.0f), Vector3(2.0f, 0.0f, 5.0f)},
        {Quat(Vector3(0.0f, 0.0f, 1.0f), 1.0f), Vector3(2.0f, 0.0f, 5.0f)},
        {Quat(Vector3(1.0f, 0.0f, 0.0f), 0.3f), Vector3(2.0f, 0.0f, 5.0f)},
        {Quat(Vector3(1.0f, 0.0f, 0.0f), 0.3f), Vector3(0.0f, 1.0f, 5.0f)},
        {Quat(0.0f, 0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 5.0f)}, // no turn: as the identity
        {Quat(), Vector3(0.0f, 0.0f, 0.0f)},
    };
    VObject object;
    float x = 0.0f;
    for (const auto& step : steps) {
        // Both fields are written directly, with no setter to take notice, so SetPosition itself
        // has to find out that they changed.
        object.vs.mOrientation = step.orientation;
        object.s.mCollisionCenter = step.centre;
        object.SetPosition(Vector3(x += 10.0f, 3.0f, 1.0f));
        Vector3 offset;
        step.orientation.Rotate(step.centre, offset);
        const Vector3 expected = object.s.mPosition + offset;
        // Compared bit for bit: a shortcut for an unchanged turn must give the very result of the
        // full rotation, not one close to it.
        EXPECT_EQ(std::memcmp(&object.mWorldCollisionCenter, &expected, sizeof(Vector3)), 0)
            << "step at x " << x;
    }
}

// Counts what the animation tells the object.
class AnimationProbe : public VObject {
public:
    // Notes the message and then passes it on, so the object's own handling still runs.
    int HandleMessage(int id, intptr_t arg1, intptr_t arg2) override {
        if (id == MsgAnimationTrigger)
            mTriggers.emplace_back(int32_t(arg1), int32_t(arg2));
        if (id == MsgAnimationFinished)
            ++mFinished;
        return VObject::HandleMessage(id, arg1, arg2);
    }
    // Motion number and trigger number, the triggers being counted from 1.
    std::vector<std::pair<int32_t, int32_t>> mTriggers;
    int mFinished = 0;
};

using Animation = VisibleFixture;

// Motion 3 ends at frame 10 and has triggers at frames 3 and 7. It refuses to be replaced while it
// plays; once it has ended the object is interruptible again, and motion 6 can start.
TEST_F(Animation, TriggersFireOnceAtTheirFramesAndTheEndIsAnnounced) {
    auto* object = Add(new AnimationProbe, 1, 0);
    auto animator = std::make_unique<ScriptedAnimator>();
    animator->AddMotion(3, 10, 3, 7);
    animator->AddMotion(6, 5);
    object->SetAnimator(std::move(animator));
    ASSERT_TRUE(object->SetAnimation(3, false, false));
    EXPECT_NEAR(object->mAnimLength, 10 * VObject::kFrameSeconds, 1e-6f);
    EXPECT_FALSE(object->SetAnimation(6, true, true)); // not interruptible
    // Fourteen ticks of one frame each run past the end at 10, so a trigger or an ending announced
    // twice would be counted.
    for (int i = 0; i < 14; ++i)
        Tick(*object, VObject::kFrameSeconds);
    const std::vector<std::pair<int32_t, int32_t>> expected = {{3, 1}, {3, 2}};
    EXPECT_EQ(object->mTriggers, expected);
    EXPECT_EQ(object->mFinished, 1);
    EXPECT_FALSE(object->mAnimPlaying);
    EXPECT_TRUE(object->mAnimInterruptible);
    EXPECT_TRUE(object->SetAnimation(6, true, true));
}

// Counts the calls a tick makes on it (motion look-ups aside) and the fetches of its model.
class WatchedAnimator : public ScriptedAnimator {
public:
    float Animate(float clock) override { return ++mReads, ScriptedAnimator::Animate(clock); }
    int32_t GetLevel() const override { return ++mReads, 1; }
    void SetLevel(int32_t) override { ++mReads; }
    void SetUpdate(bool) override { ++mReads; }
    // Fills the clock in either case; the return value alone says whether it is lent.
    bool LendClock(MotionClock& clock) override {
        ++mReads;
        clock.frames = 1000.0f;
        clock.fps = 35.0f;
        return mLends;
    }
    void ReturnClock(const MotionClock&) override { ++mReads; }
    // Counted apart from the reads, so that the fetch is not taken for use by the tick.
    void FetchModelAhead() const override { ++mFetches; }
    bool mLends = false;
    mutable int mReads = 0, mFetches = 0;
};

// The model is asked for ahead of a tick exactly when the tick goes on to use the animator: in
// view, or out of view with a motion whose clock the model keeps; not out of view at rest, nor
// with the clock lent to the object.
TEST_F(Animation, TheModelIsFetchedAheadOfExactlyTheTicksThatUseTheAnimator) {
    const struct {
        bool inView, playing, lends, fetched;
    } cases[] = {
        {true, true, false, true},   {true, true, true, true},   {true, false, false, true},
        {false, true, false, true},  {false, true, true, false}, {false, false, false, false},
        {false, false, true, false},
    };
    int32_t id = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "in view " << c.inView << ", playing " << c.playing
                                        << ", lends " << c.lends);
        // With no points listed everything is in view; listing one far away leaves the object's
        // own place out of view.
        mGround.mVisiblePoints.clear();
        if (!c.inView)
            mGround.mVisiblePoints.insert({1e6f, 1e6f});
        auto* object = Add(new VObject, id++, 0);
        auto owned = std::make_unique<WatchedAnimator>();
        // The object takes ownership of the animator, so the test keeps a reference for reading
        // the counters.
        WatchedAnimator& animator = *owned;
        animator.AddMotion(1, 1000);
        animator.mLends = c.lends;
        object->SetAnimator(std::move(owned));
        if (c.playing) {
            ASSERT_TRUE(object->SetAnimation(1, true, true));
        }
        // The fetch goes by what this tick found out about view and clock, so it has to come
        // first; its own calls are cleared from the counters afterwards.
        Tick(*object, VObject::kFrameSeconds); // the object learns where it stands
        animator.mFetches = 0;
        object->FetchAnimatedModelAhead();
        EXPECT_EQ(animator.mFetches, c.fetched ? 1 : 0);
        // Cleared between the fetch and the tick, so that the reads belong to the tick the fetch
        // was meant for.
        animator.mReads = 0;
        Tick(*object, VObject::kFrameSeconds);
        EXPECT_EQ(animator.mReads > 0, c.fetched);
    }
}

// Lends its clock running the motion last started, and counts its motion look-ups.
class LendingAnimator : public ScriptedAnimator {
public:
    explicit LendingAnimator(bool keeps) : mKeeps(keeps) {}
    const MotionInfo* LookUpMotion(int32_t n) const override {
        ++mLookUps;
        return ScriptedAnimator::LookUpMotion(n);
    }
    bool KeepsLookUps() const override { return mKeeps; }
    // Remembers the motion's data so that LendClock can name the motion that is running.
    void StartMotion(const MotionInfo& motion, bool restart) override {
        mRunning = motion.data;
        ScriptedAnimator::StartMotion(motion, restart);
    }
    bool LendClock(MotionClock& clock) override {
        clock.motion = mRunning;
        clock.frames = 1000.0f;
        clock.fps = 35.0f;
        return true;
    }
    // Motion n, with its own loaded motion.
    void SetMotion(int32_t n, int32_t lastFrame, int32_t first, int32_t second) {
        AddMotion(n, lastFrame, first, second);
        // Gives each motion its own address, used as identity only; n must stay below 16. Setting
        // the same n again keeps the address, so changed frames cannot be noticed from the
        // pointer.
        mMotions[n].data = reinterpret_cast<const MotionData*>(&mLoaded[n]);
    }
    bool mKeeps;
    const MotionData* mRunning = nullptr;
    char mLoaded[16] = {};
    mutable int mLookUps = 0;
};

// Out of view, a motion set again on the clock lent to the object is set as the animator's
// answer would set it: without asking an animator that keeps its look-ups, until a motion table
// changes; an animator that does not keep them is asked each time. Each step is checked against
// an object whose animator is always asked.
TEST_F(Animation, AMotionSetAgainOnALentClockIsSetAsTheAnimatorWouldSetIt) {
    mGround.mVisiblePoints.insert({1e6f, 1e6f}); // nothing in view
    // Only the latest look-up is kept: going to motion 2 and back to 1 asks again each time, and
    // so does a change of table, even for the same motion.
    const struct {
        const char* step;
        int32_t n;
        bool changeTable; // the motion's frames change, and a table with them
        int asked;        // of an animator that keeps its look-ups
    } steps[] = {
        {"first set", 1, false, 1},    {"set again", 1, false, 0},       {"and again", 1, false, 0},
        {"table changed", 1, true, 1}, {"set again after", 1, false, 0}, {"another", 2, false, 1},
        {"back", 1, false, 1},         {"back again", 1, false, 0},
    };
    for (const bool keeps : {true, false}) {
        // The second pass takes other ids, as the first pass's objects are still in the database.
        auto* object = Add(new VObject, keeps ? 1 : 2, 0);
        auto* reference = Add(new VObject, keeps ? 3 : 4, 0);
        LendingAnimator* animators[2] = {};
        VObject* objects[2] = {object, reference};
        for (int i = 0; i < 2; ++i) {
            // Only the object under test may keep look-ups; the reference's animator is asked
            // every time and so gives the right answer for each step.
            auto owned = std::make_unique<LendingAnimator>(i == 0 && keeps);
            owned->SetMotion(1, 40, 5, 30);
            owned->SetMotion(2, 20, -1, 12);
            animators[i] = owned.get();
            objects[i]->SetAnimator(std::move(owned));
        }
        for (const auto& step : steps) {
            SCOPED_TRACE(testing::Message() << step.step << (keeps ? ", keeps" : ", asks"));
            if (step.changeTable) {
                for (LendingAnimator* animator : animators)
                    animator->SetMotion(1, 60, 25, -1);
                // Merely constructing a table counts as a change, even though its list does not
                // exist. Both animators have their new frames before it.
                MotionTable table("no such list");
            }
            animators[0]->mLookUps = 0;
            for (VObject* each : objects) {
                // The tick comes before the motion is set, so that setting it meets a lent clock.
                Tick(*each, VObject::kFrameSeconds); // the clock is lent
                ASSERT_TRUE(each->SetAnimation(step.n, true, true));
            }
            EXPECT_EQ(animators[0]->mLookUps, keeps ? step.asked : 1);
            EXPECT_EQ(animators[0]->mStarted, animators[1]->mStarted);
            EXPECT_EQ(object->mAnimation, reference->mAnimation);
            EXPECT_EQ(object->mLastFrame, reference->mLastFrame);
            EXPECT_EQ(object->mAnimLength, reference->mAnimLength);
            EXPECT_EQ(object->mAnimStart, reference->mAnimStart);
            EXPECT_EQ(object->mFrame, reference->mFrame);
            EXPECT_EQ(object->mAnimPlaying, reference->mAnimPlaying);
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(object->mTriggerFrame[i], reference->mTriggerFrame[i]);
                EXPECT_EQ(object->mTriggerPending[i], reference->mTriggerPending[i]);
            }
        }
        // Guards against both objects agreeing on the old motion, which ended at frame 40.
        EXPECT_EQ(object->mLastFrame, 60); // the changed motion's
    }
}

// Number 17 plays motion 17 - 14 = 3, once and not looped. The message takes the addresses of the
// number and of the interruptible byte, not their values.
TEST_F(Animation, MessageOneHundredPlaysItsNumberModuloFourteen) {
    auto* object = Add(new VObject, 1, 0);
    auto animator = std::make_unique<ScriptedAnimator>();
    animator->AddMotion(3, 10);
    object->SetAnimator(std::move(animator));
    int32_t n = 17;
    uint8_t interruptible = 1;
    object->HandleMessage(MsgPlayAnimation, reinterpret_cast<intptr_t>(&n),
                          reinterpret_cast<intptr_t>(&interruptible));
    EXPECT_EQ(object->mAnimation, 3);
    EXPECT_FALSE(object->mAnimLoop);
    EXPECT_EQ(object->GetAnimationLastFrame(3), 10);
    // A motion the animator does not have gives -1, which cannot be mistaken for a frame.
    EXPECT_EQ(object->GetAnimationLastFrame(9), -1);
    VObject still; // no animated model: nothing starts
    EXPECT_FALSE(still.SetAnimation(3, true, true));
}

TEST_F(Animation, HeavyDamagePlaysTheHurtMotion) {
    auto* object = Add(new VObject, 1, 0);
    auto animator = std::make_unique<ScriptedAnimator>();
    animator->AddMotion(6, 8);
    object->SetAnimator(std::move(animator));
    // Needed before the blows, since an object without hit points ignores damage.
    object->vs.mTotalHitPoints = object->vs.mCurHitPoints = 100;
    object->vs.mResistance.fill(255);
    object->HandleMessage(MsgDamage, DamageValue(10), 0); // 9 < 20 % of 100
    EXPECT_FALSE(object->mAnimPlaying);
    // The blow is weighed against the hit points left before it, 91, so the limit here is 18.2.
    // The hurt motion it starts cannot be interrupted.
    object->HandleMessage(MsgDamage, DamageValue(30), 0); // 27 > 20 % of 91
    EXPECT_TRUE(object->mAnimPlaying);
    EXPECT_EQ(object->mAnimation, 6);
    EXPECT_FALSE(object->mAnimInterruptible);
}

} // namespace
