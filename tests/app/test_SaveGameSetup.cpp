/*
 * Pins down the 632-byte setup block at the head of a save: the offset of each field, the padding,
 * and what decoding accepts. MakeSetup supplies one filled-in GameSetup, which the tests encode,
 * inspect as raw bytes or damage, and then decode into a second object. ExpectSameSetup compares
 * the two. Texts must end within their fields in both directions, and a block with a bad starting
 * anima value is refused without changing the output.
 */
#include "app/saves/SaveGameSetup.h"

#include "tests/app/test_SaveGameFakes.h"
#include "tests/foundation/ContainerTestLog.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

GameSetup MakeSetup() {
    GameSetup setup;
    std::strcpy(setup.scenarioFile, "Scenarios\\Mission02.KAV");
    std::strcpy(setup.localPlayerName, "Ilsabet");
    std::strcpy(setup.gameName, "Night raid");
    setup.gameKind = 1;
    setup.victoryConditions = 2;
    setup.campaignMission = 5;
    // A negative value checks the sign on the way through the file: -1 is stored as 0xFFFFFFFF and
    // must come back as -1.
    setup.timeLimit = -1;
    setup.startAtOnce = 1;
    setup.host = 1;
    setup.campaign = 1;
    setup.loadSavedGame = 1;
    std::strcpy(setup.savedGameFile, ".\\Save\\Save13.sav");
    setup.defaultObjects = 0;
    // The highest value the decoder takes; the refusal test below starts at 4.
    setup.startingAnima = 3;
    setup.armies = 2;
    setup.localGame = 1;
    return setup;
}

std::vector<uint8_t> Bytes(const SaveSetupBlock& block) {
    return {block.begin(), block.end()};
}

// The range must lie within bytes, as the index is not checked. Callers compare the block size
// first.
bool AllZero(const std::vector<uint8_t>& bytes, std::size_t offset, std::size_t size) {
    for (std::size_t i = offset; i < offset + size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// Texts are compared up to their NUL, so differing bytes behind it do not count as a difference.
void ExpectSameSetup(const GameSetup& a, const GameSetup& b) {
    EXPECT_STREQ(a.scenarioFile, b.scenarioFile);
    EXPECT_STREQ(a.localPlayerName, b.localPlayerName);
    EXPECT_STREQ(a.gameName, b.gameName);
    EXPECT_EQ(a.gameKind, b.gameKind);
    EXPECT_EQ(a.victoryConditions, b.victoryConditions);
    EXPECT_EQ(a.campaignMission, b.campaignMission);
    EXPECT_EQ(a.timeLimit, b.timeLimit);
    EXPECT_EQ(a.startAtOnce, b.startAtOnce);
    EXPECT_EQ(a.host, b.host);
    EXPECT_EQ(a.campaign, b.campaign);
    EXPECT_EQ(a.loadSavedGame, b.loadSavedGame);
    EXPECT_STREQ(a.savedGameFile, b.savedGameFile);
    EXPECT_EQ(a.defaultObjects, b.defaultObjects);
    EXPECT_EQ(a.startingAnima, b.startingAnima);
    EXPECT_EQ(a.armies, b.armies);
    EXPECT_EQ(a.localGame, b.localGame);
}

TEST(SaveGameSetup, BlockLayoutByteForByte) {
    const std::vector<uint8_t> bytes = Bytes(EncodeSaveSetup(MakeSetup()));
    // A fatal check, because the reads below use fixed offsets up to 631.
    ASSERT_EQ(bytes.size(), 632u);
    EXPECT_EQ(TextAt(bytes, 0, 260), "Scenarios\\Mission02.KAV");
    // The scenario path has 23 characters, so everything from offset 23 to the end of the 260-byte
    // field must be zero.
    EXPECT_TRUE(AllZero(bytes, 23, 260 - 23)); // NUL-padded
    EXPECT_EQ(TextAt(bytes, 260, 32), "Ilsabet");
    EXPECT_EQ(TextAt(bytes, 292, 32), "Night raid");
    EXPECT_TRUE(AllZero(bytes, 324, 12)); // the host address is never stored
    EXPECT_EQ(U32At(bytes, 336), 1u);
    EXPECT_EQ(U32At(bytes, 340), 2u);
    EXPECT_EQ(U32At(bytes, 344), 5u);
    EXPECT_EQ(U32At(bytes, 348), 0xFFFFFFFFu);
    // Four one-byte flags fill 352 to 355, so the text after them starts at 356 and ends at 616,
    // where the four-byte numbers resume.
    EXPECT_EQ(bytes[352], 1);
    EXPECT_EQ(bytes[353], 1);
    EXPECT_EQ(bytes[354], 1);
    EXPECT_EQ(bytes[355], 1);
    EXPECT_EQ(TextAt(bytes, 356, 260), ".\\Save\\Save13.sav");
    EXPECT_EQ(U32At(bytes, 616), 0u);
    EXPECT_EQ(U32At(bytes, 620), 3u);
    EXPECT_EQ(U32At(bytes, 624), 2u);
    EXPECT_EQ(bytes[628], 1);
    // One flag at 628 and three zero bytes bring the block to 632, a multiple of four.
    EXPECT_TRUE(AllZero(bytes, 629, 3));
}

TEST(SaveGameSetup, DecodesWhatItEncodes) {
    const GameSetup original = MakeSetup();
    GameSetup decoded;
    ASSERT_TRUE(DecodeSaveSetup(EncodeSaveSetup(original), decoded));
    ExpectSameSetup(decoded, original);
}

TEST(SaveGameSetup, HostAddressBytesInAFileAreIgnored) {
    SaveSetupBlock block = EncodeSaveSetup(MakeSetup());
    // Fills the 12 bytes at offset 324 that encoding leaves zero. Decoding must give the same
    // setup as before, so their content has no effect.
    std::memset(block.data() + 324, 0xCD, 12);
    GameSetup decoded;
    ASSERT_TRUE(DecodeSaveSetup(block, decoded));
    ExpectSameSetup(decoded, MakeSetup());
}

TEST(SaveGameSetup, TextsThatFillTheirFieldsStayTerminated) {
    // In memory: texts without a NUL. On disk they keep one.
    GameSetup setup;
    // Each array is filled to its last byte, so a plain string copy would run on into the next
    // member. Encoding has to stop at the field size less one: 259 characters for 260 bytes, 31
    // for 32.
    std::memset(setup.scenarioFile, 'S', sizeof setup.scenarioFile);
    std::memset(setup.localPlayerName, 'P', sizeof setup.localPlayerName);
    std::memset(setup.gameName, 'G', sizeof setup.gameName);
    std::memset(setup.savedGameFile, 'F', sizeof setup.savedGameFile);
    const std::vector<uint8_t> bytes = Bytes(EncodeSaveSetup(setup));
    EXPECT_EQ(TextAt(bytes, 0, 260), std::string(259, 'S'));
    EXPECT_EQ(TextAt(bytes, 260, 32), std::string(31, 'P'));
    EXPECT_EQ(TextAt(bytes, 292, 32), std::string(31, 'G'));
    EXPECT_EQ(TextAt(bytes, 356, 260), std::string(259, 'F'));

    // From a file: fields without a NUL are read within their bounds and terminated.
    SaveSetupBlock block = EncodeSaveSetup(MakeSetup());
    // Overwrites the terminators that encoding wrote, giving a block that EncodeSaveSetup itself
    // does not produce.
    std::memset(block.data() + 0, 'S', 260);
    std::memset(block.data() + 260, 'P', 32);
    std::memset(block.data() + 292, 'G', 32);
    std::memset(block.data() + 356, 'F', 260);
    GameSetup decoded;
    ASSERT_TRUE(DecodeSaveSetup(block, decoded));
    EXPECT_EQ(std::string(decoded.scenarioFile), std::string(259, 'S'));
    EXPECT_EQ(std::string(decoded.localPlayerName), std::string(31, 'P'));
    EXPECT_EQ(std::string(decoded.gameName), std::string(31, 'G'));
    EXPECT_EQ(std::string(decoded.savedGameFile), std::string(259, 'F'));
    EXPECT_EQ(decoded.gameKind, 1); // the fields after the texts are still in place
}

TEST(SaveGameSetup, RefusesAStartingAnimaChoiceOutsideItsTable) {
    // -1 and 4 lie just outside the accepted range 0 to 3. The two extremes catch a check that
    // works with only one bound.
    for (int32_t choice : {-1, 4, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(choice);
        // A log for each choice, so a message from an earlier round cannot satisfy the check in a
        // later one.
        ContainerTestLog log;
        GameSetup hostile = MakeSetup();
        hostile.startingAnima = choice;
        GameSetup setup;
        std::strcpy(setup.gameName, "untouched");
        // Encoding passes the bad value through unchanged; the range check sits in decoding, where
        // data from a file arrives.
        EXPECT_FALSE(DecodeSaveSetup(EncodeSaveSetup(hostile), setup));
        EXPECT_STREQ(setup.gameName, "untouched");
        // Still the default of a new GameSetup, so the refused value did not reach the output
        // before the check.
        EXPECT_EQ(setup.startingAnima, 0);
        EXPECT_NE(log.GetText().find("starting anima"), std::string::npos);
    }
}

} // namespace
