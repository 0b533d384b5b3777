/*
 * Checks when and where a RandomSound plays, using a fake sound service and a clock that the tests
 * set by hand. The fixture installs both through global setters before each test and takes them
 * out afterwards, so no test depends on real time or real audio. Tests drive an object by messages
 * or by calling TryPlay directly, after setting gNow and the fake's answers. They then compare the
 * plays the fake recorded with the object's own mPlaying and mLastTime.
 */
#include "foundation/Random.h"
#include "tests/world/ScenarioTestRecords.h"
#include "world/ObjectFactory.h"
#include "world/ObjectTypeBits.h"
#include "world/RandomSound.h"
#include "world/WorldSound.h"

#include <sstream>

namespace {

// A sound service that remembers the plays and answers what the test sets.
class FakeWorldSound : public WorldSound {
public:
    uint16_t RegisterSound(const char* spec) override {
        mRegistered = spec;
        // Only a non-empty spec gets id 7, the one id GetSoundName and HasBuffer accept. Make
        // stores the same 7, so objects built without a record match too.
        return spec[0] ? 7 : 0;
    }
    void LoadSound(uint16_t) override { ++mLoads; }
    void UnloadSound(uint16_t) override { ++mUnloads; }
    const char* GetSoundName(uint16_t id) const override { return id == 7 ? "wind" : ""; }
    bool HasBuffer(uint16_t id) const override { return mHasBuffer && id == 7; }
    bool IsPlaying(uint16_t) const override { return mPlaying; }
    bool GetPlayingPosition(uint16_t, Vector3& position) const override {
        position = mPlayingAt;
        return true;
    }
    Vector3 GetListenerPosition() const override { return mListener; }
    void PlaySoundAt(uint16_t id, const Vector3& position) override {
        mPlays.push_back(position);
        (void)id;
        // With mStartPlaying off, a play is recorded but never counts as playing, as if the sound
        // had ended at once.
        if (mStartPlaying) {
            mPlaying = true;
            mPlayingAt = position;
        }
    }

    bool mHasBuffer = true, mPlaying = false, mStartPlaying = true;
    Vector3 mPlayingAt = Vector3::Zero(), mListener = Vector3::Zero();
    std::vector<Vector3> mPlays;
    std::string mRegistered;
    int mLoads = 0, mUnloads = 0;
};

uint32_t gNow = 0;
uint32_t FakeNow() {
    return gNow;
}

class RandomSoundTest : public ::testing::Test {
protected:
    RandomSoundTest() {
        SetWorldSound(&mSound);
        SetMillisecondClock(FakeNow);
        // A fixed seed repeats the same random draws in each run, so the play counts below cannot
        // pass once and fail the next time.
        Random::Seed(11);
        gNow = 0;
    }
    ~RandomSoundTest() override {
        // mSound is destroyed right after this body, so the global pointer has to be cleared
        // first.
        SetWorldSound(nullptr);
        SetMillisecondClock(nullptr);
    }
    std::unique_ptr<RandomSound> Make(float meanGap, const Vector3& at = Vector3::Zero()) {
        auto sound = std::make_unique<RandomSound>();
        sound->mSound = 7;
        sound->mMeanGap = meanGap;
        sound->s.mPosition = at;
        sound->s.mCollisionRadius = 10.0f;
        return sound;
    }
    void Tick(GameThing& object, float seconds) {
        // The tick carries its length as a pointer to a float, so the value must stay alive for
        // the whole call.
        object.HandleMessage(MsgTick, reinterpret_cast<intptr_t>(&seconds), 0);
    }

    FakeWorldSound mSound;
};

} // namespace

TEST_F(RandomSoundTest, ReadsItsSoundSpecAndMeanGap) {
    std::unique_ptr<GameThing> object(CreateObjectByName("RandomSound"));
    ASSERT_TRUE(object->mTypeBits2 & type_bits::kRandomSound);
    Bytes record = ThingRecord(3, 1, 2).Field("wind.wav").F32(20.0f);
    // 128 is the common part's 92 bytes, a 32-byte name and a 4-byte float. The cut at 120 bytes
    // below therefore ends inside the name, which stops at 124.
    ASSERT_EQ(record.size(), 128u);
    std::istringstream file(record.str());
    ASSERT_EQ(object->HandleMessage(MsgRead, reinterpret_cast<intptr_t>(&file), 0), 1);
    auto& sound = dynamic_cast<RandomSound&>(*object);
    EXPECT_EQ(mSound.mRegistered, "wind.wav");
    EXPECT_EQ(sound.mSound, 7);
    EXPECT_EQ(sound.mMeanGap, 20.0f);
    std::istringstream shortFile(record.str().substr(0, 120));
    EXPECT_EQ(object->HandleMessage(MsgRead, reinterpret_cast<intptr_t>(&shortFile), 0), 0);
}

TEST_F(RandomSoundTest, ChecksEveryTwoSecondsAndAZeroGapPlaysOnceSilent) {
    auto sound = Make(0.0f, Vector3(100, 100, 5));
    mSound.mStartPlaying = false;
    gNow = 1;
    Tick(*sound, 0.1f); // the first tick checks at once
    EXPECT_EQ(mSound.mPlays.size(), 1u);
    Tick(*sound, 1.0f);
    EXPECT_EQ(mSound.mPlays.size(), 1u);
    Tick(*sound, 1.5f); // sees its sound has stopped: the gap starts now
    EXPECT_EQ(mSound.mPlays.size(), 1u);
    EXPECT_EQ(sound->mPlaying, 0);
    gNow = 20;
    // 2.1 s is longer than the checking interval by itself, so this tick checks whatever time was
    // left over from the ticks before.
    Tick(*sound, 2.1f);
    EXPECT_EQ(mSound.mPlays.size(), 2u);
    // The spot lies in a square of side r round the object, at its height.
    for (const Vector3& spot : mSound.mPlays) {
        // Make sets a radius of 10, so a spot may lie up to 5 from 100 on each axis.
        EXPECT_NEAR(spot.x, 100.0f, 5.0f);
        EXPECT_NEAR(spot.y, 100.0f, 5.0f);
        EXPECT_EQ(spot.z, 5.0f);
    }
}

TEST_F(RandomSoundTest, TheChanceGrowsWithTheSilence) {
    // Mean gap 10 s: after 10 s of silence a play is certain; at 0 s it never happens.
    const struct {
        uint32_t silenceMs;
        int minPlays, maxPlays;
    } cases[] = {{0, 0, 0}, {10000, 199, 200}, {20000, 200, 200}, {5000, 60, 140}};
    for (const auto& c : cases) {
        int plays = 0;
        for (int i = 0; i < 200; ++i) {
            // A fresh object has mLastTime 0, so gNow is the length of the silence. At 5000 ms,
            // half the mean gap, about 100 of the 200 tries should play.
            auto sound = Make(10.0f);
            mSound.mPlays.clear();
            mSound.mPlaying = false;
            mSound.mStartPlaying = false;
            gNow = c.silenceMs;
            sound->TryPlay();
            plays += int(mSound.mPlays.size());
        }
        EXPECT_GE(plays, c.minPlays) << c.silenceMs;
        EXPECT_LE(plays, c.maxPlays) << c.silenceMs;
    }
}

TEST_F(RandomSoundTest, ItsOwnSoundPlaysOutAndTheGapStartsWhenItStops) {
    auto sound = Make(0.0f);
    gNow = 5;
    sound->TryPlay();
    ASSERT_EQ(sound->mPlaying, 1);
    sound->TryPlay(); // still playing from here
    EXPECT_EQ(mSound.mPlays.size(), 1u);
    mSound.mPlaying = false;
    gNow = 9000;
    sound->mMeanGap = 100.0f;
    sound->TryPlay();
    EXPECT_EQ(sound->mPlaying, 0);
    EXPECT_EQ(sound->mLastTime, 9000u);
    EXPECT_EQ(mSound.mPlays.size(), 1u); // no silence yet
}

TEST_F(RandomSoundTest, TheNearerObjectTakesASharedSoundAndTheFartherLeavesIt) {
    auto near = Make(0.0f, Vector3(10, 0, 0));
    auto far = Make(0.0f, Vector3(500, 0, 0));
    gNow = 1;
    mSound.mPlaying = true;
    mSound.mPlayingAt = Vector3(500, 0, 0); // playing from the far one
    near->TryPlay();
    // The listener is at the origin, so 10 beats the 500 the sound is playing from, and the sound
    // is started again near the closer object.
    EXPECT_EQ(mSound.mPlays.size(), 1u);
    far->mPlaying = 0;
    far->TryPlay(); // now it plays nearer than the far one: left alone
    EXPECT_EQ(mSound.mPlays.size(), 1u);
}

TEST_F(RandomSoundTest, WithoutABufferNothingChanges) {
    auto sound = Make(0.0f);
    mSound.mHasBuffer = false;
    // The flag and the late clock are set so that a step taken in spite of the missing buffer
    // would show in the fields checked below.
    sound->mPlaying = 1;
    gNow = 100000;
    sound->TryPlay();
    EXPECT_TRUE(mSound.mPlays.empty());
    EXPECT_EQ(sound->mPlaying, 1);
    EXPECT_EQ(sound->mLastTime, 0u);
}

TEST_F(RandomSoundTest, ReferencesAndStateRecords) {
    auto sound = Make(12.5f);
    sound->HandleMessage(MsgInitVisuals, 0, 0);
    EXPECT_EQ(mSound.mLoads, 1);
    const std::string record = WrittenBy(*sound, MsgWriteState);
    // The sound is saved by name, not by id. The explicit length of 5 keeps the closing zero in
    // the comparison.
    EXPECT_EQ(record.substr(4, 5), std::string("wind\0", 5));
    sound->mPlaying = 1;
    std::unique_ptr<GameThing> copy(sound->Clone());
    EXPECT_EQ(dynamic_cast<RandomSound&>(*copy).mPlaying, 0);
    EXPECT_EQ(dynamic_cast<RandomSound&>(*copy).mMeanGap, 12.5f);
    copy.reset();
    // The original is still alive here, so the single unload belongs to the clone.
    EXPECT_EQ(mSound.mUnloads, 1);
}
