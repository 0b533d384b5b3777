// Creatures: their scenario and state records, experience and levels, attack rates from the
// attack animations, the animation their speed asks for, and the army kinds.

#include "foundation/Debugger.h"
#include "server/ServerMessages.h"
#include "tests/world/MoverTestSupport.h"
#include "tests/world/ScenarioTestRecords.h"
#include "units/Creature.h"
#include "units/CreatureKinds.h"
#include "world/Actor.h"
#include "world/ObjectFactory.h"

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <typeinfo>

namespace {

// The creature's own part of a scenario record (432 bytes).
struct CreaturePartFields {
    // The numbers differ from one another wherever they can, so a reader that swaps two fields is
    // caught.
    float costs[3] = {30.0f, 20.0f, 10.0f};
    std::string sounds[Creature::kSoundCount] = {"hurt", "die", "gore",  "hit1", "hit2",
                                                 "ui",   "ack", "cheer", "idle", "walk"};
    // Read back as 1: the creature keeps only whether the value was nonzero.
    uint32_t engineer = 7;
    int32_t experience = 0;
    int32_t minDamage[2] = {10, 20};
    int32_t maxDamage[2] = {30, 40};
    std::string projectile = "Fireball1";
    float missileFactor = 1.5f;
    float healRate = 4.0f, missileRange = 300.0f, productionTime = 12.0f;
    float attackRates[2] = {2.0f, 3.0f};
    float flee[2] = {0.25f, 0.75f};
    float spare = 9.0f, runFactor = 1.25f;
    int32_t rateContribution = 3;
};

// The order of these calls is the layout of the record. The numbers take 80 bytes and the eleven
// names 32 each, which makes the 432. Both smallest damages come before both largest ones, not in
// pairs for each attack.
Bytes CreaturePart(const CreaturePartFields& f = {}) {
    Bytes b;
    b.F32(f.costs[0]).F32(f.costs[1]).F32(f.costs[2]);
    for (const std::string& sound : f.sounds)
        b.Field(sound);
    b.U32(f.engineer).I32(f.experience);
    b.I32(f.minDamage[0]).I32(f.minDamage[1]).I32(f.maxDamage[0]).I32(f.maxDamage[1]);
    b.Field(f.projectile).F32(f.missileFactor);
    b.F32(f.healRate).F32(f.missileRange).F32(f.productionTime);
    b.F32(f.attackRates[0]).F32(f.attackRates[1]).F32(f.flee[0]).F32(f.flee[1]);
    return b.F32(f.spare).F32(f.runFactor).I32(f.rateContribution);
}

// The parts follow the chain of base classes, from the plain thing up to the creature, since each
// class reads its own part after its base has read. The creature's part is last, which lets a test
// cut into it from the end.
std::string FullRecord(const CreaturePartFields& f = {}) {
    return Bytes()
        .Raw(ThingRecord(5, 0.0f, 0.0f).str())
        .Raw(VObjectPart().str())
        .Raw(MoverPart().str())
        .Raw(ActorPart().str())
        .Raw(CreaturePart(f).str())
        .str();
}

class CreatureTest : public MoverFixture {
protected:
    // The makers live in a registry outside the fixture, so the destructor must clear each of the
    // four names or later tests would still find them.
    CreatureTest() { RegisterCreatureClasses(); }
    ~CreatureTest() override {
        for (const char* name : {"Creature", "Crawler", "Strider", "Floater"})
            SetClassMaker(name, nullptr);
    }

    // A creature with the default record read; hit points 1000, costs summing to 60.
    std::unique_ptr<Creature> ReadCreature(const CreaturePartFields& f = {}) {
        auto creature = std::make_unique<Creature>();
        EXPECT_EQ(Read(*creature, FullRecord(f)), 1);
        // Set after the read, which would overwrite them. The current points are half of the
        // total, so scaling can be checked on both.
        creature->vs.mTotalHitPoints = 1000;
        creature->vs.mCurHitPoints = 500;
        return creature;
    }
};

TEST_F(CreatureTest, ScenarioRecordFillsEveryFieldAndACutRecordFails) {
    ASSERT_EQ(CreaturePart().str().size(), size_t(Creature::kScenarioPartSize));
    std::unique_ptr<Creature> creature = ReadCreature();
    EXPECT_EQ(creature->GetRequiredAnima(0), 30.0f);
    EXPECT_EQ(creature->GetRequiredAnima(2), 10.0f);
    // There are three kinds of anima, 0 to 2. An index past them gives zero and does not read
    // beyond the array.
    EXPECT_EQ(creature->GetRequiredAnima(3), 0.0f);
    EXPECT_EQ(creature->p.mAiModeFlag, 1u);
    EXPECT_EQ(creature->p.mMeleeMaxDamage[1], 40);
    EXPECT_STREQ(creature->mProjectileName.GetText(), "Fireball1");
    EXPECT_EQ(creature->mMissileDamageFactor, 1.5f);
    EXPECT_EQ(creature->p.mAiParam2, 300.0f);
    EXPECT_EQ(creature->GetFloatAttribute(), 12.0f);
    EXPECT_EQ(creature->GetIntAttribute(), 3);
    EXPECT_EQ(creature->sv.mFleeParamB, 0.75f);
    EXPECT_EQ(creature->p.mRunAnimFactor, 1.25f);
    EXPECT_STREQ(mSound.GetSoundName(creature->mSounds[Creature::kMoveLoopSound]), "walk");
    EXPECT_EQ(mSound.mRefs[creature->mSounds[Creature::kHurtSound]], 1);
    creature.reset();
    // The creature that held the ids is gone by now, so the sound is looked up by its number.
    EXPECT_EQ(mSound.mRefs[1], 0) << "the destructor releases its sounds";

    const std::string whole = FullRecord();
    const size_t start = whole.size() - Creature::kScenarioPartSize;
    // The cuts fall at the very start of the creature's part, after the costs, inside the sixth
    // sound name, after the experience and one byte before the end. Each must make the whole read
    // fail, not leave later fields at their defaults.
    for (size_t keep : {size_t(0), size_t(12), size_t(200), size_t(340), size_t(431)}) {
        Creature cut;
        EXPECT_EQ(Read(cut, whole.substr(0, start + keep)), 0) << keep;
    }
}

TEST_F(CreatureTest, StateRecordsRoundTripByteForByte) {
    std::unique_ptr<Creature> creature = ReadCreature();
    // These fields get values a new creature would not have, so the copy can match only if they
    // really travel in the record.
    creature->sv.mRuneDoses = 2;
    creature->sv.mIsTraitor = 1;
    creature->sv.mWastingTimer = 0.5f;
    creature->sv.mCarriedRune = 77;
    creature->sv.mStuckChecks = 3;
    creature->mProjPerSecond = 3.0f;
    for (int write : {int(MsgWriteNetworkState), int(MsgWriteState)}) {
        const std::string written = WrittenBy(*creature, write);
        const bool saved = write == MsgWriteState;
        // The saved state begins with a block the network state does not have; the parameter block
        // follows in both. Their sum is the offset at which the names start.
        const size_t fixed = (saved ? Creature::kSaveOnlySize : 0) + Creature::kParameterBlockSize;
        // The block's unused tail is zeros, and the sound names follow the projectile's.
        EXPECT_EQ(written.substr(fixed - 16, 16), std::string(16, '\0')) << write;
        // The length of 15 is given explicitly because the text contains zero bytes: nine letters
        // and a zero, then four and a zero.
        EXPECT_EQ(written.substr(fixed, 15), std::string("Fireball1\0gore\0", 15)) << write;
        Creature copy;
        std::string bytes = written;
        Buffer buffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        copy.HandleMessage(write + 1, reinterpret_cast<intptr_t>(&buffer), 0);
        EXPECT_FALSE(buffer.HasFailed()) << write;
        // Writing the copy again and comparing bytes covers every field in the record without
        // naming them one by one.
        EXPECT_EQ(WrittenBy(copy, write), written) << write;
        EXPECT_EQ(buffer.GetRemaining(), 0u) << write;

        // Cut inside the fixed part or the names: refused with a line, the copy unchanged.
        for (size_t keep : {fixed - 1, fixed + 3}) {
            WorldLogCapture log;
            Creature untouched;
            // Taken before the read to show that a refused record changes nothing, not even when
            // the fixed block was whole and only the names were cut.
            const std::string before = WrittenBy(untouched, write);
            std::string cut = written.substr(0, keep);
            Buffer shortBuffer(reinterpret_cast<uint8_t*>(cut.data()), cut.size());
            EXPECT_EQ(
                untouched.HandleMessage(write + 1, reinterpret_cast<intptr_t>(&shortBuffer), 0), 0)
                << keep;
            EXPECT_EQ(WrittenBy(untouched, write), before) << keep;
            EXPECT_TRUE(log.Contains("Creature state of object 0 is cut short")) << keep;
        }
    }
}

TEST_F(CreatureTest, ExperienceRaisesLevelsByTheThresholds) {
    // The points gained are the amount times the first cost over the sum of the costs. With 150
    // points at the start, 120 adds 60 and makes 210, which reaches level 2 and is set back to its
    // threshold of 200. An amount of 60000 would give 30000 but stops at 25600, the threshold of
    // level 9. Costs that sum to less than 1 give no points.
    const struct {
        const char* what;
        float costs[3];
        int32_t startPoints;
        int32_t amount;
        int32_t points;
        int32_t level;
    } cases[] = {
        // amount × 30 / 60 points.
        {"half of the damage", {30, 20, 10}, 0, 150, 75, 0},
        {"exactly 100", {30, 20, 10}, 0, 200, 100, 1},
        {"level 2 resets to its threshold", {30, 20, 10}, 150, 120, 200, 2},
        {"level 9 and beyond", {30, 20, 10}, 0, 60000, 25600, 9},
        {"negative ignored", {30, 20, 10}, 50, -400, 50, 0},
        {"costs below 1", {0.5f, 0.25f, 0.0f}, 50, 400, 50, 0},
    };
    for (const auto& c : cases) {
        CreaturePartFields f;
        std::copy(std::begin(c.costs), std::end(c.costs), f.costs);
        std::unique_ptr<Creature> creature = ReadCreature(f);
        creature->p.mExperiencePts = c.startPoints;
        creature->HandleMessage(Creature::kMsgExperience, c.amount, 0);
        EXPECT_EQ(creature->p.mExperiencePts, c.points) << c.what;
        EXPECT_EQ(creature->p.mLevel, c.level) << c.what;
    }
    // A threshold is the first count that belongs to its level: 100 is level 1 and 99 is still
    // level 0.
    for (int level = 0; level <= 9; ++level)
        EXPECT_EQ(Creature::LevelForPoints(Creature::LevelThreshold(level)), level);
    EXPECT_EQ(Creature::LevelForPoints(99), 0);

    Strider strider;
    // With a cost set, an ordinary creature would gain from this amount, so the zero below comes
    // from the kind and not from missing costs.
    strider.p.mRequiredAnima[0] = 100.0f;
    strider.AddExperience(1000);
    EXPECT_EQ(strider.p.mExperiencePts, 0) << "army kinds gain nothing";
}

TEST_F(CreatureTest, LevelChangesScaleHitPointsDamageSizeAndSpeed) {
    std::unique_ptr<Creature> creature = ReadCreature();
    creature->ms.mMaxSpeed = 100.0f;
    creature->vs.mResistance.fill(200);
    creature->p.mLevel = 3;
    // Ten levels are asked for, but 9 is the highest, so the change is cut to six steps and the
    // scaling must use those six.
    creature->ChangeLevel(10);
    // Six steps up: 1.1^6 = 1.7716, 1.05^6 = 1.3401, 1.07^6 = 1.5007.
    EXPECT_EQ(creature->p.mLevel, 9);
    EXPECT_EQ(creature->p.mExperiencePts, 25600);
    // Whole numbers are cut, not rounded: 1771.56 becomes 1771 and 885.8 becomes 885. The damages
    // do the same, 13.4 to 13 and 53.6 to 53.
    EXPECT_EQ(creature->vs.mTotalHitPoints, 1771);
    EXPECT_EQ(creature->vs.mCurHitPoints, 885);
    EXPECT_EQ(creature->p.mMeleeMinDamage[0], 13);
    EXPECT_EQ(creature->p.mMeleeMaxDamage[1], 53);
    EXPECT_NEAR(creature->mMissileDamageFactor, 1.5f * 1.3401f, 1e-3f);
    EXPECT_NEAR(creature->vs.mScale.x, 1.5007f, 1e-3f);
    EXPECT_NEAR(creature->ms.mMaxSpeed, 150.07f, 0.05f);
    EXPECT_LT(creature->vs.mResistance[0], 200);

    // Cut at level 0 in the same way, so nine steps down are taken and not twenty.
    creature->ChangeLevel(-20);
    EXPECT_EQ(creature->p.mLevel, 0);
    EXPECT_EQ(creature->p.mExperiencePts, 0);
    // Nine steps down from six up: the size of three levels lost.
    EXPECT_NEAR(creature->vs.mScale.x, 0.8163f, 1e-3f);

    Floater floater;
    floater.ms.mMaxSpeed = 100.0f;
    floater.ChangeLevel(2);
    EXPECT_EQ(floater.vs.mScale.x, 1.0f) << "army kinds keep their size";
    EXPECT_EQ(floater.ms.mMaxSpeed, 100.0f);
    EXPECT_NEAR(creature->GetExperienceValue(), 30.0f * 0.325f, 1e-4f);
}

TEST_F(CreatureTest, AttackRatesFollowTheAttackAnimations) {
    // The rate used is the smaller of the record's, 2 and 3 here, and 35 divided by the frames of
    // the animation. 70 frames allow 0.5 attacks a second; 7 frames would allow 5, so the record's
    // 2 holds. Zero frames give a rate of 0 with no division. The projectile rate follows the
    // second attack.
    const struct {
        int32_t frames1, frames2;
        float rate1, rate2;
    } cases[] = {
        {35, 70, 1.0f, 0.5f}, // 35 frames a second: one attack a second
        {7, 5, 2.0f, 3.0f},   // the record's rates are lower
        {0, 35, 0.0f, 1.0f},  // an empty animation never attacks
    };
    for (const auto& c : cases) {
        std::unique_ptr<Creature> creature = ReadCreature();
        auto animator = std::make_unique<ScriptedAnimator>();
        animator->AddMotion(Creature::kAnimAttack1, c.frames1);
        animator->AddMotion(Creature::kAnimAttack2, c.frames2);
        creature->SetAnimator(std::move(animator));
        creature->RecomputeAttackRates();
        EXPECT_FLOAT_EQ(creature->mAttackRate[0], c.rate1) << c.frames1;
        EXPECT_FLOAT_EQ(creature->mAttackRate[1], c.rate2) << c.frames2;
        EXPECT_FLOAT_EQ(creature->mProjPerSecond, c.rate2);
    }
}

TEST_F(CreatureTest, AnimationFollowsSpeedTurningAndPose) {
    // Running starts above 60 percent of the top speed, so 60 of 100 still walks and 61 runs. A
    // speed of 0.05 counts as standing, but turning on the spot uses the walk. A pose timer that
    // is still running wins over any speed, and -1 means that no pose is held.
    const struct {
        const char* what;
        float speed;
        float turning;
        float pose;
        int32_t animation;
    } cases[] = {
        {"at rest", 0.05f, 0.0f, -1.0f, 4}, {"turning on the spot", 0.0f, 0.5f, -1.0f, 1},
        {"slow", 50.0f, 0.0f, -1.0f, 1},    {"just below run", 60.0f, 0.0f, -1.0f, 1},
        {"run", 61.0f, 0.0f, -1.0f, 0},     {"held pose", 80.0f, 0.0f, 1.0f, 13},
    };
    for (const auto& c : cases) {
        Creature creature;
        creature.ms.mMaxSpeed = 100.0f;
        creature.ms.mCurSpeed = c.speed;
        // Speed and velocity are set alike, so the result does not depend on which of the two is
        // asked.
        creature.SetVelocity(Vector3(c.speed, 0.0f, 0.0f));
        creature.mTurnSpeed = c.turning;
        creature.mPoseTimer = c.pose;
        EXPECT_EQ(creature.ChooseMovementAnimation(), c.animation) << c.what;
    }
}

TEST_F(CreatureTest, FactoryMakesTheKindsAndClonesKeepThem) {
    const struct {
        const char* name;
        uint32_t bit;
        bool army;
    } cases[] = {
        {"CREATURE", type_bits::kCreature, false},
        {"Crawler", type_bits::kCrawler, true},
        {"strider", type_bits::kStrider, true},
        {"Floater", type_bits::kFloater, true},
    };
    for (const auto& c : cases) {
        std::unique_ptr<GameThing> made(CreateObjectByName(c.name));
        auto* creature = dynamic_cast<Creature*>(made.get());
        ASSERT_NE(creature, nullptr) << c.name;
        EXPECT_EQ(creature->ObjectTypeBits & (c.bit | type_bits::kCreature | type_bits::kActor),
                  c.bit | type_bits::kCreature | type_bits::kActor)
            << c.name;
        EXPECT_EQ(creature->IsArmyKind(), c.army) << c.name;
        // A clone must not carry the rune, or two creatures would hold the same one.
        creature->sv.mCarriedRune = 9;
        std::unique_ptr<GameThing> copy(creature->Clone());
        // The clone is made through a pointer to the base class, so the exact type is compared; a
        // kind that did not make its own copy would come back as a plain creature.
        EXPECT_EQ(typeid(*copy), typeid(*creature)) << c.name;
        EXPECT_EQ(static_cast<Creature*>(copy.get())->sv.mCarriedRune, 0u) << c.name;
    }
}

TEST_F(CreatureTest, CrawlerCarriesItsMountInBothRecords) {
    Crawler crawler;
    ASSERT_EQ(Read(crawler, FullRecord() + Bytes().Field("saddle").str()), 1);
    EXPECT_STREQ(crawler.mMountModelName.GetText(), "saddle");
    // A unit quaternion, as 0.36 + 0.64 = 1.
    crawler.mMountOrientation = Quat(0.0f, 0.0f, 0.6f, 0.8f);
    const std::string written = WrittenBy(crawler, MsgWriteState);
    // The crawler's own part comes first in the state: 16 bytes for the four floats of the
    // orientation, then the mount's name with its closing zero.
    EXPECT_EQ(written.substr(16, 7), std::string("saddle\0", 7));
    Crawler copy;
    std::string bytes = written;
    Buffer buffer(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    copy.HandleMessage(MsgReadState, reinterpret_cast<intptr_t>(&buffer), 0);
    EXPECT_FALSE(buffer.HasFailed());
    EXPECT_EQ(WrittenBy(copy, MsgWriteState), written);
    EXPECT_EQ(Read(copy, FullRecord()), 0) << "the mount's name field is part of the record";
    Crawler bare;
    bare.HandleMessage(MsgInitVisualsOnCreate, 0, 0);
    EXPECT_EQ(bare.mMountModel, nullptr) << "no mount named, none drawn";
}

TEST_F(CreatureTest, DumpListsNameValueLines) {
    std::unique_ptr<Creature> creature = ReadCreature();
    // The capture begins after the record has been read, so lines logged while reading are not
    // part of the text.
    WorldLogCapture log;
    creature->HandleMessage(MsgDump, reinterpret_cast<intptr_t>(&gDebugger), 0);
    const std::string dumped = log.GetText();
    EXPECT_NE(dumped.find("s.mMeleeMaxDamage : 30 40\n"), std::string::npos) << dumped;
    EXPECT_NE(dumped.find("mAiModeFlag : 1\n"), std::string::npos) << dumped;
    EXPECT_NE(dumped.find("s.mTurnRate : "), std::string::npos) << "the actor's lines follow";
}

// A creature answers the frame's second pass at once, without passing it down its bases: so
// no base may do anything with it. A moving creature, actor and mover of each kind must come
// out of it as they went in. Creatures say so, and the pass goes past them.
TEST_F(CreatureTest, TheFramesSecondPassLeavesACreatureAndEachOfItsBasesAsItWas) {
    // Each entry makes a new object for its case. They are function objects because the lambdas
    // need the fixture, which a plain function pointer could not hold.
    const struct {
        const char* what;
        std::function<std::unique_ptr<Mover>()> make;
    } cases[] = {
        {"creature", [this] { return std::unique_ptr<Mover>(ReadCreature()); }},
        {"crawler", [this] { return std::unique_ptr<Mover>(MakeGrounded<Crawler>()); }},
        {"actor", [this] { return std::unique_ptr<Mover>(MakeGrounded<Actor>()); }},
        {"mover", [this] { return std::unique_ptr<Mover>(MakeGrounded<Mover>()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Mover> thing = c.make();
        // Following the terrain, a speed, a velocity and a limited duration give a base something
        // to act on. On an idle object the second pass could change nothing and the test would
        // prove little.
        thing->vs.mPlacement |= VObject::kFollowTerrain;
        thing->ms.mMaxSpeed = 100.0f;
        thing->SetCurSpeed(60.0f);
        thing->SetVelocity(Vector3(30.0f, 40.0f, 0.0f));
        thing->s.mDuration = 5.0f;
        const std::string before = WrittenBy(*thing, MsgWriteState);
        // The messages carry the address of the time step, so the variable has to live through
        // both calls.
        float dt = 0.05f;
        EXPECT_EQ(thing->HandleMessage(kMsgSecondTick, reinterpret_cast<intptr_t>(&dt), 0), 0);
        EXPECT_EQ(WrittenBy(*thing, MsgWriteState), before);
        // Only creatures are asked: the actor and the mover must come through the pass unchanged,
        // but whether they hear it is left open.
        if (thing->ObjectTypeBits & type_bits::kCreature) {
            EXPECT_FALSE(thing->HearsSecondPass());
        }
        // The same thing ticked does change: the record shows what a pass would have done.
        thing->HandleMessage(MsgTick, reinterpret_cast<intptr_t>(&dt), 0);
        EXPECT_NE(WrittenBy(*thing, MsgWriteState), before);
    }
}

// A creature answers an animation's end and its triggers itself and stops there: no base below
// may do anything with them. An actor and a mover, moving, come out of each as they went in.
TEST_F(CreatureTest, AnAnimationsEndAndTriggersLeaveEachBaseOfACreatureAsItWas) {
    const struct {
        const char* what;
        std::function<std::unique_ptr<Mover>()> make;
    } bases[] = {
        {"actor", [this] { return std::unique_ptr<Mover>(MakeGrounded<Actor>()); }},
        {"mover", [this] { return std::unique_ptr<Mover>(MakeGrounded<Mover>()); }},
    };
    const struct {
        const char* what;
        int id;
        intptr_t arg1, arg2;
    } messages[] = {
        {"end", MsgAnimationFinished, 0, 0},
        {"first trigger", MsgAnimationTrigger, 2, 1},
        {"second trigger", MsgAnimationTrigger, 3, 2},
    };
    for (const auto& base : bases)
        for (const auto& message : messages) {
            SCOPED_TRACE(std::string(base.what) + ", " + message.what);
            // A new object for each message, so what one message did cannot be hidden in the state
            // recorded before the next.
            std::unique_ptr<Mover> thing = base.make();
            // The object is moving, so a base that stopped it or changed its speed on such a
            // message would show in the record.
            thing->ms.mMaxSpeed = 100.0f;
            thing->SetCurSpeed(60.0f);
            thing->SetVelocity(Vector3(30.0f, 40.0f, 0.0f));
            const std::string before = WrittenBy(*thing, MsgWriteState);
            EXPECT_EQ(thing->HandleMessage(message.id, message.arg1, message.arg2), 0);
            EXPECT_EQ(WrittenBy(*thing, MsgWriteState), before);
        }
}

} // namespace
