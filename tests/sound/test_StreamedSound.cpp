#include "sound/StreamedSound.h"
#include "tests/sound/test_SoundFixtures.h"

#include <gtest/gtest.h>

using namespace sound_test;
using namespace std::chrono_literals;

namespace {

// 22050 Hz mono 16-bit: a quarter is 22050 bytes, 11025 frames; the buffer holds 44100.
constexpr uint32_t kQuarterFrames = 11025;

int16_t SampleAt(size_t frame) {
    return int16_t(int(frame * 7 % 20000) - 10000);
}

std::vector<int16_t> Ramp(size_t frames) {
    std::vector<int16_t> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = SampleAt(i);
    return samples;
}

class StreamedSoundTest : public testing::Test {
protected:
    void SetUp() override {
        mDevice = mFiles.StartDevice();
        ASSERT_NE(mDevice, nullptr);
    }

    StreamedSound* MakeStream(const std::string& name) {
        return static_cast<StreamedSound*>(
            mDevice->CreateSound(name.c_str(), false, true, false, 0));
    }

    // Renders one quarter and waits until the worker has handled the notification it caused.
    std::vector<int16_t> RenderQuarter(StreamedSound& stream) {
        auto out = OfflineSound::RenderLeft(*mDevice, kQuarterFrames);
        ++mQuarters;
        EXPECT_TRUE(stream.WaitForQuarterEvents(mQuarters, 10s)) << "quarter " << mQuarters;
        return out;
    }

    OfflineSound mFiles;
    std::unique_ptr<SoundDevice> mDevice;
    uint32_t mQuarters = 0;
};

} // namespace

TEST(StreamedSoundSizes, AQuarterIsHalfASecondInWholeBlocks) {
    struct Case {
        WaveFormat format;
        uint32_t quarter;
    };
    WaveFormat sixByteBlocks = Pcm(11025, 2, 16);
    sixByteBlocks.blockAlign = 6;
    WaveFormat noBlocks = Pcm(22050, 1, 16);
    noBlocks.blockAlign = 0;
    const Case cases[] = {{Pcm(22050, 2, 16), 44100},
                          {Pcm(11025, 1, 8), 5512},
                          {sixByteBlocks, 33078}, // 33075 raised to a multiple of 6
                          {noBlocks, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(StreamedSound::QuarterSizeFor(c.format, StreamedSound::kBufferSeconds),
                  c.quarter);
}

TEST_F(StreamedSoundTest, TheWholeFilePlaysThroughQuarterRefillsAndThenStops) {
    const size_t frames = 60000; // the first fill, one full refill and part of another
    WriteMonoWav(mFiles.Sound("long.wav"), Ramp(frames));
    StreamedSound* stream = MakeStream("long.wav");
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(stream->Play(100, false));
    EXPECT_EQ(stream->GetQuarterSize(), 22050u);
    EXPECT_EQ(stream->GetStreamBufferSize(), 88200u);
    EXPECT_TRUE(stream->Play(100, false)); // already playing: untouched

    std::vector<int16_t> heard;
    for (int quarter = 0; quarter < 6; ++quarter) {
        const auto out = RenderQuarter(*stream);
        heard.insert(heard.end(), out.begin(), out.end());
    }
    ASSERT_EQ(heard.size(), 6 * kQuarterFrames);
    for (size_t i = 0; i < frames; ++i)
        ASSERT_EQ(heard[i], SampleAt(i)) << "frame " << i;
    for (size_t i = frames; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], 0) << "frame " << i;
    EXPECT_TRUE(stream->IsEndOfData());
    EXPECT_EQ(stream->GetBytesRead(), frames * 2);
    EXPECT_TRUE(stream->IsFinished());

    // The device stops a finished stream; its worker ends on the stop.
    mDevice->Update(0.0f, false);
    EXPECT_FALSE(stream->IsPlaying());
    EXPECT_EQ(OfflineSound::RenderLeft(*mDevice, 100), std::vector<int16_t>(100, 0));
    EXPECT_TRUE(mDevice->ReleaseSound(stream));
}

TEST_F(StreamedSoundTest, ALoopingStreamStartsOverAtTheEndOfItsData) {
    const size_t frames = 30000; // shorter than the buffer
    WriteMonoWav(mFiles.Sound("loop.wav"), Ramp(frames));
    StreamedSound* stream = MakeStream("loop.wav");
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(stream->Play(100, true));
    std::vector<int16_t> heard;
    for (int quarter = 0; quarter < 8; ++quarter) {
        const auto out = RenderQuarter(*stream);
        heard.insert(heard.end(), out.begin(), out.end());
    }
    for (size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], SampleAt(i % frames)) << "frame " << i;
    EXPECT_FALSE(stream->IsFinished());
    stream->Stop();
    EXPECT_TRUE(mDevice->ReleaseSound(stream));
}

TEST_F(StreamedSoundTest, AFileShorterThanAQuarterEndsInTheFirstFill) {
    std::string data(1000, char(0x90));
    WriteFile(mFiles.Sound("blip.wav"), WavBytes(Pcm(11025, 1, 8), data));
    StreamedSound* stream = MakeStream("blip.wav");
    ASSERT_NE(stream, nullptr);
    ASSERT_TRUE(stream->Play(100, false));
    EXPECT_EQ(stream->GetQuarterSize(), 5512u);
    EXPECT_TRUE(stream->IsEndOfData());
    // 8-bit silence is 0x80, which the mixer hears as 0; the 1000 samples last 2000 frames.
    const auto out = OfflineSound::RenderLeft(*mDevice, 4100);
    EXPECT_EQ(out[0], 0x10 * 256);
    EXPECT_EQ(out[1990], 0x10 * 256);
    EXPECT_EQ(out[4099], 0);
}

TEST_F(StreamedSoundTest, StopAndReleaseNeverHangWhateverTheWorkerIsDoing) {
    WriteMonoWav(mFiles.Sound("long.wav"), Ramp(200000));
    StreamedSound* stream = MakeStream("long.wav");
    ASSERT_NE(stream, nullptr);

    // Released while playing, with a notification waiting for the worker.
    ASSERT_TRUE(stream->Play(100, false));
    OfflineSound::RenderLeft(*mDevice, kQuarterFrames);
    stream->Release();
    EXPECT_FALSE(stream->IsOpened());

    // Stopped, then played again at once while the old worker may still be ending; the file
    // goes on from where it was.
    ASSERT_TRUE(stream->Load("long.wav", (mFiles.SoundDir() + "/").c_str(),
                             mDevice->GetAudioDevice(), false, 0));
    ASSERT_TRUE(stream->Play(100, false));
    EXPECT_TRUE(stream->Stop());
    EXPECT_TRUE(stream->Stop()); // a second stop is a no-op
    ASSERT_TRUE(stream->Play(100, false));
    EXPECT_EQ(OfflineSound::RenderLeft(*mDevice, 3)[0], SampleAt(0));

    // The mixer buffer stopped behind the stream's back: its stop notification has already
    // been spent, and the release still ends the worker.
    stream->GetMixerBuffer()->Stop();
    stream->Release();

    // Played and left to the device's shutdown.
    ASSERT_TRUE(stream->Load("long.wav", (mFiles.SoundDir() + "/").c_str(),
                             mDevice->GetAudioDevice(), false, 0));
    ASSERT_TRUE(stream->Play(100, true));
    mDevice->Shutdown();
}

TEST_F(StreamedSoundTest, AMissingOrBrokenFileDoesNotPlay) {
    StreamedSound* stream = MakeStream("none.wav");
    ASSERT_NE(stream, nullptr); // the file is only opened by Play
    EXPECT_FALSE(stream->Play(100, false));
    EXPECT_FALSE(stream->IsStreamPlaying());
    WaveFormat noAlign = Pcm(22050, 1, 16);
    noAlign.blockAlign = 0;
    WriteFile(mFiles.Sound("bad.wav"), WavBytes(noAlign, Samples16({1, 2, 3})));
    StreamedSound* bad = MakeStream("bad.wav");
    ASSERT_NE(bad, nullptr);
    EXPECT_FALSE(bad->Play(100, false));
    EXPECT_TRUE(mDevice->ReleaseSound(stream));
    EXPECT_TRUE(mDevice->ReleaseSound(bad));
}
