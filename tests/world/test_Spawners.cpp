// One-tick spawners: the launcher's counts, throws and free fall, the random spawn's rolls, their
// records and their sounds.

#include "foundation/Random.h"
#include "tests/world/SpawnTestSupport.h"
#include "world/Mover.h"
#include "world/ObjectFactory.h"
#include "world/ScenarioRecordSizes.h"
#include "world/Spawners.h"

namespace {

// Tests two spawners that act on one server tick and then go: ObjectLauncher makes set numbers of
// two classes, while RandomThing makes at most one object, picked by a roll. Both hold template
// names, look them up when they fire and log a name that has no template. The tests follow them
// from scenario record and state buffer, through a tick or a direct call to Launch or Roll, to the
// objects, announcements and sounds that come out.
constexpr int32_t kSpawnerId = 40;

class SpawnerTest : public SpawnFixture {
protected:
    // Boulder is a Mover and can be thrown, while Stone is a plain VObject, so the tests can
    // compare both kinds. The fixed seed makes the rolls and throws repeat from run to run.
    SpawnerTest() {
        AddTemplate(new Mover, "Boulder");
        AddTemplate(new VObject, "Stone");
        Random::Seed(11);
    }
    template <typename T>
    T* AddSpawner(T* spawner, int32_t player = 0) {
        // The fixed id lets a test look for the spawner after its removal, and the position away
        // from the origin shows that made objects really take it over.
        return Add(spawner, kSpawnerId, player, Vector3(100, 200, 30));
    }
};

TEST_F(SpawnerTest, ALauncherReadsItsRecordAndBoundsItsCounts) {
    const struct {
        // Counts are held to 0 through 65535, the range of the two bytes each gets in the state
        // record: -4 becomes 0, 70000 becomes 65535, and 65535 itself passes unchanged.
        int32_t countA, countB, keptA, keptB;
    } cases[] = {{2, 3, 2, 3}, {-4, 70000, 0, 0xFFFF}, {0, 0xFFFF, 0, 0xFFFF}};
    for (const auto& c : cases) {
        // The launcher's fields follow the thing part directly; unlike a scenery record, this one
        // has no VObject part in between.
        const std::string record = ThingRecord(1, 0, 0).str() + Bytes()
                                                                    .Field("Boulder")
                                                                    .Field("Stone")
                                                                    .I32(c.countA)
                                                                    .I32(c.countB)
                                                                    .Field("throw")
                                                                    .str();
        ASSERT_EQ(int32_t(record.size()), GetScenarioRecordSize("ObjectLauncher"));
        std::unique_ptr<GameThing> object(CreateObjectByName("ObjectLauncher"));
        auto* launcher = dynamic_cast<ObjectLauncher*>(object.get());
        ASSERT_NE(launcher, nullptr);
        EXPECT_EQ(launcher->mTypeBits2, type_bits::kObjectLauncher);
        ASSERT_EQ(Read(*launcher, record), 1);
        EXPECT_STREQ(launcher->mClassB.GetText(), "Stone");
        EXPECT_EQ(launcher->mCountA, c.keptA);
        EXPECT_EQ(launcher->mCountB, c.keptB);
        EXPECT_STREQ(mSound.GetSoundName(launcher->mLaunchSound.mId), "throw");
        EXPECT_EQ(Read(*launcher, record.substr(0, record.size() - 33)), 0);
    }
    EXPECT_TRUE(mLog.Contains("count 70000 taken as 65535")) << mLog.GetText();
}

TEST_F(SpawnerTest, ALauncherThrowsItsMoversIntoTheAirOnItsFirstTickAndGoes) {
    auto* launcher = AddSpawner(new ObjectLauncher);
    launcher->mClassA = "Stone";
    launcher->mClassB = "Boulder";
    // A count of 0 makes nothing even though the Stone template exists.
    launcher->mCountA = 0;
    launcher->mCountB = 3;
    Tick(*launcher, 0.1f, MsgClientTick); // a client's copy does nothing
    EXPECT_TRUE(Made("Boulder").empty());
    EXPECT_TRUE(launcher->s.mbActive);

    Tick(*launcher, 0.1f);
    EXPECT_FALSE(launcher->s.mbActive);
    EXPECT_TRUE(Made("Stone").empty());
    const std::vector<GameThing*> boulders = Made("Boulder");
    ASSERT_EQ(boulders.size(), 3u);
    for (GameThing* object : boulders) {
        // The cast holds because the Boulder template was added as a Mover.
        auto* boulder = static_cast<Mover*>(object);
        EXPECT_EQ(boulder->s.mPlayerId, ObjectLauncher::kArmy);
        EXPECT_EQ(boulder->s.mPosition, launcher->s.mPosition);
        EXPECT_EQ(boulder->ms.mFalling, 1);
        // Sideways speed lies within 25 either way and upward speed between 0 and 50, so no
        // boulder starts downwards.
        const Vector3& v = boulder->ms.mFallStartVelocity;
        EXPECT_TRUE(v.x >= -25.0f && v.x <= 25.0f && v.y >= -25.0f && v.y <= 25.0f) << v;
        EXPECT_TRUE(v.z >= 0.0f && v.z <= 50.0f) << v;
    }
    // Different speeds show that each boulder gets its own roll and not one shared by the whole
    // launch.
    EXPECT_NE(boulders[0]->GetVelocity()->x, boulders[1]->GetVelocity()->x);
    EXPECT_EQ(mSpawnGame.mAnnounced.size(), 3u);
    // The tick merely makes the launcher inactive; it leaves the object list in this Update.
    mObjects.Update(0.0f);
    EXPECT_EQ(mObjects.Find(kSpawnerId), nullptr);
}

TEST_F(SpawnerTest, ALauncherMakesWhatItsTemplatesAllowAndSaysWhatIsMissing) {
    auto* launcher = AddSpawner(new ObjectLauncher);
    launcher->mClassA = "Stone";
    launcher->mClassB = "Meteor";
    launcher->mCountA = 2;
    launcher->mCountB = 2;
    // Launch is called directly, so no tick is needed. The missing Meteor is logged and does not
    // keep the two Stones from being made, and they stay at the launcher's position.
    launcher->Launch();
    ASSERT_EQ(Made("Stone").size(), 2u);
    EXPECT_EQ(Made("Stone")[0]->s.mPosition, launcher->s.mPosition);
    EXPECT_TRUE(mLog.Contains("ObjectLauncher: no template Meteor"));
}

TEST_F(SpawnerTest, SpawnerSoundsAreReferencedOnlyOnceUsed) {
    {
        // Neither the original nor its clone fires before both are destroyed at the end of this
        // block. The count must stay at 0: setting or cloning a sound id takes no reference, and
        // the destructors must not release one that was never taken.
        ObjectLauncher unused;
        unused.mLaunchSound.mId = mSound.RegisterSound("throw");
        std::unique_ptr<GameThing> clone(unused.Clone());
    }
    EXPECT_EQ(mSound.mRefs[1], 0);
    {
        auto launcher = std::make_unique<ObjectLauncher>();
        launcher->mLaunchSound.mId = 1;
        launcher->Launch();
        // The second launch must not take a second reference, as the count drops back to 0 when
        // the launcher is destroyed.
        launcher->Launch();
        EXPECT_EQ(mSound.mRefs[1], 1);
    }
    EXPECT_EQ(mSound.mRefs[1], 0);
}

TEST_F(SpawnerTest, ALauncherStateRecordCarriesNamesAndTwoByteCounts) {
    ObjectLauncher launcher;
    launcher.mClassA = "Stone", launcher.mClassB = "Boulder";
    launcher.mCountA = 3, launcher.mCountB = 0xFFFF;
    std::string bytes = WrittenBy(launcher, MsgWriteState);
    // Each count is written low byte first: 3 becomes 3, 0 and 65535 becomes 255, 255. Only this
    // head is compared, so bytes after it are left open.
    const std::string head =
        Bytes().Text("Stone").Text("Boulder").U8(3).U8(0).U8(255).U8(255).str();
    ASSERT_EQ(bytes.substr(0, head.size()), head);
    ObjectLauncher copy;
    Buffer in(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    copy.HandleMessage(MsgReadState, reinterpret_cast<intptr_t>(&in), 0);
    // The largest count has to come back as 65535; read as a signed two-byte value it would be -1.
    EXPECT_EQ(copy.mCountB, 0xFFFF);
    EXPECT_STREQ(copy.mClassB.GetText(), "Boulder");
    // One byte short of the head, the second count has half its bytes, and the read must return 0.
    Buffer cut(reinterpret_cast<uint8_t*>(bytes.data()), head.size() - 1);
    EXPECT_EQ(copy.HandleMessage(MsgReadState, reinterpret_cast<intptr_t>(&cut), 0), 0);
}

TEST_F(SpawnerTest, ARandomSpawnChoosesByCumulativeChance) {
    RandomThing thing;
    thing.mClassA = "A", thing.mClassB = "B", thing.mClassC = "C";
    // The chances add up to limits, and the first limit above the roll wins. With 0.2, 0.3 and 0.1
    // the limits are 0.2, 0.5 and 0.6, so 0.25 gives B, 0.55 gives C, and 0.6 gives nothing
    // because a limit itself is outside. That also keeps a chance of 0 from winning on a roll of
    // 0. A sum above 1 is accepted: with 1.5, even a roll of 1.0 gives C.
    const struct {
        float a, b, c, roll;
        const char* made; // null: nothing
    } cases[] = {{0.2f, 0.3f, 0.1f, 0.0f, "A"},     {0.2f, 0.3f, 0.1f, 0.25f, "B"},
                 {0.2f, 0.3f, 0.1f, 0.55f, "C"},    {0.2f, 0.3f, 0.1f, 0.6f, nullptr},
                 {0.2f, 0.3f, 0.1f, 1.0f, nullptr}, {0.5f, 0.3f, 0.2f, 0.9999f, "C"},
                 {0.0f, 0.0f, 1.5f, 1.0f, "C"},     {0.0f, 0.0f, 0.0f, 0.0f, nullptr}};
    for (const auto& c : cases) {
        thing.mChanceA = c.a, thing.mChanceB = c.b, thing.mChanceC = c.c;
        const String* chosen = thing.Choose(c.roll);
        EXPECT_STREQ(chosen ? chosen->GetText() : "nothing", c.made ? c.made : "nothing") << c.roll;
    }
}

TEST_F(SpawnerTest, ARandomSpawnRollsOnceOnItsFirstTickLogsAndMakesForItsPlayer) {
    auto* thing = AddSpawner(new RandomThing, 4);
    thing->mClassA = "Stone";
    // With a limit of 1.0 for the first class, every roll below 1 picks Stone, so the result does
    // not hang on the seed.
    thing->mChanceA = 1.0f;
    thing->mSpawnSound.mId = mSound.RegisterSound("pop");
    Tick(*thing, 0.1f);
    EXPECT_TRUE(mLog.Contains("death roll = "));
    EXPECT_TRUE(mLog.Contains("making a Stone"));
    const std::vector<GameThing*> made = Made("Stone");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->s.mPlayerId, 4);
    EXPECT_EQ(made[0]->s.mPosition, thing->s.mPosition);
    EXPECT_EQ(mSound.mPlayed, std::vector<std::string>{"pop"});
    EXPECT_EQ(mSpawnGame.mAnnounced, std::vector<std::string>{"Stone"});
    EXPECT_FALSE(thing->s.mbActive);
}

TEST_F(SpawnerTest, ARandomSpawnOfAMissingTemplateMakesNothingAndSaysSo) {
    auto* thing = AddSpawner(new RandomThing);
    thing->mClassA = "Ghost";
    thing->mChanceA = 1.0f;
    thing->mSpawnSound.mId = mSound.RegisterSound("pop");
    // The choice is logged before the template is looked up, so both messages appear. The sound
    // belongs to a successful spawn and stays silent here.
    EXPECT_EQ(thing->Roll(), nullptr);
    EXPECT_TRUE(mLog.Contains("making a Ghost"));
    EXPECT_TRUE(mLog.Contains("RandomThing: no template Ghost"));
    EXPECT_TRUE(mSound.mPlayed.empty());
}

TEST_F(SpawnerTest, ARandomSpawnReadsItsRecordAndItsStateRoundTrips) {
    const std::string part = Bytes()
                                 .Field("Stone")
                                 .Field("Boulder")
                                 .Field("")
                                 .F32(0.25f)
                                 .F32(0.5f)
                                 .F32(0.0f)
                                 .Field("pop")
                                 .str();
    const std::string record = ThingRecord(1, 0, 0).str() + part;
    ASSERT_EQ(int32_t(record.size()), GetScenarioRecordSize("RandomThing"));
    std::unique_ptr<GameThing> object(CreateObjectByName("RandomThing"));
    auto* thing = dynamic_cast<RandomThing*>(object.get());
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->mTypeBits2, type_bits::kRandomThing);
    ASSERT_EQ(Read(*thing, record), 1);
    EXPECT_EQ(thing->mChanceB, 0.5f);
    EXPECT_STREQ(mSound.GetSoundName(thing->mSpawnSound.mId), "pop");
    // Each shortened record goes into a fresh object and must be refused, wherever the cut falls.
    for (size_t cut : {size_t(33), size_t(40), size_t(120)}) {
        RandomThing other;
        EXPECT_EQ(Read(other, record.substr(0, record.size() - cut)), 0) << cut;
    }

    std::string bytes = WrittenBy(*thing, MsgWriteNetworkState);
    // The network state starts with the three names, the empty one included, followed by the three
    // chances.
    const std::string head =
        Bytes().Text("Stone").Text("Boulder").Text("").F32(0.25f).F32(0.5f).F32(0.0f).str();
    ASSERT_EQ(bytes.substr(0, head.size()), head);
    RandomThing copy;
    Buffer in(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
    copy.HandleMessage(MsgReadNetworkState, reinterpret_cast<intptr_t>(&in), 0);
    EXPECT_STREQ(copy.mClassB.GetText(), "Boulder");
    EXPECT_EQ(copy.mChanceA, 0.25f);
    // Two bytes short of the head, the last chance is incomplete, so the read must return 0.
    Buffer cut(reinterpret_cast<uint8_t*>(bytes.data()), head.size() - 2);
    EXPECT_EQ(copy.HandleMessage(MsgReadNetworkState, reinterpret_cast<intptr_t>(&cut), 0), 0);
}

} // namespace
