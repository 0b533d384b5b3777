/*
 * Checks that the records the tool makes from scenario text are what the game's own code reads.
 * Layout sizes are compared first, then the environment block, then the object classes field by
 * field. ReadInstance carries most of it: text is parsed into a record, its y values are mirrored
 * as in a file, and an object from the game's factory reads the bytes from a stream. The fixture
 * has to set the sound recorder and the world extent before such a read, because both are global
 * state the readers may use.
 */
#include "tests/tools/kavtool/KavFixtures.h"
#include "tests/world/WorldTestSupport.h"
#include "units/CreatureKinds.h"
#include "world/Actor.h"
#include "world/DyingThing.h"
#include "world/KeyPoint.h"
#include "world/ObjectFactory.h"
#include "world/RandomSound.h"
#include "world/Rune.h"
#include "world/ScenarioEnvironment.h"
#include "world/ScenarioExtent.h"
#include "world/ScenarioRecordSizes.h"
#include "world/Spawners.h"
#include "world/WorldSound.h"

#include <functional>
#include <memory>

using namespace kavtool;

namespace {

// Used both to mirror the records and as the game's scenario extent; the two must agree, or points
// mirrored back on reading would land elsewhere.
constexpr std::int32_t kExtent = 6144;

// Remembers the specs the records register.
class SpecRecorder : public WorldSound {
public:
    // Keeps every spec it is given, even an empty one, so a reader that registers empty names
    // shows up in the list. The handle is 5 for a real name and 0 for an empty one, which lets
    // tests tell the two apart.
    uint16_t RegisterSound(const char* spec) override {
        mSpecs.push_back(spec);
        return spec[0] ? 5 : 0;
    }
    void LoadSound(uint16_t) override {}
    void UnloadSound(uint16_t) override {}
    const char* GetSoundName(uint16_t) const override { return ""; }
    bool HasBuffer(uint16_t) const override { return false; }
    bool IsPlaying(uint16_t) const override { return false; }
    bool GetPlayingPosition(uint16_t, Vector3&) const override { return false; }
    Vector3 GetListenerPosition() const override { return Vector3::Zero(); }
    void PlaySoundAt(uint16_t, const Vector3&) override {}

    std::vector<std::string> mSpecs;
};

// Sets up the global state for reading records and offers ReadInstance, which turns a few lines of
// text into a game object.
class KavRecordTest : public WorldFixture {
protected:
    KavRecordTest() {
        SetWorldSound(&mSound);
        SetScenarioExtentY(kExtent);
    }
    // The recorder is a member and dies with the fixture, so the global pointer to it is cleared
    // first.
    ~KavRecordTest() override { SetWorldSound(nullptr); }

    // The instance of a one-template scenario, as the file holds it, read by the game's own
    // class. Returns the object after checking the read took the record's every byte.
    std::unique_ptr<GameThing> ReadInstance(const std::string& className,
                                            const std::string& fields) {
        // Every instance needs an id.
        const std::string id = fields.find("  id ") == std::string::npos ? "  id 1\n" : "";
        // The template is left empty, so the values under test come from the instance. The default
        // id is added only when the fields hold no "  id " with its two leading spaces; callers
        // must indent their own id the same way, or the instance gets both.
        const std::string text = "terrain \"t.ter\" 384 384\ntemplate \"T\" " + className +
                                 "\nend\nlayer \"L\"\ninstance \"T\"\n" + id + fields + "end\n";
        const Scenario scenario = ParseText(text);
        ObjectRecord record = scenario.layers.at(0).instances.at(0).record;
        const Layout& layout = *FindClassLayout(className);
        // Parsed records hold world coordinates, while a file holds mirrored ones. The change is
        // made in place, on a copy of the scenario's record.
        MirrorRecordY(layout, record.bytes, kExtent);
        // The extra X marks the end of the record: a reader that stops early leaves a record byte
        // to be fetched next, and one that goes too far leaves nothing.
        std::istringstream file(std::string(record.bytes.begin(), record.bytes.end()) + "X");
        std::unique_ptr<GameThing> object(CreateObjectByName(className.c_str()));
        EXPECT_NE(object, nullptr) << className;
        // The function returns a value, so ASSERT_NE can't be used here. Callers get null and must
        // check for it before using the object.
        if (!object)
            return nullptr;
        // The message carries the stream's address as an integer, so the stream must outlive the
        // call. A result of 1 means the record was accepted.
        EXPECT_EQ(object->HandleMessage(MsgRead, reinterpret_cast<intptr_t>(&file), 0), 1)
            << className;
        EXPECT_EQ(file.get(), 'X') << className << " did not read exactly its record";
        return object;
    }

    SpecRecorder mSound;
};

} // namespace

TEST(KavLayouts, EveryClassRecordHasTheSizeTheGameReads) {
    // The sizes come from two separate sources, the tool's layout and the game's table, so a field
    // added on one side alone is caught here.
    for (const std::string& name : GetKnownClasses())
        EXPECT_EQ(FindClassLayout(name)->GetBytes(), GetScenarioRecordSize(name.c_str())) << name;
    EXPECT_EQ(EnvironmentLayout().GetBytes(), ScenarioEnvironment::kBytes);
    // 4 + 12 * 32 = 388 bytes.
    EXPECT_EQ(TextureRecordLayout().GetBytes(), 4 + 12 * 32);
    EXPECT_NE(FindClassLayout("keyrect"), nullptr); // class names are matched in any case
}

TEST(KavLayouts, TheEnvironmentIsTheBlockTheGameReadsAndWrites) {
    const Scenario scenario = SmallScenario();
    // The block goes to the game's reader just as the tool made it, with no text or mirroring in
    // between.
    std::istringstream in(std::string(scenario.environment.begin(), scenario.environment.end()));
    ScenarioEnvironment e;
    ASSERT_TRUE(ReadScenarioEnvironment(in, e));
    EXPECT_EQ(e.dayNight.dayLength, 240);
    EXPECT_EQ(e.dayNight.sunsetSeconds, 96);
    EXPECT_EQ(e.dayNight.dayAmbientFraction, 0.3f);
    EXPECT_EQ(e.dayNight.dayAmbientScale, 1.0f);
    EXPECT_EQ(e.dayNight.sky[0][0], 110);
    EXPECT_EQ(e.dayNight.sky[0][2], 230);
    EXPECT_STREQ(e.cloudTexture, "clouds");
    EXPECT_EQ(e.cloudHeight, 400.0f);
    EXPECT_STREQ(e.waterMaterials[0], "water");
    // Checks an entry that was set and, at index 15, one that reads as -1.
    EXPECT_EQ(e.music[0], 3);
    EXPECT_EQ(e.music[15], -1);
    std::ostringstream out;
    WriteScenarioEnvironment(out, e);
    // Writing the block back must give the same bytes, which also covers the fields not checked
    // one by one above.
    EXPECT_EQ(out.str(), std::string(scenario.environment.begin(), scenario.environment.end()));
}

TEST_F(KavRecordTest, TheBaseRecordReadsAsWritten) {
    // The values differ from field to field almost throughout, so a field read from its
    // neighbour's place gives a wrong number.
    auto object = ReadInstance("KeyPoint", "  id 12\n  player 3\n  script 4\n"
                                           "  position 100 200 0\n  collision 0xa\n"
                                           "  radius 8.5\n  center 0 0 4\n  rsrc_type 3\n"
                                           "  rsrc_name \"rock\"\n  duration 9\n"
                                           "  targetable 1\n  available 1\n");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->s.mId, 12);
    EXPECT_EQ(object->s.mPlayerId, 3);
    EXPECT_EQ(object->mScriptIndex, 4);
    EXPECT_EQ(object->s.mPosition.x, 100.0f);
    // 6144 - 200 = 5944: the object's own read leaves y as the file has it.
    EXPECT_EQ(object->s.mPosition.y, float(kExtent - 200)); // the database mirrors it back
    EXPECT_EQ(object->s.mCollisionType, 0xA);
    EXPECT_EQ(object->s.mCollisionRadius, 8.5f);
    EXPECT_EQ(object->s.mCollisionCenter.z, 4.0f);
    EXPECT_EQ(object->s.mRsrcType, 3);
    EXPECT_STREQ(object->mRsrcName.GetText(), "rock");
    EXPECT_EQ(object->s.mDuration, 9.0f);
    EXPECT_EQ(object->s.mbTargetable, 1u);
    EXPECT_EQ(object->s.mbAvailable, 1u);
}

TEST_F(KavRecordTest, KeyShapesReadTheirPointsInWorldCoordinates) {
    auto rect = ReadInstance("KeyRect", "  position 10 20 0\n  corner 300 400\n");
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(static_cast<KeyRect&>(*rect).mCornerX, 300.0f);
    EXPECT_EQ(static_cast<KeyRect&>(*rect).mCornerY, 400.0f);

    auto radius = ReadInstance("KeyRadius", "  position 100 100 0\n  edge 130 140\n");
    ASSERT_NE(radius, nullptr);
    // From 100 100 to 130 140 is 30 across and 40 along, so the radius is 50. It is computed
    // rather than stored, hence the comparison with a tolerance.
    EXPECT_FLOAT_EQ(static_cast<KeyRadius&>(*radius).mRadius, 50.0f);

    // The numbers are x and y pairs: 1 2, 3 4, 5 6, -1 0 and 0 0. Unlike the base position, a
    // point's y is mirrored back by the class itself: 4 is stored as 6140 and read as 4.
    auto path = ReadInstance("KeyPath", "  points 1 2 3 4 5 6 -1 0 0 0\n  path_value 7\n");
    ASSERT_NE(path, nullptr);
    const KeyPath& keyPath = static_cast<KeyPath&>(*path);
    EXPECT_EQ(keyPath.mPathPoints[1].x, 3.0f);
    EXPECT_EQ(keyPath.mPathPoints[1].y, 4.0f);
    EXPECT_EQ(keyPath.mPathPoints[2].y, 6.0f);
    // Three points stand before the pair that starts with -1, yet the count is 4, so it is not
    // simply the number of points ahead of that pair.
    EXPECT_EQ(keyPath.GetPointCount(), 4);
    EXPECT_EQ(keyPath.mPathValue, 7u);

    auto observer = ReadInstance("ObserverPoint", "  view_heading 0.785\n");
    ASSERT_NE(observer, nullptr);
    EXPECT_EQ(static_cast<ObserverPoint&>(*observer).mViewHeading, 0.785f);
}

TEST_F(KavRecordTest, ARandomSoundRegistersItsSoundAndKeepsItsGap) {
    auto object = ReadInstance("RandomSound", "  sound \"ambbirds$100$1500\"\n  mean_gap 20\n");
    ASSERT_NE(object, nullptr);
    const RandomSound& sound = static_cast<RandomSound&>(*object);
    // 5 is the recorder's handle for a name that isn't empty, so the sound was registered during
    // the read.
    EXPECT_EQ(sound.mSound, 5);
    EXPECT_EQ(sound.mMeanGap, 20.0f);
    // Calling back on an empty list is undefined, so the test stops here if nothing was
    // registered.
    ASSERT_FALSE(mSound.mSpecs.empty());
    EXPECT_EQ(mSound.mSpecs.back(), "ambbirds$100$1500");
}

// Classes whose own readers come later: the game steps over exactly their records.
TEST_F(KavRecordTest, EveryOtherClassRecordIsTakenWhole) {
    for (const char* name : {"GameThing", "SpawnPoint", "Spectre", "Scenery", "Foliage",
                             "AnimaCrystal", "MarkerRelic"}) {
        // The real check is inside ReadInstance, where the byte after the record must come next.
        // The id shows that the base part was read too.
        auto object = ReadInstance(name, "  id 4\n  position 50 60 0\n");
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(object->s.mId, 4) << name;
    }
}

// Runes, remains, launchers and random spawns read their own parts as written.
TEST_F(KavRecordTest, RuneRemainsLauncherAndRandomSpawnRecordsReadAsWritten) {
    // The kinds are given in the order 1, 0, 2 with different amounts, so a mix-up of the first
    // two would show: kind 0 must give 20 and kind 1 must give 10.
    auto rune = ReadInstance("Rune", "  rune_type 2\n  charges 3\n  anima_kind1 10\n"
                                     "  anima_kind0 20\n  anima_kind2 30\n  rune_factor 0.5\n");
    ASSERT_NE(rune, nullptr);
    // A cast to a reference throws if the factory made some other class, so a wrong type can't
    // pass unnoticed.
    auto& r = dynamic_cast<Rune&>(*rune);
    EXPECT_EQ(r.mType, 2u);
    EXPECT_EQ(r.mCharges, 3u);
    EXPECT_EQ(r.GetRequiredAnima(0), 20.0f);
    EXPECT_EQ(r.GetRequiredAnima(1), 10.0f);
    EXPECT_EQ(r.GetRequiredAnima(2), 30.0f);
    EXPECT_EQ(r.GetFloatAttribute(), 0.5f);

    auto dying = ReadInstance("DyingThing", "  spawn_class \"Crystal\"\n");
    ASSERT_NE(dying, nullptr);
    EXPECT_STREQ(dynamic_cast<DyingThing&>(*dying).mSpawnClass.GetText(), "Crystal");

    auto launcher = ReadInstance("ObjectLauncher", "  class_a \"Loose\"\n  count_a 4\n"
                                                   "  launch_sound \"quake\"\n");
    ASSERT_NE(launcher, nullptr);
    auto& l = dynamic_cast<ObjectLauncher&>(*launcher);
    EXPECT_STREQ(l.mClassA.GetText(), "Loose");
    EXPECT_EQ(l.mCountA, 4);
    // The list grows over the reads of a test, so only its last entry is looked at.
    EXPECT_EQ(mSound.mSpecs.back(), "quake");

    auto random = ReadInstance("RandomThing", "  class_c \"Rune\"\n  chance_c 0.25\n");
    ASSERT_NE(random, nullptr);
    auto& t = dynamic_cast<RandomThing&>(*random);
    EXPECT_STREQ(t.mClassC.GetText(), "Rune");
    EXPECT_EQ(t.mChanceC, 0.25f);
}

// The mover's and actor's parts land in the fields of the game's own readers.
TEST_F(KavRecordTest, MoverAndActorRecordsReadAsWritten) {
    const std::string moverFields = "  id 4\n  position 50 60 0\n  follow_terrain 1\n"
                                    "  max_speed 900\n  acceleration 30\n  mass 2.5\n"
                                    "  gravity 0.5\n  slope_limit 45\n  grip 0.2\n";
    // The actor goes through the same mover checks with its own fields added, which shows that
    // they don't shift the mover's part.
    for (const char* name : {"Mover", "Actor"}) {
        const bool actor = std::string(name) == "Actor";
        auto object = ReadInstance(name, moverFields + (actor ? "  collision_box 10 12 14\n"
                                                                "  turn_rate 1.5\n"
                                                                "  sight_range 700\n"
                                                                "  night_factor 0.5\n"
                                                              : ""));
        ASSERT_NE(object, nullptr) << name;
        auto& mover = dynamic_cast<Mover&>(*object);
        EXPECT_EQ(mover.s.mId, 4) << name;
        EXPECT_EQ(mover.vs.mPlacement, VObject::kFollowTerrain) << name;
        // The record says 900 but the getter gives 600, so the written speed does not come back
        // unchanged.
        EXPECT_EQ(mover.GetMaxSpeed(), 600.0f) << name;
        EXPECT_EQ(mover.ms.mAcceleration, 30.0f) << name;
        EXPECT_EQ(mover.GetMass(), 2.5f) << name;
        EXPECT_EQ(mover.ms.mGravityScale, 0.5f) << name;
        // The text gives degrees and the getter radians: 45 degrees is about 0.785398. The
        // conversion rounds, so a small difference is allowed.
        EXPECT_NEAR(mover.GetSlopeLimit(), 0.785398f, 1e-6f) << name;
        EXPECT_EQ(mover.ms.mLateralGrip, 0.2f) << name;
        if (!actor)
            continue;
        auto& a = dynamic_cast<Actor&>(*object);
        EXPECT_EQ(a.mCollisionBox, Vector3(10.0f, 12.0f, 14.0f));
        EXPECT_EQ(a.mTurnRate, 1.5f);
        EXPECT_EQ(a.mSightRange, 700.0f);
        EXPECT_EQ(a.mNightFactor, 0.5f);
    }
}

// A mover written without a mass would divide the collision response by zero: the game
// refuses it.
TEST_F(KavRecordTest, AMoverWithoutMassIsRefused) {
    // The mass line is left out on purpose; the other fields don't matter, as the read is to fail.
    const std::string text = "terrain \"t.ter\" 384 384\ntemplate \"T\" Mover\nend\n"
                             "layer \"L\"\ninstance \"T\"\n  id 3\nend\n";
    const ObjectRecord record = ParseText(text).layers.at(0).instances.at(0).record;
    // Neither mirrored nor marked with an X, since no coordinate is checked and no full read is
    // expected.
    std::istringstream file(std::string(record.bytes.begin(), record.bytes.end()));
    std::unique_ptr<GameThing> object(CreateObjectByName("Mover"));
    // The capture has to exist before the read, or the message would be missed.
    WorldLogCapture log;
    EXPECT_EQ(object->HandleMessage(MsgRead, reinterpret_cast<intptr_t>(&file), 0), 0);
    EXPECT_TRUE(log.Contains("mass must be above 0"));
}

// The creature classes read their own records while registered; afterwards the factory makes its
// placeholders again.
class CreatureRecordTest : public KavRecordTest {
protected:
    // Registration changes the factory for the whole program, so it is done for this fixture alone
    // and undone in the destructor.
    CreatureRecordTest() { RegisterCreatureClasses(); }
    ~CreatureRecordTest() override {
        for (const char* name : kCreatureClasses)
            SetClassMaker(name, nullptr);
    }
    // Serves both the test loop and the clean-up. A class that is registered but not listed here
    // would keep its maker after the test.
    static constexpr const char* kCreatureClasses[] = {"Creature", "Crawler", "Strider", "Floater"};
};

TEST_F(CreatureRecordTest, CreatureRecordsReadAsWritten) {
    // Ten sound names are given and three are empty. Pairs such as melee_min hold two different
    // values, so swapped entries are noticed.
    const std::string fields =
        "  position 50 60 0\n  mass 1\n"
        "  required_anima 40 20 10\n"
        "  sounds \"hurt\" \"death\" \"\" \"hit1\" \"hit2\" \"\" \"ack\" \"\" \"idle\" \"move\"\n"
        "  engineer 7\n  experience 150\n  melee_min 2 3\n  melee_max 4 6\n"
        "  projectile \"Spit\"\n  missile_damage 1.5\n  heal_rate 5\n  missile_range 300\n"
        "  production_time 12\n  attack_rate 0.8 0.5\n  flee 0.2 0.3\n  spare 9\n"
        "  run_anim_factor 1.25\n  int_attribute 3\n";
    for (const char* name : kCreatureClasses) {
        SCOPED_TRACE(name);
        const bool crawler = std::string(name) == "Crawler";
        // The recorder lives through the whole loop, and the full list is compared below, so each
        // class must start with an empty one.
        mSound.mSpecs.clear();
        auto object = ReadInstance(name, fields + (crawler ? "  mount \"saddle\"\n" : ""));
        ASSERT_NE(object, nullptr);
        auto& creature = dynamic_cast<Creature&>(*object);
        EXPECT_EQ(creature.GetRequiredAnima(1), 20.0f);
        // Seven names in the order written: the reader skips the empty ones without registering
        // them.
        EXPECT_EQ(mSound.mSpecs, (std::vector<std::string>{"hurt", "death", "hit1", "hit2", "ack",
                                                           "idle", "move"}));
        // The third name was empty, so its slot holds 0, while the last one, "move", got the
        // handle 5.
        EXPECT_EQ(creature.mSounds[Creature::kGoryDeathSound], 0);
        EXPECT_EQ(creature.mSounds[Creature::kMoveLoopSound], 5);
        // The field is a number in the text, and 7 counts as yes.
        EXPECT_TRUE(creature.IsEngineer());
        EXPECT_EQ(creature.p.mExperiencePts, 150);
        // One entry of each pair is checked: the second of 2 3 and the first of 4 6.
        EXPECT_EQ(creature.p.mMeleeMinDamage[1], 3);
        EXPECT_EQ(creature.p.mMeleeMaxDamage[0], 4);
        EXPECT_STREQ(creature.mProjectileName.GetText(), "Spit");
        EXPECT_EQ(creature.mMissileDamageFactor, 1.5f);
        // heal_rate and missile_range land in these two general fields, in that order.
        EXPECT_EQ(creature.p.mAiParam1, 5.0f);
        EXPECT_EQ(creature.p.mAiParam2, 300.0f);
        // production_time has no getter of its own here and comes back through the general float
        // attribute.
        EXPECT_EQ(creature.GetFloatAttribute(), 12.0f);
        EXPECT_EQ(creature.mAttackRate[1], 0.5f);
        EXPECT_EQ(creature.sv.mFleeParamB, 0.3f);
        EXPECT_EQ(creature.p.mSpareParam, 9.0f);
        EXPECT_EQ(creature.p.mRunAnimFactor, 1.25f);
        EXPECT_EQ(creature.GetIntAttribute(), 3);
        // Only the crawler's text has a mount line, so the cast and the check are limited to it.
        if (crawler) {
            EXPECT_STREQ(dynamic_cast<Crawler&>(creature).mMountModelName.GetText(), "saddle");
        }
    }
}
