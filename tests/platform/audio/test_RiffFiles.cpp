/*
 * Exercises the file and event helpers beside the mixer: nested RIFF chunks are written and read
 * back, temporary files are made and removed by pattern, events are polled and a CD driver is used
 * without a device. The written RIFF file is first examined as raw bytes and only then through the
 * reader, so an error shared by writer and reader cannot hide. The tests that touch the disk each
 * work in a TempDirectory of their own.
 */
#include "platform/audio/AutoResetEvents.h"
#include "platform/audio/CdAudioDriver.h"
#include "platform/audio/RiffFile.h"
#include "platform/audio/TempFiles.h"
#include "tests/platform/TempDirectory.h"

#include <gtest/gtest.h>

#include <set>

using namespace platform::audio;

namespace {

// Binary mode keeps the bytes as they are on every platform. A file that cannot be opened gives an
// empty string, which the size check in the caller then catches.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Opens a WAVE file and moves into its data chunk.
bool DescendToData(RiffFile& file, const std::string& path, RiffChunk& riff, RiffChunk& data) {
    // The descriptors go in with the wanted type or id and come back with size and offset. Passing
    // riff as the parent keeps the search for the data chunk inside that form, and the chain stops
    // at the first step that fails.
    riff.formType = kFourCCWave;
    data.id = kFourCCData;
    return file.Open(path, RiffOpenMode::Read) && file.Descend(riff, nullptr, RiffFind::RiffForm) &&
           file.Descend(data, &riff, RiffFind::Chunk);
}

} // namespace

TEST(RiffFile, WrittenChunksGetTheirSizesAndReadBack) {
    TempDirectory dir;
    const std::string path = dir.Path() + "/test.riff";
    {
        RiffFile file;
        ASSERT_TRUE(file.Open(path, RiffOpenMode::Create));
        RiffChunk riff;
        riff.formType = kFourCCWave;
        ASSERT_TRUE(file.CreateChunk(riff, true));
        RiffChunk odd;
        odd.id = MakeFourCC('o', 'd', 'd', ' ');
        ASSERT_TRUE(file.CreateChunk(odd, false));
        ASSERT_EQ(file.Write("abc", 3), 3);
        // Ascending from a written chunk completes it: only now is its length known for the
        // header, and three bytes need a pad byte to reach an even offset. Inner chunks are
        // therefore closed before the RIFF chunk around them.
        ASSERT_TRUE(file.Ascend(odd));
        RiffChunk data;
        data.id = kFourCCData;
        ASSERT_TRUE(file.CreateChunk(data, false));
        ASSERT_EQ(file.Write("1234", 4), 4);
        ASSERT_TRUE(file.Ascend(data));
        ASSERT_TRUE(file.Ascend(riff));
        EXPECT_TRUE(file.Close());
    }
    const std::string bytes = ReadAll(path);
    // 12 bytes of RIFF header with form type, then 8 + 3 + 1 for the odd chunk and 8 + 4 for the
    // data.
    ASSERT_EQ(bytes.size(), 12u + 12u + 12u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(uint8_t(bytes[4]), 28u); // form type + odd chunk with pad + data chunk
    EXPECT_EQ(bytes.substr(12, 4), "odd ");
    // The stored size leaves out the pad byte. Sizes are little-endian and below 256 here, so the
    // first byte tells the whole value.
    EXPECT_EQ(uint8_t(bytes[16]), 3u);
    EXPECT_EQ(bytes[23], '\0'); // the pad byte

    RiffFile file;
    RiffChunk riff, data;
    ASSERT_TRUE(DescendToData(file, path, riff, data)); // skips the padded odd chunk
    EXPECT_EQ(data.size, 4u);
    char read[4];
    EXPECT_EQ(file.Read(read, 4), 4);
    EXPECT_EQ(std::string(read, 4), "1234");
    RiffChunk missing;
    missing.id = MakeFourCC('n', 'o', 'n', 'e');
    // By now the reader stands inside the data chunk; going back lets the search pass over the
    // chunks again, so it fails because the id is absent and not because nothing was left to read.
    ASSERT_TRUE(file.Seek(riff.dataOffset));
    EXPECT_FALSE(file.Descend(missing, &riff, RiffFind::Chunk));
}

TEST(RiffFile, SizesBeyondTheFileAreCut) {
    TempDirectory dir;
    const std::string path = dir.Path() + "/cut.riff";
    // A RIFF chunk claiming far more than the 12 bytes that follow it.
    const char bytes[] = {'R', 'I', 'F', 'F', 0x10,       0,          0, 0, 'W', 'A', 'V', 'E',
                          'd', 'a', 't', 'a', char(0xFF), char(0xFF), 0, 0, 1,   2,   3,   4};
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the reader opens the file. The data chunk in them claims 0xFFFF = 65535 bytes where 4
    // remain.
    std::ofstream(path, std::ios::binary).write(bytes, sizeof bytes);
    RiffFile file;
    RiffChunk riff, data;
    ASSERT_TRUE(DescendToData(file, path, riff, data));
    // A short file is not an error: the chunk opens with its size cut to what is there, and the
    // flag tells the caller so.
    EXPECT_TRUE(data.truncated);
    EXPECT_EQ(data.size, 4u);
}

TEST(TempFiles, NamesAreUniqueAndTheCleanupMatchesOnlyItsPattern) {
    TempDirectory dir;
    const std::string temp = dir.Path() + "/Temp";
    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        const std::string made = MakeTempFile(temp, "ZKW");
        ASSERT_FALSE(made.empty());
        const std::string name = made.substr(made.find_last_of("\\/") + 1);
        EXPECT_EQ(name.size(), 11u) << name; // ZKW + 4 hex digits + .TMP
        EXPECT_EQ(name.substr(0, 3), "ZKW");
        EXPECT_EQ(name.substr(7), ".TMP");
        names.insert(made);
    }
    EXPECT_EQ(names.size(), 20u);
    dir.MakeFile("Temp/zkw0001.tmp");
    dir.MakeFile("Temp/keep.wav");
    // The twenty generated names and zkw0001.tmp make 21, so the pattern is matched without regard
    // to case; keep.wav stays.
    EXPECT_EQ(DeleteMatchingFiles(temp, "ZKW*.TMP"), 21);
    EXPECT_TRUE(std::filesystem::exists(temp + "/keep.wav"));
    // A separator is added only where the directory does not already end in one.
    EXPECT_EQ(JoinGamePath(".\\Sounds\\", "click.wav"), ".\\Sounds\\click.wav");
    EXPECT_EQ(JoinGamePath("Sounds", "click.wav"), "Sounds\\click.wav");
}

TEST(AutoResetEvents, TheLowestSetEventWinsAndIsCleared) {
    AutoResetEvents events;
    EXPECT_EQ(events.WaitAny(std::chrono::milliseconds(0)), AutoResetEvents::kTimedOut);
    // Set in the opposite order to the expected results, so the index decides and not the time of
    // setting. Each wait clears just the event it returns, and the zero timeout makes it a poll.
    events.Set(1);
    events.Set(0);
    EXPECT_EQ(events.WaitAny(std::chrono::milliseconds(0)), 0);
    EXPECT_EQ(events.WaitAny(std::chrono::milliseconds(0)), 1);
    EXPECT_EQ(events.WaitAny(std::chrono::milliseconds(0)), AutoResetEvents::kTimedOut);
    events.Set(40); // not an event: ignored
    EXPECT_EQ(events.WaitAny(std::chrono::milliseconds(0)), AutoResetEvents::kTimedOut);
}

TEST(CdAudioDriver, WithoutACdDeviceEveryCommandFails) {
    auto driver = CreateCdAudioDriver();
    // Starts at a value no failure should leave behind: a failed Open must overwrite it with 0,
    // and the commands below then run with that id.
    uint32_t id = 99;
    EXPECT_NE(driver->Open("cdaudio", id), kMediaOk);
    EXPECT_EQ(id, 0u);
    int32_t tracks = 0;
    EXPECT_NE(driver->GetTrackCount(id, tracks), kMediaOk);
    EXPECT_NE(driver->Play(id, PlayRange{}, MediaNotifyTarget{}), kMediaOk);
    EXPECT_NE(driver->Stop(id), kMediaOk);
}
