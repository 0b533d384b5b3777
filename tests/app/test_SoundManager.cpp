/*
 * Drives SoundManager through an offline device, so nothing needs sound hardware and playback
 * advances only when a test renders frames. SetUp writes a small WAV file for each effect, then
 * builds the manager with a fake world that supplies object positions and a fake clock that
 * supplies ticks. Tests ask for sounds by id and then inspect the buffers, records and positional
 * slots behind them. Spec parsing is tested separately without a manager, and the final test
 * checks that a manager whose device failed to start still accepts its calls.
 */
#include "app/settings/Settings.h"
#include "sound/SoundEffects.h"
#include "sound/SoundManager.h"
#include "sound/SoundSpec.h"
#include "tests/sound/test_SoundFixtures.h"

#include <gtest/gtest.h>

#include <map>

using namespace sound_test;

namespace {

// Supplies object positions from a map that tests edit directly; erasing an entry is how an object
// disappears from the world.
class FakeWorld : public SoundObjectLocator {
public:
    // For an unknown object it returns false and leaves the position untouched, so callers must
    // check the result first.
    bool FindObjectPosition(uint32_t objectId, Vector3& position) const override {
        const auto found = objects.find(objectId);
        if (found == objects.end())
            return false;
        position = found->second;
        return true;
    }
    std::map<uint32_t, Vector3> objects;
};

// Holds a fully started manager for each test, with the effects registered and the listener at its
// starting place.
class SoundManagerTest : public testing::Test {
protected:
    void SetUp() override {
        // Every effect as a short sound of its own level, long enough to keep playing while a
        // test looks at it (the offline mixer only moves when rendered).
        for (const SoundEffect& effect : kSoundEffects) {
            // The file takes the name the parser derives from the spec, the same name the
            // manager's records carry, so "runeacquire$50$1000" is written as runeacquire.wav.
            SoundSpec spec;
            ASSERT_TRUE(ParseSoundSpec(effect.spec, spec));
            WriteMonoWav(mFiles.Sound(spec.name), std::vector<int16_t>(64, 1000));
        }
        // Not one of the built-in effects, so a test can register it as a new sound.
        WriteMonoWav(mFiles.Sound("hum.wav"), std::vector<int16_t>(64, 500));
        // The paths must be in place before Init, which already loads the interface sounds from
        // them. SoundPath carries its closing slash; TempPath does not.
        std::snprintf(mSettings.SoundPath, sizeof mSettings.SoundPath, "%s/",
                      mFiles.SoundDir().c_str());
        std::snprintf(mSettings.TempPath, sizeof mSettings.TempPath, "%s",
                      mFiles.TempDir().c_str());
        mSound = std::make_unique<SoundManager>(&mSettings);
        // The locator and tick source are set before Init, so the manager has them from its first
        // update.
        mSound->SetObjectLocator(&mWorld);
        mSound->SetTickSource(&Ticks);
        ASSERT_TRUE(mSound->Init(nullptr, mFiles.MakeDevice()));
    }

    // Static so that it can be passed as a plain function. The clock moves only when a test
    // changes sNow, which is shared by the tests and not set back between them.
    static uint32_t Ticks() { return sNow; }

    // Null for an unknown id and also for a plain buffer; the cast is valid only because Is3D was
    // checked first.
    Sound3DBuffer* Buffer3D(uint16_t id) const {
        SoundBuffer* buffer = mSound->GetSoundBuffer(id);
        return buffer && buffer->Is3D() ? static_cast<Sound3DBuffer*>(buffer) : nullptr;
    }

    // The id must belong to a 3D sound that has a buffer, since the pointer is not checked here.
    Vector3 PositionOf(uint16_t id) const {
        Vector3 position = Vector3::Zero();
        EXPECT_TRUE(Buffer3D(id)->GetPosition(position));
        return position;
    }

    // Runs updates until the object positions have been refreshed at least once.
    void UpdateTwice() {
        mSound->Update();
        mSound->Update();
    }

    inline static uint32_t sNow = 1000;
    OfflineSound mFiles;
    Settings mSettings{"no-such-settings-file.ini"};
    FakeWorld mWorld;
    // Declared last and therefore destroyed first, while the settings, world and files it was
    // given still exist.
    std::unique_ptr<SoundManager> mSound;
};

} // namespace

TEST(ParseSoundSpec, NamesAndDistancesFromSpecs) {
    struct Case {
        const char* spec;
        const char* name;
        int32_t min;
        int32_t max;
    };
    // Without a dot, '$' separates name, minimum and maximum, and ".wav" is added to the name.
    // Missing or unreadable numbers become 0, so "hum$7" gives 7 and 0, while "40y" still reads as
    // 40. Values too big for 32 bits stop at the limits, and further fields are ignored. A name
    // taken whole gets the distances 100 and 1500.
    const Case cases[] = {
        {"runeacquire$50$1000", "runeacquire.wav", 50, 1000},
        {"order.wav", "order.wav", 100, 1500},
        {"boom", "boom.wav", 0, 0},
        {"abc", "abc", 100, 1500}, // too short for fields: taken whole
        {"hum$7", "hum.wav", 7, 0},
        {"quake$250$3000$9", "quake.wav", 250, 3000},
        {"wind$12.5$99", "wind$12.5$99", 100, 1500}, // a dot: the whole spec is the name
        {"far$1e20$-1e20", "far.wav", 2147483647, -2147483647 - 1},
        {"odd$x$40y", "odd.wav", 0, 40},
    };
    for (const Case& c : cases) {
        SoundSpec spec;
        ASSERT_TRUE(ParseSoundSpec(c.spec, spec)) << c.spec;
        EXPECT_EQ(spec.name, c.name) << c.spec;
        EXPECT_EQ(spec.minDistance, c.min) << c.spec;
        EXPECT_EQ(spec.maxDistance, c.max) << c.spec;
    }
}

TEST(ParseSoundSpec, OverlongSpecsAndNamesAreRefusedAndLogged) {
    SoundSpec spec;
    EXPECT_FALSE(ParseSoundSpec(nullptr, spec));
    EXPECT_FALSE(ParseSoundSpec("", spec));
    LogWatch log;
    EXPECT_TRUE(ParseSoundSpec(std::string(27, 'n').c_str(), spec)); // 31 with ".wav"
    // 28 characters and ".wav" make 32, one more than is accepted.
    EXPECT_FALSE(ParseSoundSpec(std::string(28, 'n').c_str(), spec));
    EXPECT_TRUE(log.Contains("name too long"));
    const std::string huge(5000, 'x');
    EXPECT_FALSE(ParseSoundSpec(huge.c_str(), spec));
    EXPECT_TRUE(log.Contains("too long"));
}

TEST_F(SoundManagerTest, TheEffectsGetTheIdsOneToSeventyFiveInOrder) {
    ASSERT_EQ(mSound->GetSoundCount(), 75u);
    // The table holds pointers to the global id variables, which registration fills in; the order
    // of the table therefore decides the ids.
    for (int i = 0; i < kSoundEffectCount; ++i)
        EXPECT_EQ(*kSoundEffects[i].id, i + 1) << kSoundEffects[i].spec;
    EXPECT_EQ(gSoundCancel, 1);
    EXPECT_EQ(gSoundClick, 3);
    EXPECT_EQ(gSoundBackButton, 8);
    EXPECT_EQ(gSoundRuneAcquire, 13);
    EXPECT_EQ(gSoundRuneProsper[2], 31);
    EXPECT_EQ(gSoundCreatureHitHive[2], 72);
    EXPECT_EQ(gSoundEat, 75);
    EXPECT_STREQ(mSound->GetSoundName(gSoundRuneAcquire), "runeacquire.wav");
    // Id 0 means "no sound" and 76 is one past the end; both give an empty string rather than
    // null.
    EXPECT_STREQ(mSound->GetSoundName(0), "");
    EXPECT_STREQ(mSound->GetSoundName(76), "");
    const SoundRecord* quake = mSound->FindRecord(gSoundQuake);
    ASSERT_NE(quake, nullptr);
    EXPECT_EQ(quake->minDistance, 250);
    EXPECT_EQ(quake->maxDistance, 3000);

    // Interface sounds are plain and loaded; world sounds are 3D and read on first play.
    for (int id = 1; id <= 75; ++id) {
        SoundBuffer* buffer = mSound->GetSoundBuffer(uint16_t(id));
        ASSERT_NE(buffer, nullptr) << id;
        // The first eight effects are the interface sounds. A 3D sound has its buffer object from
        // the start but gets its mixer data only when first played.
        EXPECT_EQ(buffer->Is3D(), id > 8) << id;
        EXPECT_EQ(buffer->HasMixerBuffer(), id <= 8) << id;
        // Starting up leaves one reference on each effect, which the unload test relies on.
        EXPECT_EQ(mSound->FindRecord(uint16_t(id))->referenceCount, 1);
    }
}

TEST_F(SoundManagerTest, RegisteringANameAgainGivesItsIdAndNewDistances) {
    // Names match without regard to case. The dot makes this a whole name, so the record takes the
    // default distances, with a maximum of 1500.
    EXPECT_EQ(mSound->RegisterSound("Click.WAV"), gSoundClick);
    EXPECT_EQ(mSound->FindRecord(gSoundClick)->maxDistance, 1500);
    // "scary$60$700" resolves to scary.wav, which is already registered, so the id stays and only
    // the distances are replaced.
    EXPECT_EQ(mSound->RegisterSound("scary$60$700"), gSoundScary);
    EXPECT_EQ(mSound->FindRecord(gSoundScary)->minDistance, 60);
    EXPECT_EQ(mSound->FindRecord(gSoundScary)->maxDistance, 700);
    // The first id after the 75 effects.
    EXPECT_EQ(mSound->RegisterSound("hum.wav"), 76);
    EXPECT_EQ(mSound->RegisterSound(nullptr), 0);
    EXPECT_EQ(mSound->RegisterSound(""), 0);
    LogWatch log;
    EXPECT_EQ(mSound->RegisterSound("an_ambient_sound_name_that_is_far_too_long.wav"), 0);
    EXPECT_TRUE(log.Contains("name too long"));
}

TEST_F(SoundManagerTest, InterfaceSoundsPlayAtTheSettingsVolume) {
    // Changed in the settings directly, without SetSoundVolume, to show that PlaySound reads the
    // current value when it is called. At volume 0 the sound is not even started.
    mSettings.SoundVolume = 0;
    mSound->PlaySound(gSoundClick);
    EXPECT_FALSE(mSound->GetSoundBuffer(gSoundClick)->IsPlaying());
    mSettings.SoundVolume = 5;
    mSound->PlaySound(gSoundClick);
    SoundBuffer* click = mSound->GetSoundBuffer(gSoundClick);
    EXPECT_TRUE(click->IsPlaying());
    EXPECT_FALSE(click->IsLooping());
    // The setting runs in steps of ten percent, so 5 becomes 50.
    EXPECT_EQ(click->GetVolume(), 50.0f);
    const auto heard = OfflineSound::RenderLeft(*mSound->GetDevice(), 1);
    // Half volume is -15.05 dB, a factor of 10^(-15.05 / 20) = 0.1768, so a sample of 1000 comes
    // out near 177. The margin of 2 allows for rounding.
    EXPECT_NEAR(heard[0], 1000 * 0.17678, 2); // -15.05 dB
    // Neither id names a sound; both calls must simply return.
    mSound->PlaySound(0);
    mSound->PlaySound(500);
}

TEST_F(SoundManagerTest, ANearerRequestMovesAPlayingSoundAndAFartherOneIsDropped) {
    // The listener has not been moved, so the distances below count from the origin.
    mSound->PlaySoundAt(gSoundTeleport, {300, 0, 0});
    Sound3DBuffer* teleport = Buffer3D(gSoundTeleport);
    ASSERT_TRUE(teleport->IsPlaying());
    EXPECT_EQ(PositionOf(gSoundTeleport), Vector3(300, 0, 0));
    EXPECT_EQ(teleport->GetMinDistance(), 100.0f);
    EXPECT_EQ(teleport->GetMaxDistance(), 1500.0f);

    // 500 is farther than the 300 already playing, so the request is dropped and the sound stays
    // where it was.
    mSound->PlaySoundAt(gSoundTeleport, {0, 500, 0});
    EXPECT_EQ(PositionOf(gSoundTeleport), Vector3(300, 0, 0));
    // The same distance of 300 is enough to move the sound; only a greater one is refused.
    mSound->PlaySoundAt(gSoundTeleport, {0, 0, 300});
    EXPECT_EQ(PositionOf(gSoundTeleport), Vector3(0, 0, 300));
    mSound->PlaySoundAt(gSoundTeleport, {200, 0, 0});
    EXPECT_EQ(PositionOf(gSoundTeleport), Vector3(200, 0, 0));

    // Interface sounds have no position.
    mSound->PlaySoundAt(gSoundClick, {1, 1, 1});
    EXPECT_FALSE(mSound->GetSoundBuffer(gSoundClick)->IsPlaying());
}

TEST_F(SoundManagerTest, TenSlotsHoldAudibleSoundsAndFarOrFinishedOnesGiveWay) {
    // Ten sounds playing close by fill the slots.
    for (int i = 0; i < SoundManager::kPositionalSlots; ++i)
        mSound->PlaySoundAt(uint16_t(gSoundLaserLaunch + i), {10.0f * float(i), 0, 0});
    // Slots are handed out in order of request, so the sound started i-th sits in slot i.
    for (int i = 0; i < SoundManager::kPositionalSlots; ++i)
        ASSERT_EQ(
            mSound->FindPositionalSlot(mSound->GetSoundBuffer(uint16_t(gSoundLaserLaunch + i))), i);
    // The slots are taken by sounds 0 to 90 units away, well within the reach of the new sound, so
    // none of them gives way.
    mSound->PlaySoundAt(gSoundQuake, {0, 0, 50});
    EXPECT_FALSE(Buffer3D(gSoundQuake)->IsPlaying()); // dropped

    // Seen from farther off, a slot whose sound lies beyond the new sound's reach gives way.
    mSound->SetListener({0, 0, 1000}, Quat());
    mSound->PlaySoundAt(gSoundQuake, {0, 0, 1000}); // reach 3000: every slot is within it
    EXPECT_FALSE(Buffer3D(gSoundQuake)->IsPlaying());
    mSound->PlaySoundAt(gSoundScary, {0, 0, 1000}); // reach 500: the first slot gives way
    EXPECT_TRUE(Buffer3D(gSoundScary)->IsPlaying());
    EXPECT_EQ(mSound->FindPositionalSlot(Buffer3D(gSoundScary)), 0);
    // The sound that lost its slot is stopped, while its neighbour in the next slot plays on.
    EXPECT_FALSE(mSound->GetSoundBuffer(gSoundLaserLaunch)->IsPlaying());
    EXPECT_TRUE(mSound->GetSoundBuffer(uint16_t(gSoundLaserLaunch + 1))->IsPlaying());

    // Once the sounds have finished, their slots are free again.
    OfflineSound::RenderLeft(*mSound->GetDevice(), 256);
    mSound->PlaySoundAt(gSoundQuake, {0, 0, 1000});
    EXPECT_TRUE(Buffer3D(gSoundQuake)->IsPlaying());
    EXPECT_EQ(mSound->FindPositionalSlot(Buffer3D(gSoundQuake)), 0);
}

TEST_F(SoundManagerTest, ObjectSoundsLoopAtTheNearestObjectAndStopWhenItIsGone) {
    mWorld.objects = {{1, Vector3(1000, 0, 0)}, {2, Vector3(0, 400, 0)}};
    mSound->PlayObjectSound(gSoundHealingLoop, 1);
    Sound3DBuffer* loop = Buffer3D(gSoundHealingLoop);
    ASSERT_TRUE(loop->IsPlaying());
    EXPECT_TRUE(loop->IsLooping());
    EXPECT_EQ(PositionOf(gSoundHealingLoop), Vector3(1000, 0, 0));
    EXPECT_TRUE(mSound->IsActive(gSoundHealingLoop));

    mSound->PlayObjectSound(gSoundHealingLoop, 2);
    // A repeated request for the same object must not add a second attachment, or one stop would
    // not be enough to detach it.
    mSound->PlayObjectSound(gSoundHealingLoop, 2); // attached once only
    EXPECT_EQ(mSound->FindRecord(gSoundHealingLoop)->attachedObjects.size(), 2u);
    // Attaching a nearer object is followed by a refresh of positions, which moves the loop from
    // distance 1000 to the one at 400.
    UpdateTwice();
    EXPECT_EQ(PositionOf(gSoundHealingLoop), Vector3(0, 400, 0));

    // The locator no longer finds object 2, so the refresh drops it from the list and returns the
    // loop to object 1.
    mWorld.objects.erase(2);
    UpdateTwice();
    EXPECT_EQ(PositionOf(gSoundHealingLoop), Vector3(1000, 0, 0));
    EXPECT_EQ(mSound->FindRecord(gSoundHealingLoop)->attachedObjects.size(), 1u);
    // With no attached object left to follow, the loop is stopped.
    mWorld.objects.clear();
    UpdateTwice();
    EXPECT_FALSE(loop->IsPlaying());

    // An object the world does not know cannot take a sound.
    mSound->PlayObjectSound(gSoundVulcanSteady, 99);
    EXPECT_FALSE(mSound->IsActive(gSoundVulcanSteady));
}

TEST_F(SoundManagerTest, StoppingTheLastObjectStopsTheSound) {
    mWorld.objects = {{1, Vector3(10, 0, 0)}, {2, Vector3(20, 0, 0)}};
    mSound->PlayObjectSound(gSoundVulcanSteady, 1);
    mSound->PlayObjectSound(gSoundVulcanSteady, 2);
    // Object 2 is still attached, so the shared buffer has to keep playing.
    mSound->StopObjectSound(gSoundVulcanSteady, 1);
    EXPECT_TRUE(Buffer3D(gSoundVulcanSteady)->IsPlaying());
    mSound->StopObjectSound(gSoundVulcanSteady, 2);
    EXPECT_FALSE(Buffer3D(gSoundVulcanSteady)->IsPlaying());
    EXPECT_FALSE(mSound->IsActive(gSoundVulcanSteady));
}

TEST_F(SoundManagerTest, RaisingTheVolumeFromZeroRestartsObjectSounds) {
    // The game's start: volume 0 while objects set up their sounds, then the real volume.
    mWorld.objects = {{1, Vector3(10, 0, 0)}, {2, Vector3(20, 0, 0)}};
    mSound->SetSoundVolume(0);
    // At volume 0 the object is still attached although nothing plays; that is what allows the
    // sound to start later.
    mSound->PlayObjectSound(gSoundHealingLoop, 1);
    mSound->PlayObjectSound(gSoundVulcanSteady, 2);
    EXPECT_FALSE(Buffer3D(gSoundHealingLoop)->IsPlaying());
    mSound->PlaySound(gSoundClick);
    mSound->PlaySoundAt(gSoundTeleport, {0, 0, 0});
    EXPECT_FALSE(mSound->GetSoundBuffer(gSoundClick)->IsPlaying());
    EXPECT_FALSE(Buffer3D(gSoundTeleport)->IsPlaying());

    mSound->SetSoundVolume(3);
    // SetSoundVolume also stores the new value in the settings object that the manager was given.
    EXPECT_EQ(mSettings.SoundVolume, 3);
    for (uint16_t id : {gSoundHealingLoop, gSoundVulcanSteady}) {
        Sound3DBuffer* buffer = Buffer3D(id);
        EXPECT_TRUE(buffer->IsPlaying()) << id;
        EXPECT_TRUE(buffer->IsLooping()) << id;
        // Level 3 becomes 30 percent on the restarted loops, and on buffers that are not playing,
        // such as the click below.
        EXPECT_EQ(buffer->GetVolume(), 30.0f) << id;
    }
    EXPECT_EQ(mSound->GetSoundBuffer(gSoundClick)->GetVolume(), 30.0f);

    mSound->SetSoundVolume(0);
    EXPECT_FALSE(Buffer3D(gSoundHealingLoop)->IsPlaying());
}

TEST_F(SoundManagerTest, AmbientSoundOffSilencesObjectSoundsUntilItIsOnAgain) {
    mWorld.objects = {{1, Vector3(10, 0, 0)}};
    mSound->SetAmbientSound(false);
    mSound->PlayObjectSound(gSoundHealingLoop, 1);
    EXPECT_FALSE(Buffer3D(gSoundHealingLoop)->IsPlaying());
    // Active means attached to an object, not audible, so switching ambient sound off leaves this
    // true and switching it on can restart the loop.
    EXPECT_TRUE(mSound->IsActive(gSoundHealingLoop));
    mSound->SetAmbientSound(true);
    EXPECT_TRUE(Buffer3D(gSoundHealingLoop)->IsPlaying());
    mSound->SetAmbientSound(false);
    EXPECT_FALSE(Buffer3D(gSoundHealingLoop)->IsPlaying());
    EXPECT_TRUE(mSound->IsActive(gSoundHealingLoop));
}

TEST_F(SoundManagerTest, TheLastUnloadReleasesTheBufferAndItsSlot) {
    // Raises the count from the 1 held since Init to 2, so the first unload below keeps the buffer
    // and the second releases it.
    mSound->LoadSound(gSoundTeleport);
    mSound->PlaySoundAt(gSoundTeleport, {0, 0, 0});
    SoundBuffer* buffer = mSound->GetSoundBuffer(gSoundTeleport);
    ASSERT_EQ(mSound->FindPositionalSlot(buffer), 0);
    mSound->UnloadSound(gSoundTeleport);
    EXPECT_EQ(mSound->GetSoundBuffer(gSoundTeleport), buffer);
    mSound->UnloadSound(gSoundTeleport);
    EXPECT_EQ(mSound->GetSoundBuffer(gSoundTeleport), nullptr);
    // The record has let go of the buffer by now, so the old pointer serves only as a value to
    // search for and must not be dereferenced. A slot still holding it would point to a released
    // buffer.
    EXPECT_EQ(mSound->FindPositionalSlot(buffer), -1);
    mSound->UnloadSound(gSoundTeleport); // one too many: nothing to drop
    // The count stays at 0 instead of dropping below it, so the next LoadSound creates a buffer
    // again.
    EXPECT_EQ(mSound->FindRecord(gSoundTeleport)->referenceCount, 0);
    mSound->LoadSound(gSoundTeleport);
    EXPECT_NE(mSound->GetSoundBuffer(gSoundTeleport), nullptr);
}

TEST_F(SoundManagerTest, APositionalRecordWithAPlainBufferIsNotPlaced) {
    // Loaded first as an interface sound, then asked for as a 3D one: the buffer stays plain.
    mSound->LoadSound(gSoundClick);
    mSound->PlaySoundAt(gSoundClick, {1, 2, 3});
    EXPECT_FALSE(mSound->GetSoundBuffer(gSoundClick)->IsPlaying());
}

TEST_F(SoundManagerTest, TheListenerIsReadBackAndStopAllSilencesEverything) {
    mSound->SetListener({5, 6, 7}, Quat());
    Vector3 position;
    mSound->GetListenerPosition(position);
    EXPECT_EQ(position, Vector3(5, 6, 7));
    mWorld.objects = {{1, Vector3(10, 0, 0)}};
    mSound->PlayObjectSound(gSoundHealingLoop, 1);
    mSound->PlaySoundAt(gSoundTeleport, {0, 0, 0});
    mSound->StopAllSounds();
    EXPECT_FALSE(Buffer3D(gSoundHealingLoop)->IsPlaying());
    EXPECT_FALSE(Buffer3D(gSoundTeleport)->IsPlaying());
    // Stopping everything also detaches the objects, unlike switching ambient sound off, and gives
    // the positional slots back.
    EXPECT_FALSE(mSound->IsActive(gSoundHealingLoop));
    EXPECT_EQ(mSound->FindPositionalSlot(Buffer3D(gSoundTeleport)), -1);
}

TEST_F(SoundManagerTest, UpdatesFeedTheDeviceTheElapsedTime) {
    SoundBuffer* click = mSound->GetSoundBuffer(gSoundClick);
    // The first update sets the point from which the next one measures elapsed time.
    mSound->Update();
    sNow += 16000; // one long frame: the eviction pass sees 16 s of idleness
    mSound->Update();
    // Eviction removes the loaded sound data but not the buffer object, so the pointer taken at
    // the start is still usable and playing reloads the data.
    EXPECT_TRUE(click->IsEvicted());
    mSound->PlaySound(gSoundClick);
    EXPECT_TRUE(click->IsPlaying());
}

TEST(SoundManagerWithoutDevice, EverythingIsQuietAndAnswersNothing) {
    OfflineSound files;
    Settings settings{"no-such-settings-file.ini"};
    SoundManager sound(&settings);
    auto device = files.MakeDevice();
    // Has to be set before the device is handed to Init, which then fails for want of an output.
    device->SetOutput(platform::audio::AudioOutput::None);
    LogWatch log;
    EXPECT_FALSE(sound.Init(nullptr, std::move(device)));
    EXPECT_TRUE(log.Contains("ERROR creating primary DirectSound device"));
    EXPECT_EQ(sound.GetDevice(), nullptr);
    EXPECT_EQ(sound.RegisterSound("click.wav"), 0);
    EXPECT_EQ(sound.GetSoundCount(), 0u);
    EXPECT_STREQ(sound.GetSoundName(1), "");
    EXPECT_EQ(sound.GetSoundBuffer(1), nullptr);
    EXPECT_EQ(sound.GetMusicDeviceId(), 0u);
    // Starts away from zero so that the check shows the call really writes the position.
    Vector3 position(1, 2, 3);
    sound.GetListenerPosition(position);
    EXPECT_EQ(position, Vector3::Zero());
    // From here on the calls have no result to compare; the test passes if each one returns
    // without a device behind it.
    sound.LoadSound(1);
    sound.PlaySound(1);
    sound.PlaySoundAt(1, {0, 0, 0});
    sound.PlayObjectSound(1, 1);
    sound.StopObjectSound(1, 1);
    sound.UnloadSound(1);
    sound.SetListener({0, 0, 0}, Quat());
    sound.SetSoundVolume(4);
    sound.PlayMusic();
    sound.OnMusicNotify();
    sound.StopAllSounds();
    sound.Update();
}
