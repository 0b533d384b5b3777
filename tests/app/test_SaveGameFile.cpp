/*
 * Runs SaveGameFile against real files in a temporary directory and compares the bytes on disk,
 * the return values and the log text. The write path is Create, a series of writes, then Commit.
 * Until Commit succeeds, the target keeps its old content. The read path is OpenForReading
 * followed by reads that check their size against what is left. A failure on either path is
 * sticky, so later calls on that object return false.
 */
#include "foundation/SaveGameFile.h"

#include "tests/app/test_SaveGameFakes.h"
#include "tests/foundation/ContainerTestLog.h"
#include "tests/platform/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

class SaveGameFileTest : public ::testing::Test {
protected:
    std::string PathOf(const std::string& name) const { return mDir.Path() + "/" + name; }

    TempDirectory mDir;
    // GoogleTest builds a new fixture for each test, so the log starts empty and a test can check
    // an exact record count.
    ContainerTestLog mLog;
};

TEST_F(SaveGameFileTest, WritesNumbersLittleEndian) {
    const std::string path = PathOf("numbers.bin");
    SaveGameFile file;
    ASSERT_TRUE(file.Create(path));
    EXPECT_TRUE(file.WriteU32(0x01020304u));
    EXPECT_TRUE(file.WriteI32(-2));
    EXPECT_TRUE(file.WriteF32(1.0f));
    EXPECT_TRUE(file.WriteU8(0xAB));
    ASSERT_TRUE(file.Commit());

    // Each value is stored lowest byte first. -2 is 0xFFFFFFFE and gives FE FF FF FF; 1.0f is
    // 0x3F800000 and gives 00 00 80 3F. The single byte AB follows with no padding, making 13
    // bytes.
    EXPECT_EQ(ReadAllBytes(path), (std::vector<uint8_t>{0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xFF,
                                                        0xFF, 0x00, 0x00, 0x80, 0x3F, 0xAB}));
    ASSERT_TRUE(file.OpenForReading(path));
    uint32_t u = 0;
    int32_t i = 0;
    float f = 0;
    EXPECT_TRUE(file.ReadU32(u) && file.ReadI32(i) && file.ReadF32(f));
    EXPECT_EQ(u, 0x01020304u);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(f, 1.0f);
    // Three four-byte reads take 12 of the 13 bytes, which leaves the AB.
    EXPECT_EQ(file.GetRemaining(), 1u);
}

TEST_F(SaveGameFileTest, TargetChangesOnlyOnCommit) {
    const std::string path = PathOf("slot.sav");
    WriteAllBytes(path, {1, 2, 3});
    {
        SaveGameFile file;
        ASSERT_TRUE(file.Create(path));
        file.WriteU32(42);
        EXPECT_EQ(ReadAllBytes(path), (std::vector<uint8_t>{1, 2, 3}));
        // Given up: the old file stays and no temporary file is left.
    }
    EXPECT_EQ(ReadAllBytes(path), (std::vector<uint8_t>{1, 2, 3}));
    // Comparing the whole directory listing, not just the target, is what reveals a leftover
    // temporary file under whatever name.
    EXPECT_EQ(ListDirectory(mDir.Path()), std::vector<std::string>{"slot.sav"});

    SaveGameFile file;
    ASSERT_TRUE(file.Create(path));
    file.WriteU32(42);
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadAllBytes(path), (std::vector<uint8_t>{42, 0, 0, 0}));
    EXPECT_EQ(ListDirectory(mDir.Path()), std::vector<std::string>{"slot.sav"});
}

TEST_F(SaveGameFileTest, FailedFileIsNotCommitted) {
    const std::string path = PathOf("slot.sav");
    WriteAllBytes(path, {9});
    SaveGameFile file;
    ASSERT_TRUE(file.Create(path));
    file.WriteU32(1);
    file.Fail("section broke");
    EXPECT_FALSE(file.WriteU32(2));
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(ReadAllBytes(path), std::vector<uint8_t>{9});
    EXPECT_EQ(ListDirectory(mDir.Path()), std::vector<std::string>{"slot.sav"});
    // The first WriteU32 moved the offset to 4 before Fail was called, so the logged position is
    // the end of the last good write.
    EXPECT_NE(mLog.GetText().find("section broke at offset 4"), std::string::npos);
}

TEST_F(SaveGameFileTest, CreateInMissingDirectoryFailsAndIsLogged) {
    SaveGameFile file;
    // Create does not make parent directories. The later calls show that an object whose Create
    // failed can still be used and just returns false.
    EXPECT_FALSE(file.Create(PathOf("NoSuchDir/Save00.sav")));
    EXPECT_FALSE(file.WriteU32(1));
    EXPECT_FALSE(file.Commit());
    EXPECT_FALSE(std::filesystem::exists(PathOf("NoSuchDir")));
    EXPECT_NE(mLog.GetText().find("cannot create"), std::string::npos);
}

TEST_F(SaveGameFileTest, ReadPastTheEndFailsForGoodAndLeavesTheDestination) {
    const std::string path = PathOf("short.bin");
    WriteAllBytes(path, {1, 2, 3, 4, 5, 6});
    SaveGameFile file;
    ASSERT_TRUE(file.OpenForReading(path));
    // The fill pattern reveals a partial read: 8 bytes are asked for and 6 exist, so copying what
    // is there would overwrite the first byte.
    uint8_t destination[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_FALSE(file.Read(destination, 8));
    EXPECT_EQ(destination[0], 0xEE);
    EXPECT_TRUE(file.HasFailed());
    // Out of step now: even a read that would fit is refused.
    uint32_t value = 0;
    EXPECT_FALSE(file.ReadU32(value));
    EXPECT_NE(mLog.GetText().find("needs 8 bytes but only 6 are left"), std::string::npos);
    // The refused second read adds no record, so one cause gives one message.
    EXPECT_EQ(mLog.GetRecords().size(), 1u);
}

TEST_F(SaveGameFileTest, MissingFileOpensNotAndLogsNothing) {
    // A missing file is an ordinary answer here, unlike a failed Create, which is logged.
    SaveGameFile file;
    EXPECT_FALSE(file.OpenForReading(PathOf("none.sav")));
    EXPECT_TRUE(mLog.GetRecords().empty());
}

TEST_F(SaveGameFileTest, LengthsAreBoundedByTheirLimitAndTheFile) {
    // A length is accepted if it is at most limit and stored * itemSize fits in the bytes after
    // it. With 16 bytes left, 4 items of 4 bytes fit exactly, while 5 items need 20 and are
    // refused.
    struct Case {
        uint32_t stored;
        uint32_t limit;
        uint32_t itemSize;
        bool accepted;
    };
    // The file holds the length and then 16 bytes.
    const Case cases[] = {
        {16, 100, 1, true},
        {4, 100, 4, true},
        {0, 0, 1, true},
        {17, 100, 1, false},
        {5, 100, 4, false},
        {101, 100, 1, false},
        {0xFFFFFFFFu, std::numeric_limits<uint32_t>::max(), 4, false},
        {0x40000001u, std::numeric_limits<uint32_t>::max(), 4, false},
    };
    // The last case guards the multiplication: 0x40000001 * 4 is 0x100000004, which wraps to 4 in
    // 32 bits and would seem to fit into 16 bytes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        std::vector<uint8_t> bytes(4 + 16, 0);
        PutU32(bytes, 0, c.stored);
        const std::string path = PathOf("length.bin");
        WriteAllBytes(path, bytes);
        SaveGameFile file;
        ASSERT_TRUE(file.OpenForReading(path));
        uint32_t length = 12345;
        EXPECT_EQ(file.ReadLength(length, c.limit, c.itemSize), c.accepted);
        // A refused length leaves the caller's variable at 12345, so it cannot be mistaken for a
        // usable count.
        EXPECT_EQ(length, c.accepted ? c.stored : 12345u);
        EXPECT_EQ(file.HasFailed(), !c.accepted);
    }
}

TEST_F(SaveGameFileTest, SkipIsBoundedToo) {
    const std::string path = PathOf("skip.bin");
    WriteAllBytes(path, {1, 2, 3, 4, 5});
    SaveGameFile file;
    ASSERT_TRUE(file.OpenForReading(path));
    EXPECT_TRUE(file.Skip(4));
    EXPECT_EQ(file.GetOffset(), 4u);
    // After the first skip one byte is left, so skipping two must fail instead of moving past the
    // end.
    EXPECT_FALSE(file.Skip(2));
    EXPECT_TRUE(file.HasFailed());
}

} // namespace
