/*
 * Tests the save slots as a whole: an index file of fixed entries beside one save file per used
 * slot, and the rule that the two always agree. SaveGame writes both files, Load reads the index
 * at the next start, and GetSlotInfo reports from memory. Most tests therefore save with one
 * SaveIndex, then build a second one on the same directory to play the restart. Failures and stops
 * are forced at chosen steps, after which a slot must hold its complete old save or its complete
 * new one.
 */
#include "app/saves/SaveIndex.h"

#include "app/saves/SaveGameLoader.h"
#include "foundation/String.h"

#include "tests/app/test_SaveGameFakes.h"
#include "tests/foundation/ContainerTestLog.h"
#include "tests/platform/TempDirectory.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Ends with a separator because the file name is appended as it is; an empty prefix gives a bare
// "Save10.sav".
constexpr const char* kSavePath = ".\\Save\\";

// Works in a directory of its own, as the game does in its runtime folder: the index in the
// working directory, the saves in "Save".
class SaveIndexTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so the relative path "Save" already falls inside
    // the temporary directory. mContent keeps a pointer to mSections, so a test can change how the
    // next save behaves by changing mSections.
    SaveIndexTest() {
        std::filesystem::create_directory("Save");
        mContent.sections = &mSections;
    }

    // The defaults are values that neither an empty nor a used slot reports, so an output that
    // GetSlotInfo forgot to set shows up.
    struct Slot {
        uint8_t used = 0xEE;
        String name;
        uint32_t saveTime = 0xEEEEEEEE;
    };
    static Slot Info(const SaveIndex& index, int32_t slot, int32_t subSlot) {
        Slot info;
        EXPECT_TRUE(index.GetSlotInfo(slot, subSlot, info.used, info.name, info.saveTime));
        return info;
    }
    // A four-byte version comes first, then entries of 40 bytes numbered slot * 2 + subSlot. Slot
    // 3, sub-slot 1 is entry 7 at offset 284. Within an entry the used flag is at 0, the name at 1
    // to 32, three zero bytes follow, and the save time is at 36.
    static std::size_t EntryOffset(int number) { return 4 + number * 40; }

    // As the first member it is set up before the others and destroyed after them, so the
    // directory exists for as long as they do.
    TempDirectory mDir{true};
    ContainerTestLog mLog;
    FakeSaveSections mSections;
    SaveGameContent mContent;
    SaveIndex mIndex{kSavePath};
};

TEST_F(SaveIndexTest, StartsEmptyAndNotLoaded) {
    EXPECT_FALSE(mIndex.IsLoaded());
    for (int32_t slot = 0; slot < SaveIndex::kSlotCount; ++slot) {
        for (int32_t subSlot = 0; subSlot < SaveIndex::kSubSlotCount; ++subSlot) {
            const Slot info = Info(mIndex, slot, subSlot);
            EXPECT_EQ(info.used, 0);
            EXPECT_STREQ(info.name.GetText(), "");
            EXPECT_EQ(info.saveTime, 0u);
        }
    }
    EXPECT_FALSE(mIndex.Load()); // no index file yet
    EXPECT_FALSE(mIndex.IsLoaded());
}

TEST_F(SaveIndexTest, SaveFileNamesPutTheSubSlotFirst) {
    // The digits are sub-slot, then slot: slot 3, sub-slot 1 becomes 13, not 31.
    EXPECT_EQ(FormatSaveFileName(".\\Save\\", 3, 1), ".\\Save\\Save13.sav");
    EXPECT_EQ(FormatSaveFileName(".\\Save\\", 9, 0), ".\\Save\\Save09.sav");
    EXPECT_EQ(FormatSaveFileName("", 0, 1), "Save10.sav");
    EXPECT_EQ(mIndex.GetSaveFileName(9, 1), ".\\Save\\Save19.sav");
}

TEST_F(SaveIndexTest, LastSlotWritesEntry19AndSave19ByteForByte) {
    // The save takes its time from the clock, so the test brackets it between two readings instead
    // of expecting an exact value.
    const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
    ASSERT_TRUE(mIndex.SaveGame(9, 1, "Before the storm", mContent));
    const uint32_t after = static_cast<uint32_t>(std::time(nullptr));

    EXPECT_EQ(ListDirectory("Save"), std::vector<std::string>{"Save19.sav"});
    const std::vector<uint8_t> index = ReadAllBytes(SaveIndex::kFileName);
    // 4 bytes of version plus 20 entries of 40 bytes. The file has its full size even with one
    // slot in use.
    ASSERT_EQ(index.size(), 804u);
    EXPECT_EQ(U32At(index, 0), 2u);
    for (int number = 0; number < 20; ++number) {
        SCOPED_TRACE(number);
        const std::size_t entry = EntryOffset(number);
        // Unused entries must be zero throughout, so no stray memory reaches the file.
        if (number != 19) {
            EXPECT_EQ(std::vector<uint8_t>(index.begin() + entry, index.begin() + entry + 40),
                      std::vector<uint8_t>(40, 0));
            continue;
        }
        EXPECT_EQ(index[entry], 1);
        EXPECT_EQ(TextAt(index, entry + 1, 32), "Before the storm");
        // The name has 16 characters, so the byte behind it is the first of the padding.
        EXPECT_EQ(index[entry + 1 + 16], 0); // NUL-padded
        EXPECT_EQ(index[entry + 33], 0);
        EXPECT_EQ(index[entry + 34], 0);
        EXPECT_EQ(index[entry + 35], 0);
        EXPECT_GE(U32At(index, entry + 36), before);
        EXPECT_LE(U32At(index, entry + 36), after);
    }

    const std::vector<uint8_t> save = ReadAllBytes("Save/Save19.sav");
    ASSERT_GT(save.size(), 5312u);
    EXPECT_EQ(U32At(save, 0), kSaveGameVersion);
    const SaveSetupBlock setup = EncodeSaveSetup(mContent.setup);
    // The setup block follows the four-byte version directly, unchanged from what EncodeSaveSetup
    // returns.
    EXPECT_TRUE(std::equal(setup.begin(), setup.end(), save.begin() + 4));
}

TEST_F(SaveIndexTest, FortyCharacterNameKeepsItsFirst32BytesWithoutNul) {
    const std::string name = "0123456789abcdefghijklmnopqrstuvwxyzABCD";
    ASSERT_EQ(name.size(), 40u);
    ASSERT_TRUE(mIndex.SaveGame(4, 1, name.c_str(), mContent));
    const std::vector<uint8_t> index = ReadAllBytes(SaveIndex::kFileName);
    const std::size_t entry = EntryOffset(9);
    // All 32 bytes of the field are name here, with no NUL. A reader must stop at the field size,
    // or it would run on into the padding and the time.
    EXPECT_EQ(std::string(index.begin() + entry + 1, index.begin() + entry + 33),
              name.substr(0, 32));
    // The name in memory is cut at once, so the slot looks the same before and after a restart.
    EXPECT_EQ(Info(mIndex, 4, 1).name, name.substr(0, 32).c_str());

    SaveIndex reloaded(kSavePath);
    ASSERT_TRUE(reloaded.Load());
    EXPECT_EQ(Info(reloaded, 4, 1).name, name.substr(0, 32).c_str());
}

TEST_F(SaveIndexTest, SaveWithoutANameIsUsedAndUnnamed) {
    // A null name is allowed. The used flag alone marks a slot as taken, so an empty name does not
    // mean an empty slot.
    ASSERT_TRUE(mIndex.SaveGame(0, 0, nullptr, mContent));
    const Slot info = Info(mIndex, 0, 0);
    EXPECT_EQ(info.used, 1);
    EXPECT_STREQ(info.name.GetText(), "");
}

TEST_F(SaveIndexTest, LoadBringsBackTheSlots) {
    ASSERT_TRUE(mIndex.SaveGame(2, 1, "Second", mContent));
    ASSERT_TRUE(mIndex.SaveGame(7, 0, "Seventh", mContent));
    SaveIndex reloaded(kSavePath);
    ASSERT_TRUE(reloaded.Load());
    EXPECT_TRUE(reloaded.IsLoaded());
    // The third pair was never saved, so an empty slot is compared as well.
    for (auto [slot, subSlot] : {std::pair{2, 1}, std::pair{7, 0}, std::pair{2, 0}}) {
        const Slot a = Info(mIndex, slot, subSlot);
        const Slot b = Info(reloaded, slot, subSlot);
        EXPECT_EQ(a.used, b.used);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.saveTime, b.saveTime);
    }
    EXPECT_EQ(Info(reloaded, 7, 0).used, 1);
}

TEST_F(SaveIndexTest, SaveFileDeletedByHandEmptiesItsSlotAtTheNextStart) {
    ASSERT_TRUE(mIndex.SaveGame(3, 1, "Gone soon", mContent));
    ASSERT_TRUE(mIndex.SaveGame(5, 1, "Stays", mContent));
    std::filesystem::remove("Save/Save13.sav");
    const std::vector<uint8_t> indexBefore = ReadAllBytes(SaveIndex::kFileName);

    SaveIndex reloaded(kSavePath);
    // Load looks for the save file of each used entry and clears the entry in memory if the file
    // is gone. The load as a whole still succeeds, and other slots keep their data.
    ASSERT_TRUE(reloaded.Load());
    EXPECT_EQ(Info(reloaded, 3, 1).used, 0);
    EXPECT_EQ(Info(reloaded, 5, 1).used, 1);
    EXPECT_NE(mLog.GetText().find("Save13.sav is missing"), std::string::npos);
    // The index file itself waits for the next save.
    EXPECT_EQ(ReadAllBytes(SaveIndex::kFileName), indexBefore);
    // Saving into a different slot writes the whole index, which carries the cleared entry for
    // slot 3 to disk.
    ASSERT_TRUE(reloaded.SaveGame(0, 1, "Next", mContent));
    EXPECT_EQ(ReadAllBytes(SaveIndex::kFileName)[EntryOffset(7)], 0);
}

// A save that fails on the way must leave the slot's previous save and the index as they were.
class SaveIndexFailedSaveTest : public SaveIndexTest {
protected:
    // Records the slot's save file, index bytes and reported info after one good save. If that
    // save fails, GoogleTest does not run the test body, so the comparisons never work on empty
    // data.
    void SetUp() override {
        ASSERT_TRUE(mIndex.SaveGame(2, 1, "Keep me", mContent));
        mSaveBefore = ReadAllBytes("Save/Save12.sav");
        mIndexBefore = ReadAllBytes(SaveIndex::kFileName);
        mInfoBefore = Info(mIndex, 2, 1);
        mContent.gameTime = 999; // the new save would differ
    }
    // Checks the old save in three places: the files on disk, the index object that saw the
    // failure, and a new one that loads from disk. The directory listing also rules out temporary
    // files. It expects slot 2, sub-slot 1 to be the sole save.
    void ExpectPreviousSaveKept() {
        EXPECT_EQ(ReadAllBytes("Save/Save12.sav"), mSaveBefore);
        EXPECT_EQ(ReadAllBytes(SaveIndex::kFileName), mIndexBefore);
        const Slot info = Info(mIndex, 2, 1);
        EXPECT_EQ(info.used, 1);
        EXPECT_EQ(info.name, mInfoBefore.name);
        EXPECT_EQ(info.saveTime, mInfoBefore.saveTime);
        EXPECT_EQ(ListDirectory("Save"), std::vector<std::string>{"Save12.sav"});
        SaveIndex reloaded(kSavePath);
        EXPECT_TRUE(reloaded.Load());
        EXPECT_EQ(Info(reloaded, 2, 1).name, mInfoBefore.name);
    }

    std::vector<uint8_t> mSaveBefore, mIndexBefore;
    Slot mInfoBefore;
};

TEST_F(SaveIndexFailedSaveTest, ASectionFailing) {
    // Each failure must leave everything as it was, so the state recorded once in SetUp serves for
    // all four rounds.
    for (const char* section : {"players", "script", "objects", "interface"}) {
        SCOPED_TRACE(section);
        mSections.failing = section;
        EXPECT_FALSE(mIndex.SaveGame(2, 1, "Overwrite", mContent));
        ExpectPreviousSaveKept();
    }
    EXPECT_NE(mLog.GetText().find("Game not saved into slot 2, sub-slot 1"), std::string::npos);
}

TEST_F(SaveIndexFailedSaveTest, TheIndexCannotBeWritten) {
    // A directory in the way of the index's temporary file.
    std::filesystem::create_directory(std::string(SaveIndex::kFileName) + ".tmp");
    // By the step order in kStopPoints, the new save file is already finished when the index file
    // is created. This failure therefore has to discard a complete save file, not just a partial
    // one.
    EXPECT_FALSE(mIndex.SaveGame(2, 1, "Overwrite", mContent));
    // Cleared before the check, because the check loads the index again and should find the
    // directory as a normal start would.
    std::filesystem::remove(std::string(SaveIndex::kFileName) + ".tmp");
    ExpectPreviousSaveKept();
}

TEST_F(SaveIndexFailedSaveTest, TheSaveDirectoryIsGone) {
    std::filesystem::rename("Save", "Elsewhere");
    // Aims at a slot that was empty, so a wrongly kept entry would show as a used slot with no
    // file behind it.
    EXPECT_FALSE(mIndex.SaveGame(4, 0, "Nowhere", mContent));
    EXPECT_EQ(Info(mIndex, 4, 0).used, 0); // no entry without a file
    EXPECT_EQ(ReadAllBytes(SaveIndex::kFileName), mIndexBefore);
    // The old save file moved along with its directory and must be back before the check reads it.
    std::filesystem::rename("Elsewhere", "Save");
    ExpectPreviousSaveKept();
}

TEST_F(SaveIndexTest, UnusableIndexFilesLeaveEverySlotEmpty) {
    ASSERT_TRUE(mIndex.SaveGame(1, 0, "Real", mContent));
    const std::vector<uint8_t> good = ReadAllBytes(SaveIndex::kFileName);
    // Correct in size and content apart from the version, 3 instead of 2, so the version check
    // alone can refuse it.
    std::vector<uint8_t> otherVersion = good;
    PutU32(otherVersion, 0, 3);
    const BadFileCase cases[] = {
        {"empty", {}},
        {"two bytes", {2, 0}},
        {"version only", {2, 0, 0, 0}},
        {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"other version", otherVersion},
    };
    for (const BadFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteAllBytes(SaveIndex::kFileName, c.bytes);
        SaveIndex index(kSavePath);
        // A damaged index is refused as a whole. In the file that is one byte short, the entry for
        // slot 1 at offset 84 is intact, yet the slot must read as empty.
        EXPECT_FALSE(index.Load());
        EXPECT_FALSE(index.IsLoaded());
        EXPECT_EQ(Info(index, 1, 0).used, 0);
        // Left for the next save to replace, not emptied.
        EXPECT_EQ(ReadAllBytes(SaveIndex::kFileName), c.bytes);
    }
}

TEST_F(SaveIndexTest, SlotsOutOfRangeAreRefused) {
    // Slot and sub-slot need separate checks. Slot 0, sub-slot 2 works out to entry 2, which is
    // valid but belongs to slot 1; slot 10 gives entry 20, one past the last.
    for (auto [slot, subSlot] :
         {std::pair{-1, 0}, std::pair{10, 0}, std::pair{0, 2}, std::pair{0, -1}}) {
        SCOPED_TRACE(slot * 10 + subSlot);
        EXPECT_FALSE(mIndex.SaveGame(slot, subSlot, "Out", mContent));
        uint8_t used = 0xEE;
        String name("untouched");
        uint32_t saveTime = 5;
        EXPECT_FALSE(mIndex.GetSlotInfo(slot, subSlot, used, name, saveTime));
        EXPECT_EQ(used, 0xEE);
        EXPECT_STREQ(name.GetText(), "untouched");
    }
    // The refusal comes before any file is touched, so neither an index nor a save file appears.
    EXPECT_FALSE(std::filesystem::exists(SaveIndex::kFileName));
    EXPECT_TRUE(ListDirectory("Save").empty());
}

TEST_F(SaveIndexTest, SavedGameLoadsBack) {
    mContent.gameTime = 4242;
    ASSERT_TRUE(mIndex.SaveGame(6, 1, "Round trip", mContent));
    GameSetup setup;
    // The setup can be read from a save on its own, without any sections to load into.
    ASSERT_TRUE(ReadSaveSetup(mIndex.GetSaveFileName(6, 1), setup));
    // A second set of fake sections receives the data, so the text checked below must have come
    // from the file and not from mSections.
    FakeSaveSections target;
    SavedGame game;
    ASSERT_TRUE(LoadSaveGame(mIndex.GetSaveFileName(6, 1), target, game));
    EXPECT_EQ(game.gameTime, 4242u);
    EXPECT_EQ(target.loaded.messages, "chat line");
}

// A save killed after any of its steps: the next start shows the slot's old save under its old
// entry or the new save under its new entry, both loadable, and no temporary file is left.
struct StopPoint {
    SaveStep step;
    const char* name;
    // Which save the next start must show when the process ends right after this step.
    bool newSaveWins;
};

// The outcome turns at SaveDecided, once the new index has its name. Before that the unfinished
// files are dropped; from there on the restart has to complete the change, even though the save
// file may not be in place yet.
const StopPoint kStopPoints[] = {
    {SaveStep::SaveFileCreated, "save file created", false},
    {SaveStep::SaveFileWritten, "save file written", false},
    {SaveStep::SaveFileFinished, "save file finished", false},
    {SaveStep::IndexFileCreated, "index file created", false},
    {SaveStep::IndexFileWritten, "index file written", false},
    {SaveStep::IndexFileFinished, "index file finished", false},
    {SaveStep::SaveDecided, "new index named", true},
    {SaveStep::SaveFileInPlace, "save file in place", true},
    {SaveStep::IndexFileInPlace, "index file in place", true},
};

class SaveIndexKilledSaveTest : public SaveIndexTest,
                                public testing::WithParamInterface<StopPoint> {
protected:
    // The hook is set through a free function and outlives the fixture. An ASSERT that leaves the
    // test early would otherwise hand it on to the next test, with references to dead locals.
    void TearDown() override { SetSaveStopHook(nullptr); }

    // The slot's entry and its save file's own game time must tell the same story.
    void ExpectSlotHolds(const SaveIndex& index, const char* name, uint32_t gameTime) {
        // The name comes from the index and the game time from the save file. A restart that
        // paired the old entry with the new file would pass one check and fail the other.
        const Slot info = Info(index, 2, 1);
        EXPECT_EQ(info.used, 1);
        EXPECT_STREQ(info.name.GetText(), name);
        FakeSaveSections target;
        SavedGame game;
        ASSERT_TRUE(LoadSaveGame(index.GetSaveFileName(2, 1), target, game));
        EXPECT_EQ(game.gameTime, gameTime);
    }
};

TEST_P(SaveIndexKilledSaveTest, LeavesTheOldOrTheNewSaveWithItsOwnEntry) {
    const StopPoint& point = GetParam();
    mContent.gameTime = 111;
    ASSERT_TRUE(mIndex.SaveGame(2, 1, "Old", mContent));
    // An untouched second slot shows that recovery affects no entry but the interrupted one.
    ASSERT_TRUE(mIndex.SaveGame(4, 0, "Other", mContent));

    bool stopped = false;
    // Returning true stops the save at that step. The flag is overwritten on each call, so if the
    // save carried on after the stop, the next step would reset it to false and the ASSERT below
    // would fail.
    SetSaveStopHook([&stopped, &point](SaveStep step) {
        stopped = step == point.step;
        return stopped;
    });
    mContent.gameTime = 222;
    // The return value is not checked, because a killed process would never see it; what counts is
    // the state on disk.
    mIndex.SaveGame(2, 1, "New", mContent);
    SetSaveStopHook(nullptr);
    ASSERT_TRUE(stopped) << "the save never reached " << point.name;

    SaveIndex restarted(kSavePath);
    // Stands for the next program start. Once Load returns, the interrupted save must be settled
    // one way or the other.
    ASSERT_TRUE(restarted.Load());
    if (point.newSaveWins)
        ExpectSlotHolds(restarted, "New", 222);
    else
        ExpectSlotHolds(restarted, "Old", 111);
    EXPECT_STREQ(Info(restarted, 4, 0).name.GetText(), "Other");
    // Save04 is slot 4, sub-slot 0, and Save12 is slot 2, sub-slot 1. Any temporary save file
    // would make the list longer.
    EXPECT_EQ(ListDirectory("Save"), (std::vector<std::string>{"Save04.sav", "Save12.sav"}));
    for (const char* leftover : {"QT.svs.tmp", "QT.svs.new"})
        EXPECT_FALSE(std::filesystem::exists(leftover)) << leftover;

    // The slot saves again as usual.
    mContent.gameTime = 333;
    // Shows that leftovers from the interrupted save do not block a later one.
    ASSERT_TRUE(restarted.SaveGame(2, 1, "Again", mContent));
    ExpectSlotHolds(restarted, "Again", 333);
}

INSTANTIATE_TEST_SUITE_P(StopPoints, SaveIndexKilledSaveTest, testing::ValuesIn(kStopPoints),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in parameter
                             // names, so "save file created" becomes "save_file_created".
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

} // namespace
