/*
 * Checks writing, reading and copying of PCM wave files against byte images built in memory by
 * WavBytes. Each test works in a temporary folder of its own: it puts a file there, opens it
 * through WaveFile and compares sizes, samples or log text with what the image holds. OpenRead
 * returns the number of sample bytes, or -1 for a file it refuses, and later reads are held to
 * that number.
 */
#include "sound/WavFile.h"
#include "tests/sound/test_SoundFixtures.h"

#include <gtest/gtest.h>

using namespace sound_test;

namespace {

// Leaves out extraSize, which the round trip checks on its own after reading.
bool SameFormat(const WaveFormat& a, const WaveFormat& b) {
    return a.formatTag == b.formatTag && a.channels == b.channels &&
           a.samplesPerSecond == b.samplesPerSecond &&
           a.averageBytesPerSecond == b.averageBytesPerSecond && a.blockAlign == b.blockAlign &&
           a.bitsPerSample == b.bitsPerSample;
}

// size must not be negative, so callers check OpenRead's result first. A short read is reported
// here and leaves zeros at the end of the string.
std::string ReadData(WaveFile& file, int32_t size) {
    std::string data(size_t(size), '\0');
    EXPECT_EQ(file.Read(data.data(), size), size);
    return data;
}

} // namespace

TEST(WaveFile, WhatIsWrittenReadsBackTheSame) {
    TempDirectory dir;
    struct Case {
        WaveFormat format;
        std::string data;
    };
    const Case cases[] = {
        {Pcm(22050, 2, 16), Samples16({1, -1, 300, -300, 32767, -32768})},
        {Pcm(11025, 1, 8), std::string("\x80\x81\x7f", 3)}, // odd size: padded on disk
        {Pcm(44100, 1, 16), std::string()},
    };
    for (const Case& c : cases) {
        const std::string path = dir.Path() + "/round.wav";
        WaveFile writer;
        ASSERT_EQ(writer.OpenWrite(path.c_str(), c.format), 0);
        // The refused second open must leave the first one working, since the write below still
        // goes through this writer.
        EXPECT_EQ(writer.OpenWrite(path.c_str(), c.format), -1); // already open
        EXPECT_EQ(writer.Read(nullptr, 0), -1);
        ASSERT_EQ(writer.Write(c.data.data(), int32_t(c.data.size())), int32_t(c.data.size()));
        ASSERT_TRUE(writer.Close());
        // The chunk sizes were filled in: the file is what a hand-made one would be.
        EXPECT_EQ(ReadFile(path), WavBytes(c.format, c.data));

        WaveFile reader;
        WaveFormat format;
        const int32_t size = reader.OpenRead(path.c_str(), format);
        // An empty data chunk opens with size 0, which is not an error; the format is compared for
        // the cases with samples.
        if (c.data.empty()) {
            EXPECT_EQ(size, 0);
        } else {
            ASSERT_EQ(size, int32_t(c.data.size()));
            EXPECT_TRUE(SameFormat(format, c.format));
            EXPECT_EQ(format.extraSize, 0);
            EXPECT_EQ(ReadData(reader, size), c.data);
        }
        EXPECT_TRUE(reader.Close());
    }
}

TEST(WaveFile, ReadingStopsAtTheEndOfTheSamples) {
    TempDirectory dir;
    const std::string path = dir.Path() + "/tail.wav";
    WriteFile(path, WavBytes(Pcm(22050, 1, 16), Samples16({5, 6}), 16, "LIST\4\0\0\0abcd"));
    WaveFile file;
    WaveFormat format;
    ASSERT_EQ(file.OpenRead(path.c_str(), format), 4);
    char buffer[64];
    // There is room for 64 bytes, but two 16-bit samples make 4, and the read must not go beyond
    // them. At the end a read gives 0, not -1, until RewindData makes the same 4 bytes available
    // again.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 4);
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0);
    ASSERT_TRUE(file.RewindData());
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 4);
}

TEST(WaveFile, FormatsThatCannotPlayAreRefusedAndLogged) {
    TempDirectory dir;
    // Each variant spoils one property of a format that is otherwise accepted, so a refusal can be
    // put down to that property.
    WaveFormat adpcm = Pcm(22050, 1, 16);
    adpcm.formatTag = 2;
    WaveFormat noAlign = Pcm(22050, 1, 16);
    noAlign.blockAlign = 0;
    WaveFormat noChannels = Pcm(22050, 1, 16);
    noChannels.channels = 0;
    WaveFormat noRate = Pcm(22050, 1, 16);
    noRate.samplesPerSecond = 0;
    noRate.averageBytesPerSecond = 0;
    struct Case {
        const char* what;
        std::string bytes;
        const char* logged;
    };
    const std::string data = Samples16({1, 2, 3});
    const Case cases[] = {
        {"not PCM", WavBytes(adpcm, data), "not PCM"},
        {"block alignment 0", WavBytes(noAlign, data), "block alignment is 0"},
        {"no channels", WavBytes(noChannels, data), "channel count is 0"},
        {"no rate", WavBytes(noRate, data), "sample rate is 0"},
        {"short format chunk", WavBytes(Pcm(22050, 1, 16), data, 12), "format chunk is short"},
        {"not RIFF", "RIFX" + WavBytes(Pcm(22050, 1, 16), data).substr(4), nullptr},
        {"empty file", "", nullptr},
    };
    for (const Case& c : cases) {
        const std::string path = dir.Path() + "/bad.wav";
        WriteFile(path, c.bytes);
        LogWatch log;
        WaveFile file;
        WaveFormat format;
        EXPECT_EQ(file.OpenRead(path.c_str(), format), -1) << c.what;
        // A null logged text means that the return value alone is checked.
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << c.what;
        }
        file.CloseHandle();
    }
    WaveFile missing;
    WaveFormat format;
    EXPECT_EQ(missing.OpenRead((dir.Path() + "/none.wav").c_str(), format), -1);
}

TEST(WaveFile, DataThatRunsPastTheFileIsCutToWhatIsThere) {
    TempDirectory dir;
    const std::string path = dir.Path() + "/cut.wav";
    std::string bytes = WavBytes(Pcm(22050, 1, 16), Samples16({1, 2, 3, 4}));
    // Four samples take 8 bytes and the header still says so; with 4 bytes cut off, OpenRead must
    // report the 4 that remain.
    bytes.resize(bytes.size() - 4); // the last two samples are lost
    WriteFile(path, bytes);
    LogWatch log;
    WaveFile file;
    WaveFormat format;
    EXPECT_EQ(file.OpenRead(path.c_str(), format), 4);
    EXPECT_TRUE(log.Contains("runs past the end"));
}

TEST(CopyWaveFile, CopiesFormatAndSamples) {
    TempDirectory dir;
    const std::string source = dir.Path() + "/source.wav";
    // 1001 stereo blocks of 4 bytes make 4004 bytes, which is no multiple of 8, so a copy made in
    // larger power-of-two pieces has to end with a part piece.
    const std::string bytes = WavBytes(Pcm(22050, 2, 16), std::string(1001 * 4, '\x11'));
    WriteFile(source, bytes);
    const std::string copy = dir.Path() + "/copy.wav";
    ASSERT_TRUE(CopyWaveFile(copy.c_str(), source.c_str()));
    EXPECT_EQ(ReadFile(copy), bytes);
    EXPECT_FALSE(CopyWaveFile(copy.c_str(), (dir.Path() + "/none.wav").c_str()));
    WriteFile(source, WavBytes(Pcm(22050, 2, 16), ""));
    EXPECT_FALSE(CopyWaveFile(copy.c_str(), source.c_str())); // nothing to copy
}
