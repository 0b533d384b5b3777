// The timed message list: which lines are live over the view, and its save section, with
// corrupt sections refused.

#include "foundation/SaveGameFile.h"
#include "platform/Ticks.h"
#include "tests/platform/TempDirectory.h"
#include "ui/MessageList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Checks the message list under a clock that moves only when a test advances it, so the
// five-second limit can be hit to the tick. TearDown turns the stepped clock off again, keeping it
// out of other tests. Live gathers the lines over the view as copies, oldest first. The later
// tests pass the list through SaveGameFile in mDir, first comparing exact bytes and then loading
// sections written by hand.
class MessageListTest : public testing::Test {
protected:
    void SetUp() override { platform::SetSteppedTicksForTesting(true); }
    void TearDown() override { platform::SetSteppedTicksForTesting(false); }

    std::vector<std::string> Live() {
        std::vector<std::string> lines;
        // The count is asked again on each turn; with the clock standing still it can't shrink
        // during the loop.
        for (uint32_t i = 0; i < mList.LiveCount(); ++i) {
            int32_t colour = 0;
            lines.emplace_back(mList.GetLive(i, colour));
        }
        return lines;
    }

    MessageList mList;
    TempDirectory mDir;
};

using Lines = std::vector<std::string>;

TEST_F(MessageListTest, AtMostThreeNewestLinesAreLiveForFiveSeconds) {
    mList.Add("one", 1);
    platform::AdvanceTicksForTesting(1000);
    for (const char* text : {"two", "three", "four"})
        mList.Add(text, -1);
    EXPECT_EQ(Live(), (Lines{"two", "three", "four"}));
    platform::AdvanceTicksForTesting(5000); // their last moment; "one" is long gone
    EXPECT_EQ(Live(), (Lines{"two", "three", "four"}));
    platform::AdvanceTicksForTesting(1);
    EXPECT_EQ(Live(), Lines{});
    // A null text is stored as an empty line with a place of its own, which makes the log 4 + 1 =
    // 5 lines long.
    mList.Add(nullptr, 3);
    EXPECT_EQ(Live(), Lines{""});
    EXPECT_EQ(mList.Count(), 5u);
    int32_t colour = 0;
    EXPECT_STREQ(mList.Get(0, colour), "one");
    EXPECT_EQ(colour, 1);
    // Index 5 is one past the last line and gives null.
    EXPECT_EQ(mList.Get(5, colour), nullptr);
}

TEST_F(MessageListTest, AnExpiredLineIsNeverLiveAgain) {
    mList.Add("early", -1);
    platform::AdvanceTicksForTesting(6000);
    mList.Add("late", -1); // LiveCount was not asked in between
    EXPECT_EQ(Live(), Lines{"late"});
}

TEST_F(MessageListTest, ASavedListLoadsIntoTheLogOnly) {
    mList.Add("hello", 2);
    mList.Add(nullptr, -1);
    const std::string path = mDir.Path() + "/messages.sav";
    SaveGameFile out;
    ASSERT_TRUE(out.Create(path));
    ASSERT_TRUE(mList.Save(out));
    ASSERT_TRUE(out.Commit());

    std::ifstream raw(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(raw)), {});
    // The section is a count, then for each line its length, its text without a terminator and its
    // colour, each number four bytes with the low byte first. The null text is a length of 0
    // followed directly by its colour, -1.
    const char expected[] = "\x02\0\0\0\x05\0\0\0hello\x02\0\0\0\0\0\0\0\xFF\xFF\xFF\xFF";
    // The length is given because the bytes contain zeros; the 1 taken off is the literal's own
    // terminator.
    EXPECT_EQ(bytes, std::string(expected, sizeof expected - 1));

    SaveGameFile in;
    ASSERT_TRUE(in.OpenForReading(path));
    MessageList loaded;
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_EQ(loaded.Count(), 2u);
    EXPECT_EQ(loaded.LiveCount(), 0u);
    int32_t colour = 0;
    EXPECT_STREQ(loaded.Get(0, colour), "hello");
    EXPECT_EQ(colour, 2);
    // Only the line added after the load is live, so the loaded ones don't come back with it.
    loaded.Add("new", -1);
    EXPECT_EQ(loaded.LiveCount(), 1u);
}

TEST_F(MessageListTest, ACorruptSectionIsRefusedKeepingTheLinesBeforeIt) {
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t kept;
    };
    const auto i32 = [](int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // One whole record of 4 + 2 + 4 = 10 bytes. Cases that start with it keep that line although
    // Load fails on the next.
    const std::string good = i32(2) + "ok" + i32(-1);
    // A record counts only once its colour has been read, so NoColour keeps nothing. The text of
    // 984 characters is complete in the file and is refused for its length alone.
    const Case cases[] = {
        {"NegativeCount", i32(-1), 0},
        {"NegativeLength", i32(2) + good + i32(-5) + "xx", 1},
        {"LengthPastTheBuffer", i32(2) + good + i32(984) + std::string(984, 'a') + i32(0), 1},
        {"ShortText", i32(2) + good + i32(10) + "abc", 1},
        {"NoColour", i32(1) + i32(2) + "ok", 0},
        {"Empty", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = mDir.Path() + "/" + c.name;
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // it is opened for reading.
        std::ofstream(path, std::ios::binary) << c.bytes;
        SaveGameFile in;
        ASSERT_TRUE(in.OpenForReading(path));
        MessageList loaded;
        EXPECT_FALSE(loaded.Load(in));
        EXPECT_EQ(loaded.Count(), c.kept);
    }
    // The longest text that fits still loads.
    const std::string path = mDir.Path() + "/longest";
    std::ofstream(path, std::ios::binary) << i32(1) + i32(983) + std::string(983, 'a') + i32(0);
    SaveGameFile in;
    ASSERT_TRUE(in.OpenForReading(path));
    MessageList loaded;
    EXPECT_TRUE(loaded.Load(in));
}

TEST_F(MessageListTest, ASaveThatCannotBeWrittenReportsFailure) {
    mList.Add("lost", -1);
    SaveGameFile out; // never opened: every write fails
    EXPECT_FALSE(mList.Save(out));
}

} // namespace
