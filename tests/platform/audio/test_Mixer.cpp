/*
 * Drives the mixer without a sound card: sample data goes into buffers through Lock and Unlock,
 * Play starts them, and Render then pulls an exact number of interleaved stereo 16-bit frames to
 * compare. On the offline device the play cursors move with these Render calls, so a test knows
 * which sample comes next and successive calls continue where the last one stopped. The fixture
 * holds the device and the helpers that build buffers. The tests at the end make their own
 * devices: one checks which formats are refused, the others open SDL's outputs, where a callback
 * mixes and the test can only wait for progress.
 */
#include "platform/audio/AudioDevice.h"
#include "platform/audio/Mixer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace platform::audio;

namespace {

WaveFormat Pcm(uint32_t rate, uint16_t channels, uint16_t bits) {
    return PcmFormat(rate, channels, bits);
}

// Googletest builds a new fixture for each test, so each test gets its own device and no buffer
// left playing by one can be heard in the next.
class MixerOutput : public testing::Test {
protected:
    void SetUp() override {
        AudioDeviceOptions options;
        options.output = AudioOutput::Offline;
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can use
        // mDevice without checking it.
        ASSERT_EQ(AudioDevice::Create(options, mDevice), kAudioOk);
    }

    // The description stores only the address of the format, so the format must outlive the
    // CreateBuffer call; a temporary passed as the argument does. The checks are EXPECT because
    // ASSERT cannot be used in a function that returns a value, and a failed creation therefore
    // returns null to the caller.
    std::shared_ptr<AudioBuffer> MakeBuffer(const WaveFormat& format, const void* data,
                                            uint32_t bytes, uint32_t flags = kBufferCtrlVolume) {
        BufferDescription description;
        description.flags = flags;
        description.bufferBytes = bytes;
        description.format = &format;
        std::shared_ptr<AudioBuffer> buffer;
        EXPECT_EQ(mDevice->CreateBuffer(description, buffer), kAudioOk);
        if (!buffer)
            return nullptr;
        void* region = nullptr;
        uint32_t size = 0;
        // The whole-buffer flag overrides the zero offset and length, and the real length comes
        // back in size. A lock that starts at 0 cannot wrap, so no second region is asked for. The
        // copy below uses the returned size, so data must hold at least that many bytes.
        EXPECT_EQ(buffer->Lock(0, 0, &region, &size, nullptr, nullptr, kLockEntireBuffer),
                  kAudioOk);
        std::memcpy(region, data, size);
        buffer->Unlock(region, size, nullptr, 0);
        return buffer;
    }

    // The size is given in bytes, two for each sample: four samples make an 8-byte buffer. At the
    // default rate one source sample fills one output frame, which lets tests list the expected
    // output sample by sample.
    std::shared_ptr<AudioBuffer> MakeMono16(const std::vector<int16_t>& samples,
                                            uint32_t flags = kBufferCtrlVolume,
                                            uint32_t rate = 22050) {
        return MakeBuffer(Pcm(rate, 1, 16), samples.data(), uint32_t(samples.size() * 2), flags);
    }

    // Interleaved left, right.
    std::vector<int16_t> Render(uint32_t frames) {
        // The -1 filling makes a frame that Render fails to write show up as a wrong value instead
        // of passing for silence.
        std::vector<int16_t> out(frames * 2, -1);
        EXPECT_EQ(mDevice->Render(out.data(), frames), kAudioOk);
        return out;
    }

    // Keeps the even indices. A mono source reaches both channels alike, so one channel is enough
    // to follow its samples.
    static std::vector<int16_t> Left(const std::vector<int16_t>& out) {
        std::vector<int16_t> left;
        for (size_t i = 0; i < out.size(); i += 2)
            left.push_back(out[i]);
        return left;
    }

    std::unique_ptr<AudioDevice> mDevice;
};

} // namespace

TEST_F(MixerOutput, SilenceWhenNothingPlays) {
    auto buffer = MakeMono16({1000, 1000});
    const auto out = Render(8);
    EXPECT_EQ(out, std::vector<int16_t>(16, 0));
}

// The buffers are 16 samples long and far fewer frames are rendered, so none of them runs out and
// drops from the sum by itself.
TEST_F(MixerOutput, PlayingBuffersAreSummedAndClipped) {
    auto a = MakeMono16(std::vector<int16_t>(16, 1000));
    auto b = MakeMono16(std::vector<int16_t>(16, 2000));
    a->Play(0);
    b->Play(0);
    EXPECT_EQ(Render(4), std::vector<int16_t>(8, 3000));

    auto loud1 = MakeMono16(std::vector<int16_t>(16, 30000));
    auto loud2 = MakeMono16(std::vector<int16_t>(16, -30000));
    auto loud3 = MakeMono16(std::vector<int16_t>(16, -30000));
    a->Stop();
    b->Stop();
    loud1->Play(0);
    auto out = Render(1);
    EXPECT_EQ(out[0], 30000);
    loud2->Play(0);
    loud3->Play(0);
    out = Render(1);
    // 30000 - 30000 - 30000 = -30000, which still fits in 16 bits.
    EXPECT_EQ(out[0], -30000);
    loud1->Stop();
    out = Render(1);
    // Without the positive buffer the sum is -60000, which must stop at -32768; plain 16-bit
    // wrapping would give 5536.
    EXPECT_EQ(out[0], -32768);
}

// Ten frames over four samples take two full passes and two samples more, so the cursor has to
// wrap twice inside a single Render call.
TEST_F(MixerOutput, ALoopingBufferWrapsAround) {
    auto buffer = MakeMono16({100, 200, 300, 400}, kBufferCtrlVolume);
    buffer->Play(kPlayLooping);
    EXPECT_EQ(Left(Render(10)),
              (std::vector<int16_t>{100, 200, 300, 400, 100, 200, 300, 400, 100, 200}));
    uint32_t status = 0;
    buffer->GetStatus(status);
    EXPECT_EQ(status, kStatusPlaying | kStatusLooping);
}

TEST_F(MixerOutput, AOneShotBufferStopsAtItsEndAndSignalsTheStop) {
    auto buffer = MakeMono16({100, 200, 300, 400}, kBufferCtrlVolume | kBufferCtrlPositionNotify);
    auto events = std::make_shared<AutoResetEvents>();
    const NotifyPosition stop{kNotifyOffsetStop, events, 1};
    ASSERT_EQ(buffer->SetNotificationPositions(1, &stop), kAudioOk);
    buffer->Play(0);
    // Six frames are asked of four samples: the end falls inside the call and the remaining two
    // frames must be silence, not repeated or stale data.
    EXPECT_EQ(Left(Render(6)), (std::vector<int16_t>{100, 200, 300, 400, 0, 0}));
    // Starts at 1 so that a GetStatus which wrote nothing would fail the check for 0.
    uint32_t status = 1;
    buffer->GetStatus(status);
    EXPECT_EQ(status, 0u);
    EXPECT_TRUE(events->IsSet(1));
    // Played again it starts from the beginning.
    buffer->Play(0);
    EXPECT_EQ(Left(Render(2)), (std::vector<int16_t>{100, 200}));
}

// The levels work as hundredths of a decibel: -2000 is -20 dB, a factor of 0.1, so 10000 becomes
// 1000. The tolerance of 1 leaves room for rounding of the gain.
TEST_F(MixerOutput, VolumeAndPanScaleTheSamples) {
    auto buffer = MakeMono16(std::vector<int16_t>(64, 10000), kBufferCtrlVolume | kBufferCtrlPan);
    ASSERT_EQ(buffer->SetVolume(-2000), kAudioOk);
    buffer->Play(kPlayLooping);
    auto out = Render(2);
    EXPECT_NEAR(out[0], 1000, 1);
    EXPECT_NEAR(out[1], 1000, 1);
    ASSERT_EQ(buffer->SetVolume(0), kAudioOk);
    // The volume is back at 0, so the pan acts alone. A positive pan lowers the left channel by
    // the same scale and leaves the right one exactly as it was.
    ASSERT_EQ(buffer->SetPan(2000), kAudioOk);
    out = Render(2);
    EXPECT_NEAR(out[0], 1000, 1);
    EXPECT_EQ(out[1], 10000);
    // The minimum is true silence, not just a very small gain, hence the exact comparison with 0.
    ASSERT_EQ(buffer->SetVolume(kVolumeMin), kAudioOk);
    out = Render(2);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
}

// A control has to be asked for in the creation flags. Even an empty notification list is refused,
// and with kAudioErrUnsupported, which differs from the kAudioErrInvalidCall given for a buffer
// that has the control but is playing.
TEST_F(MixerOutput, BuffersWithoutTheControlRefuseIt) {
    auto buffer = MakeMono16({1, 2}, 0);
    EXPECT_EQ(buffer->SetVolume(-100), kAudioErrUnsupported);
    EXPECT_EQ(buffer->SetPan(100), kAudioErrUnsupported);
    EXPECT_EQ(buffer->SetPosition({1, 2, 3}, Apply::Immediate), kAudioErrUnsupported);
    EXPECT_EQ(buffer->SetNotificationPositions(0, nullptr), kAudioErrUnsupported);
}

// At half the output rate the source advances half a sample per frame: frame 1 stands at 0.5 and
// gives (0 + 1000) / 2 = 500. Frame 7 stands at 3.5, past the last sample with none to blend
// towards, so 3000 is held.
TEST_F(MixerOutput, SlowerSourcesAreResampledBetweenTheirSamples) {
    auto buffer = MakeMono16({0, 1000, 2000, 3000}, kBufferCtrlVolume, 11025);
    buffer->Play(0);
    EXPECT_EQ(Left(Render(8)), (std::vector<int16_t>{0, 500, 1000, 1500, 2000, 2500, 3000, 3000}));
}

TEST_F(MixerOutput, EightBitAndStereoSourcesKeepTheirChannels) {
    // Eight-bit samples are unsigned around 0x80 and are scaled by 256: 0x81 is +1 and becomes
    // 256, 0x7E is -2 and becomes -512. Each mono sample appears in both channels.
    const uint8_t eightBit[] = {0x80 + 1, 0x80 - 2};
    auto mono8 = MakeBuffer(Pcm(22050, 1, 8), eightBit, 2);
    mono8->Play(0);
    auto out = Render(2);
    EXPECT_EQ(out, (std::vector<int16_t>{256, 256, -512, -512}));

    const int16_t stereo[] = {1000, -1000, 2000, -2000};
    auto stereo16 = MakeBuffer(Pcm(22050, 2, 16), stereo, sizeof stereo);
    // The two-sample mono buffer is used up by the first render and adds nothing here, so the
    // stereo samples come out unchanged.
    stereo16->Play(0);
    out = Render(2);
    EXPECT_EQ(out, (std::vector<int16_t>{1000, -1000, 2000, -2000}));
}

TEST_F(MixerOutput, PositionNotificationsFireAsTheCursorPassesThem) {
    auto buffer = MakeMono16(std::vector<int16_t>(100, 1), kBufferCtrlPositionNotify);
    auto events = std::make_shared<AutoResetEvents>();
    // Offsets are in bytes, not samples: 100 samples take 200 bytes, and 198 is the start of the
    // last one.
    const NotifyPosition positions[] = {{50, events, 0}, {150, events, 1}, {198, events, 2}};
    ASSERT_EQ(buffer->SetNotificationPositions(3, positions), kAudioOk);
    buffer->Play(kPlayLooping);
    Render(30); // frames 0..29, bytes up to 60: passes 50
    EXPECT_TRUE(events->IsSet(0));
    EXPECT_FALSE(events->IsSet(1));
    // Cleared by hand, so the next check shows whether the second render signalled it again.
    events->Reset(0);
    Render(60); // to byte 180: passes 150
    EXPECT_FALSE(events->IsSet(0));
    EXPECT_TRUE(events->IsSet(1));
    Render(40); // wraps past 198 and round to byte 60: passes 198 and 50 again
    EXPECT_TRUE(events->IsSet(2));
    EXPECT_TRUE(events->IsSet(0));
    uint32_t play = 0;
    buffer->GetCurrentPosition(&play, nullptr);
    // 30 + 60 + 40 frames are 260 bytes, and 260 - 200 = 60 after one wrap.
    EXPECT_EQ(play, 60u);
    // Positions can only change while the buffer is stopped.
    EXPECT_EQ(buffer->SetNotificationPositions(0, nullptr), kAudioErrInvalidCall);
}

TEST_F(MixerOutput, DeferredPlacementWaitsForTheCommit) {
    // The primary buffer is described by flags alone, without format or size; it is needed here
    // only to reach the listener, which moves and commits for the whole scene.
    BufferDescription primaryDescription;
    primaryDescription.flags = kBufferPrimary | kBufferCtrl3D;
    std::shared_ptr<AudioBuffer> primary;
    ASSERT_EQ(mDevice->CreateBuffer(primaryDescription, primary), kAudioOk);
    std::shared_ptr<AudioListener> listener;
    ASSERT_EQ(mDevice->QueryListener(*primary, listener), kAudioOk);

    auto buffer = MakeMono16(std::vector<int16_t>(64, 9000),
                             kBufferCtrl3D | kBufferCtrlVolume | kBufferMute3DAtMaxDistance);
    buffer->SetMinDistance(100.0f, Apply::Immediate);
    buffer->SetMaxDistance(1000.0f, Apply::Immediate);
    buffer->SetPosition({0, 0, 300}, Apply::Immediate);
    buffer->Play(kPlayLooping);
    auto out = Render(1);
    // Beyond the minimum distance the level falls as minimum over distance: 9000 * 100 / 300 =
    // 3000.
    EXPECT_NEAR(out[0], 3000, 1);

    buffer->SetPosition({0, 0, 5000}, Apply::Deferred);
    // GetPosition already reports the deferred value, while the mixer keeps the old place until
    // the commit.
    AudioVector asked;
    buffer->GetPosition(asked);
    EXPECT_EQ(asked.z, 5000.0f);
    out = Render(1);
    EXPECT_NEAR(out[0], 3000, 1);
    listener->CommitDeferredSettings();
    out = Render(1);
    EXPECT_EQ(out[0], 0); // beyond the maximum distance: muted

    // The listener's move counts at once: 5000 - 4900 = 100 is exactly the minimum distance, so
    // the source is back at full level.
    listener->SetPosition({0, 0, 4900}, Apply::Immediate);
    out = Render(1);
    EXPECT_EQ(out[0], 9000);
}

TEST(AudioDevice, RefusesFormatsAndSizesItCannotPlay) {
    AudioDeviceOptions options;
    options.output = AudioOutput::Offline;
    std::unique_ptr<AudioDevice> device;
    ASSERT_EQ(AudioDevice::Create(options, device), kAudioOk);
    WaveFormat adpcm = Pcm(22050, 1, 16);
    adpcm.formatTag = 2;
    WaveFormat noAlign = Pcm(22050, 1, 16);
    noAlign.blockAlign = 0;
    WaveFormat bits24 = Pcm(22050, 1, 24);
    const WaveFormat good = Pcm(22050, 1, 16);
    struct Case {
        const WaveFormat* format;
        uint32_t bytes;
        AudioResult result;
    };
    // The rejected formats come with sizes that suit them, 99 bytes being 33 samples of 24 bits,
    // so the format alone causes the refusal. One byte is half a 16-bit sample. A null format
    // counts as a bad parameter, not as a bad format.
    const Case cases[] = {
        {&adpcm, 100, kAudioErrBadFormat},     {&noAlign, 100, kAudioErrBadFormat},
        {&bits24, 99, kAudioErrBadFormat},     {&good, 1, kAudioErrInvalidParam},
        {nullptr, 100, kAudioErrInvalidParam}, {&good, 2, kAudioOk}};
    for (const Case& c : cases) {
        BufferDescription description;
        description.bufferBytes = c.bytes;
        description.format = c.format;
        std::shared_ptr<AudioBuffer> buffer;
        EXPECT_EQ(device->CreateBuffer(description, buffer), c.result);
        EXPECT_EQ(buffer != nullptr, c.result == kAudioOk);
    }
}

TEST(AudioDevice, ADriverWithNoDeviceBehindItGivesWayToTheDummyDriver) {
    // SDL's disk driver starts, but cannot open its device when its file cannot be written:
    // as ALSA on a machine without a sound card. Run apart, so the driver choice stays there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if creation succeeds, the driver is the dummy one and frames are
    // really mixed; the order of the conditions keeps a null device from being used. The device is
    // destroyed explicitly because std::exit does not run the destructors of local objects.
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", "/no-such-directory/output.raw", 1);
            std::unique_ptr<AudioDevice> device;
            const bool playing =
                AudioDevice::Create(AudioDeviceOptions{}, device) == kAudioOk &&
                std::strcmp(device->GetDriverName(), "dummy") == 0 &&
                device->GetMixer().WaitForFramesRendered(2048, std::chrono::seconds(10));
            device.reset();
            std::exit(playing ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(AudioDevice, TheSystemOutputRunsOnTheDummyDriver) {
    // The tests run with SDL's dummy driver: the output opens and its callback mixes.
    std::unique_ptr<AudioDevice> device;
    ASSERT_EQ(AudioDevice::Create(AudioDeviceOptions{}, device), kAudioOk);
    EXPECT_FALSE(device->IsOffline());
    // Mixing happens on SDL's callback, so the test waits for a frame count; the limit turns a
    // stalled output into a failure instead of a hang.
    EXPECT_TRUE(device->GetMixer().WaitForFramesRendered(2048, std::chrono::seconds(10)));
    int16_t out[2];
    // While the system output drives the mixer, pulling frames by hand is refused.
    EXPECT_EQ(device->Render(out, 1), kAudioErrInvalidCall);
}
