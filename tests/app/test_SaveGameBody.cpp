/*
 * Writes saves through SaveGameFile and WriteSaveGame with fake game sections, then checks the
 * bytes on disk and reads them back with LoadSaveGame and ReadSaveSetup. Most tests begin with a
 * good save and either compare it with the expected layout or damage it and expect a refusal. The
 * failure tests also check that a refused save leaves no file and that a refused load leaves the
 * caller's data as it was.
 */
#include "app/saves/SaveGameLoader.h"
#include "app/saves/SaveGameWriter.h"
#include "foundation/SaveGameFile.h"

#include "tests/app/test_SaveGameFakes.h"
#include "tests/foundation/ContainerTestLog.h"
#include "tests/platform/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Holds one complete set of save content and the path it goes to. The members depend on their
// order: mPath is built from mDir, so mDir must be declared first.
class SaveGameBodyTest : public ::testing::Test {
protected:
    SaveGameBodyTest() {
        std::strcpy(mContent.setup.scenarioFile, "Mission01.KAV");
        std::strcpy(mContent.setup.localPlayerName, "Ilsabet");
        mContent.setup.campaign = 1;
        mContent.setup.campaignMission = 0;
        mContent.gameTime = 123456;
        // Only a pointer is stored, so a test can change mSections later and the next Save uses
        // the change.
        mContent.sections = &mSections;
    }

    // Stops at the first failing step, so Commit is reached only after the whole content was
    // written. The tests rely on this when they expect no file at mPath after a failure.
    bool Save() {
        SaveGameFile file;
        return file.Create(mPath) && WriteSaveGame(file, mContent) && file.Commit();
    }

    TempDirectory mDir;
    ContainerTestLog mLog;
    std::string mPath = mDir.Path() + "/Save13.sav";
    FakeSaveSections mSections;
    SaveGameContent mContent;
};

// Offsets of the fake sections' parts, after the fixed head.
constexpr std::size_t kScriptSize = 4 + 16; // length and "script variables"
// With the default fakes the offsets come to 5332 for the terrain, 5344 for the objects, 5360 for
// the interface and 5373 for the file size. Changing a default text or the object list moves them.
constexpr std::size_t kTerrainOffset = 5312 + kScriptSize;
constexpr std::size_t kObjectsOffset = kTerrainOffset + 12;
constexpr std::size_t kInterfaceOffset = kObjectsOffset + 4 + 3 * 4;
constexpr std::size_t kFileSize = kInterfaceOffset + 4 + 9; // length and "chat line"

TEST_F(SaveGameBodyTest, FileLayoutByteForByte) {
    ASSERT_TRUE(Save());
    const std::vector<uint8_t> bytes = ReadAllBytes(mPath);
    ASSERT_EQ(bytes.size(), kFileSize);
    EXPECT_EQ(U32At(bytes, 0), kSaveGameVersion);
    const SaveSetupBlock setup = EncodeSaveSetup(mContent.setup);
    EXPECT_TRUE(std::equal(setup.begin(), setup.end(), bytes.begin() + 4));
    EXPECT_EQ(U32At(bytes, 636), 123456u);
    // Player i at 640 + i * 584: eight alliance words, then the 552-byte record.
    for (int i = 0; i < 8; ++i) {
        const std::size_t player = 640 + i * 584;
        for (int j = 0; j < 8; ++j)
            EXPECT_EQ(U32At(bytes, player + 4 * j), FakeSaveSections::Alliance(i, j));
        // The first and last byte of the 552-byte record, at 32 and 32 + 551 = 583, are enough to
        // catch a record that is shifted or cut short.
        EXPECT_EQ(bytes[player + 32], FakeSaveSections::RecordByte(i));
        EXPECT_EQ(bytes[player + 583], FakeSaveSections::RecordByte(i));
    }
    // The eight players end at 640 + 8 * 584 = 5312, where the script's length word follows at
    // once.
    EXPECT_EQ(U32At(bytes, 5312), 16u);
    EXPECT_EQ(TextAt(bytes, 5316, 16), "script variables");
    float timeOfDay = 0;
    // Copied rather than cast, since the bytes in the vector need not be aligned for a float.
    std::memcpy(&timeOfDay, bytes.data() + kTerrainOffset, 4);
    EXPECT_EQ(timeOfDay, 0.25f);
    EXPECT_EQ(U32At(bytes, kObjectsOffset), 3u);
    EXPECT_EQ(U32At(bytes, kInterfaceOffset), 9u);
}

TEST_F(SaveGameBodyTest, LoadRestoresEverySectionInOrder) {
    ASSERT_TRUE(Save());
    // A second set of fakes whose loaded state starts blank, so what is found there can only have
    // come from the file.
    FakeSaveSections target;
    SavedGame game;
    ASSERT_TRUE(LoadSaveGame(mPath, target, game));
    EXPECT_EQ(game.gameTime, 123456u);
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j)
            EXPECT_EQ(game.players.Alliance(i, j), FakeSaveSections::Alliance(i, j));
        EXPECT_EQ(game.players.SetupRecord(i)[0], FakeSaveSections::RecordByte(i));
        EXPECT_EQ(game.players.SetupRecord(i)[551], FakeSaveSections::RecordByte(i));
    }
    EXPECT_EQ(target.loaded.script, "script variables");
    EXPECT_EQ(target.loaded.terrain[0], 0.25f);
    EXPECT_EQ(target.loaded.terrain[2], 0.75f);
    EXPECT_EQ(target.loaded.objectIds, (std::vector<uint32_t>{7, 11, 13}));
    EXPECT_EQ(target.loaded.messages, "chat line");
    // One report for each of the three steps, in this order; the loader must pass exactly these
    // floats.
    EXPECT_EQ(target.progress, (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_TRUE(mLog.GetRecords().empty());
}

TEST_F(SaveGameBodyTest, SectionsOfTheWrongSizeOrThatFailStopTheSave) {
    // Sizes are checked against fixed totals: the player records take 8 * 584 = 4672 bytes, so the
    // first two cases give 4668 and 4673, and the terrain takes three floats, 12 bytes, so two or
    // four give 8 and 16.
    struct Case {
        const char* name;
        std::size_t playerRecordsSize;
        std::size_t terrainFloats;
        const char* failing;
        const char* logged;
    };
    const Case cases[] = {
        {"short players", kPlayerRecordsSize - 4, 3, "", "player records section took 4668"},
        {"long players", kPlayerRecordsSize + 1, 3, "", "player records section took 4673"},
        {"short terrain", kPlayerRecordsSize, 2, "", "terrain section took 8 bytes"},
        {"long terrain", kPlayerRecordsSize, 4, "", "terrain section took 16 bytes"},
        {"players fail", kPlayerRecordsSize, 3, "players", "player records section failed"},
        {"script fails", kPlayerRecordsSize, 3, "script", "scenario script section failed"},
        {"objects fail", kPlayerRecordsSize, 3, "objects", "objects section failed"},
        {"interface fails", kPlayerRecordsSize, 3, "interface", "game interface section failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new log for each case, so a message from an earlier case cannot satisfy this one.
        ContainerTestLog log;
        // All three controls are set every time, which keeps one case's fault out of the next.
        mSections.playerRecordsSize = c.playerRecordsSize;
        mSections.terrainFloats = c.terrainFloats;
        mSections.failing = c.failing;
        EXPECT_FALSE(Save());
        EXPECT_FALSE(std::filesystem::exists(mPath));
        EXPECT_NE(log.GetText().find(c.logged), std::string::npos) << log.GetText();
    }
}

// A null sections pointer must be refused and not followed.
TEST_F(SaveGameBodyTest, SaveWithoutSectionsFails) {
    mContent.sections = nullptr;
    EXPECT_FALSE(Save());
    EXPECT_FALSE(std::filesystem::exists(mPath));
}

TEST_F(SaveGameBodyTest, ReadSaveSetupTakesTheHeadOfTheFile) {
    ASSERT_TRUE(Save());
    GameSetup setup;
    ASSERT_TRUE(ReadSaveSetup(mPath, setup));
    EXPECT_STREQ(setup.scenarioFile, "Mission01.KAV");
    EXPECT_STREQ(setup.localPlayerName, "Ilsabet");
    EXPECT_EQ(setup.campaign, 1);
    EXPECT_EQ(setup.campaignMission, 0);
}

TEST_F(SaveGameBodyTest, ReadSaveSetupRefusesBadFilesAndLeavesTheSetup) {
    ASSERT_TRUE(Save());
    const std::vector<uint8_t> good = ReadAllBytes(mPath);
    std::vector<uint8_t> otherVersion = good;
    PutU32(otherVersion, 0, 1); // our older layout: refused, never read wrong
    // The third case stops at 635 bytes, one short of the game time at 636, so the version is
    // right and only the end of the set-up is missing.
    const BadFileCase cases[] = {
        {"empty", {}},
        {"version only", {2, 0, 0, 0}},
        {"set-up cut short", std::vector<uint8_t>(good.begin(), good.begin() + 635)},
        {"other version", otherVersion},
    };
    for (const BadFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAllBytes(mPath, c.bytes);
        GameSetup setup;
        // A marker that must survive, showing that a refused file changes nothing in the caller's
        // set-up.
        std::strcpy(setup.scenarioFile, "untouched");
        EXPECT_FALSE(ReadSaveSetup(mPath, setup));
        EXPECT_STREQ(setup.scenarioFile, "untouched");
    }
    GameSetup setup;
    EXPECT_FALSE(ReadSaveSetup(mDir.Path() + "/Save99.sav", setup));
}

TEST_F(SaveGameBodyTest, TruncatedSaveFailsToLoadAtEveryCut) {
    ASSERT_TRUE(Save());
    const std::vector<uint8_t> good = ReadAllBytes(mPath);
    // The cuts fall inside different parts: the version, the set-up, the game time (638), the
    // player records, the script's length (5314), the second terrain float, the first object id
    // and the last byte of the chat line. The fake terrain load ignores failed reads, so that cut
    // must be noticed outside it.
    for (std::size_t cut :
         {std::size_t(0), std::size_t(3), std::size_t(600), std::size_t(638), std::size_t(5000),
          std::size_t(5314), kTerrainOffset + 6, kObjectsOffset + 5, kFileSize - 1}) {
        SCOPED_TRACE(cut);
        WriteAllBytes(mPath, std::vector<uint8_t>(good.begin(), good.begin() + cut));
        FakeSaveSections target;
        SavedGame game;
        // The marker shows that a failed load does not hand over a partly read game.
        game.gameTime = 77;
        EXPECT_FALSE(LoadSaveGame(mPath, target, game));
        EXPECT_EQ(game.gameTime, 77u);
    }
}

TEST_F(SaveGameBodyTest, HostileLengthInASectionIsRefused) {
    ASSERT_TRUE(Save());
    std::vector<uint8_t> bytes = ReadAllBytes(mPath);
    // 2147483647 objects is far above the fake's limit of 4096. It must be refused before the list
    // is sized, which is why objectIds stays empty.
    PutU32(bytes, kObjectsOffset, 0x7FFFFFFFu); // object count
    WriteAllBytes(mPath, bytes);
    FakeSaveSections target;
    SavedGame game;
    EXPECT_FALSE(LoadSaveGame(mPath, target, game));
    EXPECT_TRUE(target.loaded.objectIds.empty());
    EXPECT_NE(mLog.GetText().find("length 2147483647 is above its limit"), std::string::npos);
}

TEST_F(SaveGameBodyTest, LoaderChecksTheTerrainSectionSize) {
    ASSERT_TRUE(Save());
    FakeSaveSections target;
    // The fake then reads 8 of the 12 bytes and still reports success, so the loader has to notice
    // the difference itself. Progress stops after the second report.
    target.terrainFloats = 2;
    SavedGame game;
    EXPECT_FALSE(LoadSaveGame(mPath, target, game));
    EXPECT_EQ(target.progress, (std::vector<float>{0.1f, 0.2f}));
}

} // namespace
