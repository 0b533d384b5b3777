/*
 * Checks that the campaign's mission index survives a trip through a four-byte file, and that a
 * failed read changes nothing for the caller. Each test works on one path in its own temporary
 * directory, while a log object collects the messages that failures leave.
 */
#include "app/saves/CampaignState.h"

#include "tests/app/test_SaveGameFakes.h"
#include "tests/foundation/ContainerTestLog.h"
#include "tests/platform/TempDirectory.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

class CampaignStateTest : public ::testing::Test {
protected:
    TempDirectory mDir;
    ContainerTestLog mLog;
    // Built from mDir, so mDir must stay declared above it.
    std::string mPath = mDir.Path() + "/" + kCampaignStateFileName;
};

TEST_F(CampaignStateTest, FourBytesLittleEndian) {
    struct Case {
        int32_t mission;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {2, {0x02, 0x00, 0x00, 0x00}},
        {0x01020304, {0x04, 0x03, 0x02, 0x01}},
        {-1, {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        ASSERT_TRUE(WriteCampaignState(mPath, c.mission));
        EXPECT_EQ(ReadAllBytes(mPath), c.bytes);
        // 99 matches none of the cases, so a read that reports success without storing a value is
        // caught.
        int32_t mission = 99;
        ASSERT_TRUE(ReadCampaignState(mPath, mission));
        EXPECT_EQ(mission, c.mission);
    }
    // Three writes to one path must leave that single file and nothing beside it.
    EXPECT_EQ(ListDirectory(mDir.Path()), std::vector<std::string>{kCampaignStateFileName});
}

TEST_F(CampaignStateTest, MissingFileIsLoggedAsTheGameSaysIt) {
    int32_t mission = 99;
    EXPECT_FALSE(ReadCampaignState(mPath, mission));
    EXPECT_EQ(mission, 99);
    ASSERT_EQ(mLog.GetRecords().size(), 1u);
    EXPECT_EQ(mLog.GetRecords()[0], "Couldn't open campaign save file\n");

    EXPECT_FALSE(WriteCampaignState(mDir.Path() + "/NoSuchDir/QuorTel.csv", 1));
    EXPECT_EQ(mLog.GetRecords().back(), "Couldn't open campaign save file\n");
}

TEST_F(CampaignStateTest, ShortOrHostileStatesAreRefused) {
    // Read as little-endian, the full-length cases are 2147483647, -2 and -2147483648; -1 itself
    // is accepted by the round trip above.
    const BadFileCase cases[] = {
        {"empty", {}},
        {"three bytes", {2, 0, 0}},
        {"largest index", {0xFF, 0xFF, 0xFF, 0x7F}},
        {"below -1", {0xFE, 0xFF, 0xFF, 0xFF}},
        {"most negative", {0x00, 0x00, 0x00, 0x80}},
    };
    for (const BadFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAllBytes(mPath, c.bytes);
        int32_t mission = 99;
        EXPECT_FALSE(ReadCampaignState(mPath, mission));
        EXPECT_EQ(mission, 99);
    }
}

} // namespace
