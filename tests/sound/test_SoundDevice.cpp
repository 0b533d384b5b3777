/*
 * Checks how sounds are created, found, shared, evicted, restored and released by a sound device,
 * and how world axes and volumes are converted for the mixer. The fixture tests start from a
 * device already running on the offline output, with one four-sample file to load. That output
 * mixes only when a test renders, so the samples and gains compared do not depend on real time.
 * Idle time likewise advances through the seconds passed to the device's update. A playing buffer
 * can be neither released nor evicted, which is why tests stop it first.
 */
#include "sound/SoundAxes.h"
#include "sound/SoundDevice.h"
#include "tests/sound/test_SoundFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace sound_test;

namespace {

class SoundDeviceTest : public testing::Test {
protected:
    // Four different sample values let a test tell from rendered output which file was read and
    // where playback began.
    void SetUp() override {
        WriteMonoWav(mFiles.Sound("click.wav"), {1000, 2000, 3000, 4000});
        mDevice = mFiles.StartDevice();
        ASSERT_NE(mDevice, nullptr);
    }

    // The iteration order of a directory is unspecified, so callers may rely on the number of
    // names but not on their order.
    std::vector<std::string> TempFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(mFiles.TempDir()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // Declared before the device so that it is destroyed after it: the device goes while the
    // directories it was given still exist.
    OfflineSound mFiles;
    std::unique_ptr<SoundDevice> mDevice;
};

} // namespace

// With the flag set, mixer x is minus world y, mixer y is world z and mixer z is world x, so (10,
// 20, 30) becomes (-20, 30, 10). The way back takes (1, 2, 3) to (3, -1, 2). Inputs with three
// different sizes expose a swapped axis, and the round trip with a negative component exposes a
// lost sign.
TEST(SoundAxes, WorldVectorsTurnIntoMixerAxesAndBack) {
    const platform::audio::AudioVector mixer = ToMixerAxes({10, 20, 30}, true);
    EXPECT_EQ(mixer.x, -20.0f);
    EXPECT_EQ(mixer.y, 30.0f);
    EXPECT_EQ(mixer.z, 10.0f);
    const Vector3 world = FromMixerAxes({1, 2, 3}, true);
    EXPECT_EQ(world, Vector3(3, -1, 2));
    EXPECT_EQ(FromMixerAxes(ToMixerAxes({-4, 5, 6}, true), true), Vector3(-4, 5, 6));
    EXPECT_EQ(FromMixerAxes(ToMixerAxes({-4, 5, 6}, false), false), Vector3(-4, 5, 6));
    EXPECT_EQ(ToMixerAxes({1, 2, 3}, false).x, 1.0f);
}

TEST(SoundBuffer, VolumesBecomeHundredthsOfADecibel) {
    struct Case {
        float volume;
        int32_t attenuation;
    };
    // The expected values follow 5000 * log10(volume / 100), cut toward zero and held between
    // -10000 and 0. For 50 that is -1505.1, giving -1505; for 90 it is -228.8, giving -228; for
    // 99.99 it is -0.2, giving 0. Zero and negative volumes, which have no logarithm, get the
    // floor.
    const Case cases[] = {{100, 0},    {50, -1505}, {250, 0},    {0, -10000}, {-5, -10000},
                          {10, -5000}, {1, -10000}, {30, -2614}, {99.99f, 0}, {90, -228}};
    for (const Case& c : cases)
        EXPECT_EQ(SoundBuffer::VolumeToAttenuation(c.volume), c.attenuation) << c.volume;
}

TEST_F(SoundDeviceTest, BuffersAreKeptUnderTheirLowerCasedName) {
    SoundBuffer* first = mDevice->CreateSound("Click.WAV", false, false, false, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->GetName().GetText(), "click.wav");
    EXPECT_EQ(mDevice->GetBufferCount(), 1);
    EXPECT_EQ(mDevice->GetBufferTable()->Find("click.wav"), first);
    // Finding an existing sound adds a reference instead of a second buffer, so it takes two
    // releases before the table is empty.
    EXPECT_EQ(mDevice->FindOrCreateSound("CLICK.wav", false, false, false, 0), first);
    EXPECT_EQ(first->GetReferenceCount(), 2);
    EXPECT_TRUE(mDevice->ReleaseSound(first));
    EXPECT_TRUE(mDevice->ReleaseSound(first));
    EXPECT_EQ(mDevice->GetBufferCount(), 0);
    EXPECT_EQ(mDevice->CreateSound("missing.wav", false, false, false, 0), nullptr);
    EXPECT_EQ(mDevice->CreateSound("", false, false, false, 0), nullptr);
}

TEST_F(SoundDeviceTest, NamesWithHighBytesHaveASlot) {
    // Bytes of 0x80 and above count as negative: this name's byte sum is below zero.
    const std::string name = std::string(20, '\xE9') + ".wav";
    // Each 0xE9 counts as -23, so twenty of them give -460; the four characters of ".wav" add 380,
    // leaving -80. A plain remainder of such a sum could be negative and index before the table.
    int sum = 0;
    for (char c : name)
        sum += int(int8_t(c));
    ASSERT_LT(sum, 0);
    WriteMonoWav(mFiles.Sound(name), {1, 2});
    SoundBuffer* buffer = mDevice->CreateSound(name.c_str(), false, false, false, 0);
    ASSERT_NE(buffer, nullptr);
    const auto* table = mDevice->GetBufferTable();
    const int slot = table->Hash(name.c_str());
    EXPECT_GE(slot, 0);
    EXPECT_LT(slot, table->GetSlotCount());
    EXPECT_EQ(table->Find(name.c_str()), buffer);
    EXPECT_EQ(mDevice->GetBufferCount(), 1);
    EXPECT_TRUE(mDevice->ReleaseSound(buffer));
    EXPECT_EQ(mDevice->GetBufferCount(), 0);
}

TEST_F(SoundDeviceTest, AFullTableRefusesTheSoundInsteadOfWritingPastIt) {
    // CreateSound makes a new entry even for a name already present, so two calls with one name
    // fill both slots and the third finds none free.
    mDevice->CreateBufferTable(2);
    LogWatch log;
    ASSERT_NE(mDevice->CreateSound("click.wav", false, false, false, 0), nullptr);
    ASSERT_NE(mDevice->CreateSound("click.wav", false, false, false, 0), nullptr);
    EXPECT_EQ(mDevice->CreateSound("click.wav", false, false, false, 0), nullptr);
    EXPECT_EQ(mDevice->GetBufferCount(), 2);
}

TEST_F(SoundDeviceTest, ReleasingAnEntryKeepsTheOnesProbedPastIt) {
    // Same length and the same byte sum: both names start at one slot.
    WriteMonoWav(mFiles.Sound("ab.wav"), {1});
    WriteMonoWav(mFiles.Sound("ba.wav"), {2});
    const auto* table = mDevice->GetBufferTable();
    ASSERT_EQ(table, nullptr); // made on first use
    SoundBuffer* ab = mDevice->CreateSound("ab.wav", false, false, false, 0);
    SoundBuffer* ba = mDevice->CreateSound("ba.wav", false, false, false, 0);
    ASSERT_NE(ab, nullptr);
    ASSERT_NE(ba, nullptr);
    table = mDevice->GetBufferTable();
    ASSERT_EQ(table->GetSlotCount(), SoundDevice::kDefaultTableSlots);
    ASSERT_EQ(table->Hash("ab.wav"), table->Hash("ba.wav"));
    // Removing the first name opens a gap at the slot where the search for the second one starts.
    // The lookup must still reach the second, so a removal cannot simply leave a hole that ends
    // the probing.
    EXPECT_TRUE(mDevice->ReleaseSound(ab));
    EXPECT_EQ(table->Find("ba.wav"), ba);
    EXPECT_TRUE(mDevice->ReleaseSound(ba));
    EXPECT_EQ(mDevice->GetBufferCount(), 0);
}

TEST_F(SoundDeviceTest, ReleaseFreesTheVeryBufferGivenWhenNamesRepeat) {
    SoundBuffer* first = mDevice->CreateSound("click.wav", false, false, false, 0);
    SoundBuffer* second = mDevice->CreateSound("click.wav", false, false, false, 0);
    ASSERT_TRUE(first && second && first != second);
    // Both entries have the same name, so releasing by name could free the first one and leave its
    // holder with a dead pointer.
    EXPECT_TRUE(mDevice->ReleaseSound(second));
    EXPECT_EQ(mDevice->GetBufferTable()->Find("click.wav"), first);
    EXPECT_TRUE(first->Play(100, false));
    EXPECT_FALSE(mDevice->ReleaseSound(first)); // playing: the caller keeps it
    first->Stop();
    EXPECT_TRUE(mDevice->ReleaseSound(first));
    // A buffer the device never made is not its to free.
    SoundBuffer foreign;
    // Loaded under a name the device has also used, so only the pointer can show that this buffer
    // is not one of its own.
    ASSERT_TRUE(foreign.Load("click.wav", (mFiles.SoundDir() + "/").c_str(),
                             mDevice->GetAudioDevice(), false, 0));
    EXPECT_FALSE(mDevice->ReleaseSound(&foreign));
}

TEST_F(SoundDeviceTest, IdleBuffersAreEvictedToATemporaryCopyAndRestored) {
    // Updates of 0.02 s: each half-second pass adds only 0.02 to the idle time, so the limit of
    // 15 is passed after about 750 passes, some 375 seconds.
    SoundBuffer* buffer = mDevice->CreateSound("click.wav", false, false, false, 0);
    ASSERT_NE(buffer, nullptr);
    buffer->SetVolume(50);
    int updates = 0;
    // A pass comes every 25 updates (0.5 / 0.02), so 750 passes take 18750 updates, or 375
    // seconds. The cap of 100000 updates keeps the loop finite if eviction never happens.
    while (!buffer->IsEvicted() && updates < 100000) {
        mDevice->Update(0.02f, true);
        ++updates;
    }
    EXPECT_NEAR(updates * 0.02, 375.0, 1.0);
    ASSERT_TRUE(buffer->IsEvicted());
    EXPECT_FALSE(buffer->HasMixerBuffer());

    const auto temps = TempFiles();
    ASSERT_EQ(temps.size(), 1u);
    EXPECT_EQ(temps[0].substr(0, 3), "ZKW");
    EXPECT_EQ(ReadFile(mFiles.TempDir() + "/" + temps[0]), ReadFile(mFiles.Sound("click.wav")));

    // The restore reads the copy, not the (now changed) original.
    WriteMonoWav(mFiles.Sound("click.wav"), {-1, -1, -1, -1});
    // Playing an evicted buffer restores it first. The volume of 100 replaces the 50 set earlier;
    // at 50 the first sample would come out near 177 instead of 1000.
    ASSERT_TRUE(buffer->Play(100, false));
    EXPECT_FALSE(buffer->IsEvicted());
    EXPECT_EQ(OfflineSound::RenderLeft(*mDevice, 4),
              (std::vector<int16_t>{1000, 2000, 3000, 4000}));

    buffer->Stop();
    ASSERT_TRUE(mDevice->ReleaseSound(buffer));
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(SoundDeviceTest, APlayingBufferIsNotEvictedAndRestoresKeepVolume) {
    SoundBuffer* buffer = mDevice->CreateSound("click.wav", false, false, false, 0);
    ASSERT_NE(buffer, nullptr);
    ASSERT_TRUE(buffer->Play(10, true));
    // Well past the idle limit of 15, so only the playing state can be what prevents the eviction.
    buffer->AddIdleTime(100.0f);
    EXPECT_FALSE(buffer->Evict(true));
    EXPECT_EQ(buffer->GetIdleTime(), 0.0f);
    buffer->Stop();
    ASSERT_TRUE(buffer->Evict(true));
    // Restored directly rather than through Play, which would set a volume itself. The -5000
    // therefore shows that the volume of 10 was remembered while there was no mixer buffer.
    ASSERT_TRUE(buffer->Restore());
    int32_t attenuation = 0;
    buffer->GetMixerBuffer()->GetVolume(attenuation);
    EXPECT_EQ(attenuation, -5000);
}

TEST_F(SoundDeviceTest, ALazy3DSoundReadsItsFileOnFirstPlay) {
    Sound3DBuffer* buffer = mDevice->CreateSound3D("click.wav", false, true, 0);
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(buffer->IsEvicted());
    EXPECT_FALSE(buffer->HasMixerBuffer());
    // No mixer buffer exists yet to take these values, so the sound has to hold them and apply
    // them when the first play creates one. Until then the position cannot be read back.
    buffer->SetMinDistance(50.0f, false);
    buffer->SetPosition({0, 0, 10}, false);
    Vector3 position;
    EXPECT_FALSE(buffer->GetPosition(position));
    ASSERT_TRUE(buffer->Play(100, false));
    ASSERT_TRUE(buffer->GetPosition(position));
    EXPECT_EQ(position, Vector3(0, 0, 10));
    float distance = 0;
    buffer->GetMixerBuffer()->GetMinDistance(distance);
    EXPECT_EQ(distance, 50.0f);
    // Putting off the read does not put off the check for the file: a missing one still fails at
    // creation.
    EXPECT_EQ(mDevice->CreateSound3D("none.wav", false, true, 0), nullptr);
}

TEST_F(SoundDeviceTest, TheListenerTakesWorldAxesAndCommitsOnUpdate) {
    ASSERT_TRUE(mDevice->Is3DActive());
    ASSERT_TRUE(mDevice->SetListenerPosition({10, 20, 30}));
    // A quarter turn about the world's up axis turns the front (1, 0, 0) to (0, 1, 0).
    ASSERT_TRUE(mDevice->SetListenerOrientation(Quat(UnitZ, 1.5707963f)));
    Vector3 position;
    ASSERT_TRUE(mDevice->GetListenerPosition(position));
    EXPECT_EQ(position, Vector3(10, 20, 30));

    Sound3DBuffer* buffer = mDevice->CreateSound3D("click.wav", false, false, 0);
    ASSERT_NE(buffer, nullptr);
    buffer->SetMinDistance(10.0f, true);
    buffer->SetMaxDistance(1000.0f, true);
    // Straight ahead of the turned listener, at the minimum distance.
    buffer->SetPosition({10, 30, 30}, true);
    // The listener's new place and direction reach the mixer only here; without this update the
    // gains would be worked out for the old listener.
    mDevice->Update(0.0f, false);
    const auto gains = buffer->GetMixerBuffer()->GetGains();
    EXPECT_NEAR(gains.left, 1.0f, 1e-4f);
    EXPECT_NEAR(gains.right, 1.0f, 1e-4f);
    // World +x is now on the listener's right.
    buffer->SetPosition({20, 20, 30}, true);
    const auto right = buffer->GetMixerBuffer()->GetGains();
    EXPECT_NEAR(right.right, 1.0f, 1e-4f);
    EXPECT_NEAR(right.left, platform::audio::kFarEarGain, 1e-4f);
}

TEST_F(SoundDeviceTest, StreamsGoIntoStreamSlotsNotTheTable) {
    SoundBuffer* stream = mDevice->CreateSound("click.wav", false, true, false, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(mDevice->GetStreamSlot(0), stream);
    EXPECT_EQ(mDevice->GetBufferCount(), 0);
    EXPECT_TRUE(mDevice->ReleaseSound(stream));
    EXPECT_EQ(mDevice->GetStreamSlot(0), nullptr);
}

TEST(SoundDeviceStart, LeftoverTemporaryCopiesAreDeletedAtStart) {
    OfflineSound files;
    // Written before the device starts, since the start is what clears them. The second file shows
    // that the extension alone does not mark a file for deletion.
    WriteFile(files.TempDir() + "/ZKW12AB.TMP", "old");
    WriteFile(files.TempDir() + "/other.tmp", "keep");
    auto device = files.StartDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(std::filesystem::exists(files.TempDir() + "/ZKW12AB.TMP"));
    EXPECT_TRUE(std::filesystem::exists(files.TempDir() + "/other.tmp"));
}

TEST(SoundDeviceStart, WithoutAnOutputTheStartFailsWithOneLogLine) {
    OfflineSound files;
    // Made without being started, because the output has to be changed before Init runs.
    auto device = files.MakeDevice();
    device->SetOutput(platform::audio::AudioOutput::None);
    // Must exist before Init: it empties the collected lines and only then begins to listen.
    LogWatch log;
    EXPECT_FALSE(device->Init(nullptr, true));
    EXPECT_TRUE(log.Contains("ERROR creating primary DirectSound device: error code is -2"));
    EXPECT_EQ(device->CreateSound("click.wav", false, false, false, 0), nullptr);
    Vector3 position;
    EXPECT_FALSE(device->GetListenerPosition(position));
    // Nothing is compared afterwards; the call only has to return on a device that never started.
    device->Update(1.0f, true);
}
