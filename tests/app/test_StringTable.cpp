/*
 * Tests how keyed, quoted texts are read from a file and looked up, how typed arguments are fitted
 * into them, and whether the real language file agrees with the code that uses it. The table tests
 * each write a small file into a temporary directory and load it into a table of their own; one
 * goes through the global table instead and clears it afterwards. The formatting tests call the
 * formatter through a helper that guards the end of the buffer. The language tests share one
 * table, loaded before the first of them and cleared after the last, and only read from it.
 */
#include "app/StringTable.h"

#include "foundation/String.h"
#include "tests/foundation/ContainerTestLog.h"
#include "tests/platform/TempDirectory.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each test gets a new fixture object and so starts with its own directory and an empty table.
class StringTableTest : public ::testing::Test {
protected:
    // Replaces the file with `text` and reads it again, so a second call in one test starts from
    // the new text alone. Binary mode keeps "\n" and "\r\n" as the test wrote them on every
    // platform.
    bool Load(const std::string& text) {
        // The stream is a temporary that dies at the end of this statement, which flushes and
        // closes the file before the table opens it. A named stream would still hold the text in
        // its buffer at the next line.
        std::ofstream(mPath, std::ios::binary) << text;
        return mTable.Load(mPath.c_str());
    }

    TempDirectory mDir;
    // Built from mDir, so it has to be declared after it: members are initialised in the order of
    // their declaration.
    std::string mPath = mDir.Path() + "/QuorTel.0";
    StringTable mTable;
};

TEST_F(StringTableTest, LooksUpTheTextBetweenTheQuotes) {
    // Six of these fourteen lines become entries. A key starts in the first column and ends at the
    // first blank or tab; whatever stands between it and the opening quote, such as the x in two
    // of the lines, is ignored.
    ASSERT_TRUE(Load("// a comment\n"
                     "\n"
                     " Indented\t\"skipped\"\n"
                     "\tTabbed \"skipped\"\n"
                     "/Slash \"skipped\"\n"
                     "Hello\t\"Hello there\"\n"
                     "Blank \"with blank\"\n"
                     "TabFirst\t x \"tab before blank\"\n"
                     "BlankFirst x\t\"blank before tab\"\n"
                     "Quoted\t\"say \"hi\" now\"\n"
                     "Empty\t\"\"\n"
                     "NoSeparator\"text\"\n"
                     "NoOpening\ttext\"\n"
                     "NoClosing\t\"text\n"));
    EXPECT_STREQ(mTable.GetString("Hello"), "Hello there");
    EXPECT_STREQ(mTable.GetString("Blank"), "with blank");
    EXPECT_STREQ(mTable.GetString("TabFirst"), "tab before blank");
    EXPECT_STREQ(mTable.GetString("BlankFirst"), "blank before tab");
    // The text reaches from the first quote of the line to the last, so quotes in between belong
    // to it and need no escape.
    EXPECT_STREQ(mTable.GetString("Quoted"), "say \"hi\" now");
    EXPECT_STREQ(mTable.GetString("Empty"), "");
    // An empty text is an entry too. The total also covers the tabbed line and the one starting
    // with a slash, which are not looked up by name below.
    EXPECT_EQ(mTable.GetCount(), 6u);
    // Find answers null for a key that is not there, whereas GetString would answer with a marker
    // text, so absence is tested with Find.
    EXPECT_EQ(mTable.Find("Indented"), nullptr);
    // With no blank or tab the key would be the whole line, so that is what is looked for.
    EXPECT_EQ(mTable.Find("NoSeparator\"text\""), nullptr);
    EXPECT_EQ(mTable.Find("NoOpening"), nullptr);
    EXPECT_EQ(mTable.Find("NoClosing"), nullptr);
    EXPECT_EQ(mTable.Find("hello"), nullptr); // keys keep their case
}

TEST_F(StringTableTest, AMissingKeyShowsItselfAsUnknown) {
    // An empty file loads successfully; only the lookups show that nothing is in it.
    ASSERT_TRUE(Load(""));
    EXPECT_STREQ(mTable.GetString("ERR_RendererFailed"), "[\"ERR_RendererFailed\": UNKNOWN]");
    // The key goes into the marker as plain text. Its own percent signs must not be taken for
    // directives, since no arguments stand behind them.
    EXPECT_STREQ(mTable.GetString("%s%n"), "[\"%s%n\": UNKNOWN]");
}

TEST_F(StringTableTest, TheFirstOfTwoEqualKeysWins) {
    ASSERT_TRUE(Load("Twice\t\"first\"\nTwice\t\"second\"\n"));
    EXPECT_STREQ(mTable.GetString("Twice"), "first");
    // The second entry is stored and counted although a lookup by key stops at the first, so the
    // count is one of lines read, not of different keys.
    EXPECT_EQ(mTable.GetCount(), 2u);
}

TEST_F(StringTableTest, CrLfLinesReadLikeLfLines) {
    // The carriage returns must neither end up in a text nor turn the blank second line into an
    // entry. The last line has no line end at all and still counts, which makes three.
    ASSERT_TRUE(Load("// comment\r\n\r\nA\t\"one\"\r\nB \"two\"\r\nC\t\"three\""));
    EXPECT_STREQ(mTable.GetString("A"), "one");
    EXPECT_STREQ(mTable.GetString("B"), "two");
    EXPECT_STREQ(mTable.GetString("C"), "three");
    EXPECT_EQ(mTable.GetCount(), 3u);
}

TEST_F(StringTableTest, FillsInArguments) {
    ASSERT_TRUE(Load("Wait\t\"Waiting for %s...\"\n"
                     "Pair\t\"Armies %d and %d\"\n"
                     "Speed\t\"Game speed %+d\"\n"));
    const String name("Ilse");
    EXPECT_STREQ(mTable.GetString("Wait", std::vector<FormatArg>{name}), "Waiting for Ilse...");
    const FormatArg pair[] = {2, 3};
    EXPECT_STREQ(mTable.GetString("Pair", pair), "Armies 2 and 3");
    // The plus flag asks for a sign on positive numbers too; a negative one keeps its single
    // minus.
    const FormatArg speed[] = {-5};
    EXPECT_STREQ(mTable.GetString("Speed", speed), "Game speed -5");
}

TEST_F(StringTableTest, TheGlobalLookupTakesItsArgumentsTyped) {
    std::ofstream(mPath, std::ios::binary) << "Pair\t\"%s has %d\"\n";
    // This table outlives the test, so it is cleared at the end to keep the entry from later tests
    // in the same process.
    ASSERT_TRUE(gStringTable.Load(mPath.c_str()));
    // An unsigned 3 satisfies %d: the argument has to be a whole number, not one of the same
    // signedness.
    EXPECT_STREQ(GetString("Pair", "Tam", 3u), "Tam has 3");
    // In the wrong order the text that does not match is shown as written.
    EXPECT_STREQ(GetString("Pair", 3, "Tam"), "%s has 3");
    EXPECT_STREQ(GetString("Pair"), "%s has %d");
    gStringTable.Clear();
}

TEST_F(StringTableTest, TheSeventeenthLookupReusesTheFirstBuffer) {
    ASSERT_TRUE(Load("K\t\"text\"\n"));
    // Lookups hand out sixteen buffers in turn. This is call 1, the loop makes calls 2 to 16, and
    // call 17 comes back to the first buffer. A returned pointer therefore keeps its text for
    // fifteen more lookups at most; whoever needs it longer must copy it. The comparisons are of
    // addresses, not of texts.
    const char* first = mTable.GetString("K");
    for (int i = 0; i < 15; ++i)
        EXPECT_NE(mTable.GetString("K"), first);
    EXPECT_EQ(mTable.GetString("K"), first);
}

TEST_F(StringTableTest, AMissingFileLeavesTheTableEmpty) {
    // Filled first, so that the failed load below is seen to drop the old entries and not merely
    // to add none.
    ASSERT_TRUE(Load("K\t\"text\"\n"));
    ContainerTestLog log;
    EXPECT_FALSE(mTable.Load((mPath + ".missing").c_str()));
    EXPECT_EQ(mTable.GetCount(), 0u);
    EXPECT_STREQ(mTable.GetString("K"), "[\"K\": UNKNOWN]");
    // Compared as a whole: the path must be named, and nothing else may have been logged, not even
    // by the lookup of the unknown key.
    EXPECT_EQ(log.GetText(), "StringTable: unable to open " + mPath + ".missing\n");
}

TEST_F(StringTableTest, OverlongLinesAreSkippedAndLongKeysKeptWhole) {
    const std::string longKey(40, 'k');
    const std::string longText(2100, 'x');
    ContainerTestLog log;
    // The first line is 2107 characters long: 2100 of text, the four of the key, a tab and two
    // quotes. It is dropped without failing the load, and reading goes on at the start of the next
    // line, not in the rest of the long one.
    ASSERT_TRUE(Load("Long\t\"" + longText + "\"\nAfter\t\"ok\"\n" + longKey + "\t\"long key\"\n"));
    EXPECT_EQ(mTable.Find("Long"), nullptr);
    EXPECT_STREQ(mTable.GetString("After"), "ok");
    EXPECT_STREQ(mTable.GetString(longKey.c_str()), "long key");
    // Lines are counted from 1 in the message. Only this part is compared, so the rest of the
    // wording may change.
    EXPECT_NE(log.GetText().find("line 1 of"), std::string::npos);
}

TEST_F(StringTableTest, KeysWithHighBytesHashIntoTheTable) {
    // Where char is signed these bytes are negative, and a hash that used them unconverted could
    // give an index before the start of the table. The second key is not valid UTF-8: keys are
    // plain bytes.
    ASSERT_TRUE(Load("\xC3\xA9t\xC3\xA9\t\"summer\"\n\xFF\xFE\t\"high\"\n"));
    EXPECT_STREQ(mTable.GetString("\xC3\xA9t\xC3\xA9"), "summer");
    EXPECT_STREQ(mTable.GetString("\xFF\xFE"), "high");
}

// Formats into a buffer one byte longer than the size it reports, with '#' in the extra byte as a
// guard. `size` must be at least 1, since strlen needs a terminator. The result is copied into a
// string before the buffer goes.
std::string Format(const char* format, std::vector<FormatArg> args = {}, size_t size = 256) {
    std::vector<char> out(size + 1, '#');
    const size_t length = FormatChecked(out.data(), size, format, args);
    EXPECT_EQ(out[size], '#'); // nothing written past the buffer
    // The returned length is that of the text really written, unlike snprintf, which returns the
    // length the full text would have had: "abcdefgh" cut to 5 bytes gives 4, not 8.
    EXPECT_EQ(std::strlen(out.data()), length);
    return out.data();
}

TEST(FormatChecked, FormatsWhatMatchesAndShowsTheRestAsWritten) {
    // The argument's own type decides how it is printed, not the directive's length: 4000000000u
    // stays positive under %d, and an int of -1 gives eight hex digits. A directive that cannot be
    // served is copied as it stands and takes no argument, so %n never writes anywhere. 1.005
    // prints as 1.00 because the nearest double lies just below it.
    const struct {
        const char* format;
        std::vector<FormatArg> args;
        const char* expected;
    } cases[] = {
        {"plain", {}, "plain"},
        {"100%% sure", {}, "100% sure"},
        {"%d-%i-%u", {-7, 8, 9u}, "-7-8-9"},
        {"%5d|%-5d|%05d", {42, 42, 42}, "   42|42   |00042"},
        {"%x %X %o", {255, 255, 8}, "ff FF 10"},
        {"%x", {-1}, "ffffffff"},
        {"%lld", {-9000000000LL}, "-9000000000"},
        {"%d", {4000000000u}, "4000000000"},
        {"%c%c", {'o', 'k'}, "ok"},
        {"%s|%8s|%-4s|%.2s", {"a", "right", "l", "cut"}, "a|   right|l   |cu"},
        {"%.2f %e %g", {1.005, 1500.0, 0.5}, "1.00 1.500000e+03 0.5"},
        {"%s", {3}, "%s"},                  // a number where text is wanted
        {"%d", {"text"}, "%d"},             // text where a number is wanted
        {"%f", {1}, "%f"},                  // an int where a real is wanted
        {"%d and %d", {5}, "5 and %d"},     // arguments run out
        {"%s %d", {7}, "%s 7"},             // a mismatch does not use up the argument
        {"%n%p%*d%q", {1, 2}, "%n%p%*d%q"}, // unknown directives
        {"%99999d", {1}, "%99999d"},        // a width no text needs
        {"end %", {}, "end %"},
        {"%ld %zu %hd", {1L, size_t(2), 3}, "1 2 3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.format, c.args), c.expected) << c.format;
}

TEST(FormatChecked, NeverWritesPastItsBuffer) {
    // Five bytes hold four characters and the terminator.
    EXPECT_EQ(Format("abcdefgh", {}, 5), "abcd");
    EXPECT_EQ(Format("%s!", {"abcdefgh"}, 5), "abcd");
    // A number is cut like any other text: "ab" leaves room for two of its six digits.
    EXPECT_EQ(Format("ab%d", {123456}, 5), "ab12");
    // This width is accepted and fits the buffer, so unlike 99999 in the cases above it is carried
    // out in full.
    EXPECT_EQ(Format("%2000d", {1}, 2048).size(), 2000u);
    const std::string huge(5000, 'y');
    // The first text alone fills the 2047 usable bytes; the second directive then finds no room
    // left and must add nothing.
    EXPECT_EQ(Format("%s%s", {huge, huge}, 2048).size(), 2047u);
    char one[1] = {'z'};
    // With a single byte there is room for the terminator alone, and it has to replace the 'z'.
    EXPECT_EQ(FormatChecked(one, 1, "abc", {}), 0u);
    EXPECT_EQ(one[0], '\0');
}

// The language-0 file: every key the game names, and menu pages whose items sit where the
// screens look for them.
class LanguageFile : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // parent_path drops the last part of the directory and the two steps up drop two more:
        // /r/x/y/z leads to /r/data/QuorTel.0. The macro must not end in a slash, or only the
        // slash would be dropped.
        const fs::path file = fs::path(QV_TEST_DATA_DIR).parent_path() / "../../data/QuorTel.0";
        ASSERT_TRUE(sTable.Load(file.string().c_str()));
    }
    static void TearDownTestSuite() { sTable.Clear(); }

    // The items of a page, each true when selectable: "$B ... $E", with "$N" for a label.
    static std::vector<bool> Items(const char* key) {
        // A page "$B $N Name $E $B Play $E" gives {false, true}. The position in the list is the
        // item's index on the page, labels included.
        std::vector<bool> items;
        // A string cannot be built from a null pointer, so a missing key becomes an empty text and
        // gives an empty list.
        const std::string text = sTable.Find(key) ? sTable.Find(key) : "";
        for (size_t begin = text.find("$B"); begin != std::string::npos;
             begin = text.find("$B", begin + 2)) {
            const size_t end = text.find("$E", begin);
            // If no "$E" follows, the length is huge and substr cuts it at the end of the text, so
            // the item takes in all the rest.
            const std::string item = text.substr(begin, end - begin);
            items.push_back(item.find("$N") == std::string::npos);
        }
        return items;
    }
    static int Selectable(const std::vector<bool>& items) {
        int count = 0;
        for (bool selectable : items)
            count += selectable;
        return count;
    }
    // The number of %-directives of a text.
    static int Directives(const char* key) {
        int count = 0;
        // A missing key skips the loop and gives 0, the same as a text without directives. The
        // cases that expect 0 therefore rely on HoldsEveryKeyTheGameNames to show that their keys
        // exist.
        for (const char* p = sTable.Find(key); p && *p; ++p)
            if (p[0] == '%' && p[1] != '%')
                ++count;
        return count;
    }

    // Static because SetUpTestSuite runs before any fixture object exists; all tests of the suite
    // see the same entries and must not change them.
    static StringTable sTable;
};
StringTable LanguageFile::sTable;

TEST_F(LanguageFile, HoldsEveryKeyTheGameNames) {
    // The percent sign in "CreditLine%d" is part of the key as stored; nothing is filled in before
    // the lookup.
    const char* keys[] = {"ERR_RendererFailed",
                          "ERR_GameIntfFailed",
                          "ERR_HostGameFailed",
                          "ERR_LoadGameFailed",
                          "ERR_GameStartFailed",
                          "ERR_KAVReaderFailed",
                          "ERR_TCPIPJoinGame",
                          "CantOpenCampaignFile",
                          "NoMPlayer",
                          "TimeScale",
                          "WaitingFor",
                          "WaitingToJoin",
                          "GameOver",
                          "WonText",
                          "LostText",
                          "TimedText",
                          "LoadStage0",
                          "LoadStage1",
                          "LoadStage2",
                          "LoadStage3",
                          "StartButtonText",
                          "MainMenu_M1",
                          "Campaign_M12",
                          "InstantAction_M11",
                          "Multiplayer_M13",
                          "Options_M14",
                          "Customize_M111",
                          "NetNewGameStart",
                          "LoadGame_M113",
                          "SaveGame",
                          "EmptySaveEntry",
                          "InGameMenu",
                          "MultiplayerInGameMenu",
                          "QuitConfirm",
                          "LeaveGameConfirm",
                          "NetSrvrQuitConfirm",
                          "GraphicChangeConfirm",
                          "NetNewGame",
                          "NetJoinGame",
                          "NetFindGame",
                          "ManualJoinGame",
                          "Lobby",
                          "StartGame",
                          "CancelCmd",
                          "MultiplayerOptions",
                          "OptionAudio_M151",
                          "OptionGraphics",
                          "OptionCustomGraphic",
                          "CustomizeControlLabel",
                          "CUCLabel",
                          "SaveControlChanges",
                          "CameraStrafeLeft",
                          "CameraStrafeRight",
                          "CameraForward",
                          "CameraBackward",
                          "CameraSwingLeft",
                          "CameraSwingRight",
                          "CameraPitchDown",
                          "CameraPitchUp",
                          "CameraLevel",
                          "CameraDown",
                          "CameraUp",
                          "ToggleBigMap",
                          "ToggleCreaturesPane",
                          "ToggleStructuresPane",
                          "ToggleMessageLogPane",
                          "ToggleObjectivesPane",
                          "ToggleViewRadii",
                          "StartChatKeyEvt",
                          "RespondToMiniMapAlert",
                          "CollectAnimaKeyEvt",
                          "AttackKeyEvt",
                          "BuildKeyEvt",
                          "GuardKeyEvt",
                          "StopKeyEvt",
                          "PatrolKeyEvt",
                          "FormationKeyEvt",
                          "ScatterKeyEvt",
                          "GroupKeyEvt",
                          "GetRuneKeyEvt",
                          "HealKeyEvt",
                          "FollowMeKeyEvt",
                          "ClearSelection",
                          "ShiftLabel",
                          "ControlLabel",
                          "Space",
                          "EndKey",
                          "DownKey",
                          "UpKey",
                          "RightKey",
                          "LeftKey",
                          "BackSpaceKey",
                          "UnknownKey",
                          "EndGameVictory",
                          "EndGameDefeat",
                          "EndGameGameOver",
                          "EndGameTimeExpired",
                          "EndGameCreatures",
                          "EndGameStructures",
                          "EndGameKills",
                          "EndGameRazings",
                          "EndGameAnima",
                          "EndGameTotal",
                          "EndGameMenu",
                          "EndGameReplay",
                          "EndGameArmy5",
                          "EndGameRank0",
                          "EndGameRank1",
                          "EndGameRank2",
                          "EndGameRank3",
                          "EndGameRank4",
                          "EndGameRank5",
                          "CoopNoAlliance",
                          "CoopNonAggression",
                          "CoopSharedVision",
                          "CoopCanControl",
                          "CreditLine%d",
                          "CreditLine8"};
    for (const char* key : keys)
        EXPECT_NE(sTable.Find(key), nullptr) << key;
}

TEST_F(LanguageFile, TextsTakeTheArgumentsTheirCallersPass) {
    // A wrong count would not fail by itself at run time: a directive too many is shown as
    // written, and an argument too many is silently left out.
    const struct {
        const char* key;
        int directives;
    } cases[] = {
        {"Campaign_M12", 1},       {"NetNewGame", 2},     {"ManualJoinGame", 2},
        {"MultiplayerOptions", 4}, {"Lobby", 1},          {"TimeScale", 1},
        {"WaitingFor", 1},         {"CoopNoAlliance", 2}, {"CoopNonAggression", 2},
        {"CoopSharedVision", 2},   {"CoopCanControl", 2}, {"MainMenu_M1", 0},
        {"CreditLine%d", 0},       {"CameraUp", 0},       {"EmptySaveEntry", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Directives(c.key), c.directives) << c.key;
}

TEST_F(LanguageFile, PagesPutTheirItemsWhereTheScreensLook) {
    // Pages whose handlers address items: the value items and the buttons by selection.
    const struct {
        const char* key;
        // Selection n is the nth selectable item, counted from 0. On ManualJoinGame the selections
        // 0 to 3 are items 2, 4, 5 and 6, so selection 2 is item 5. A new label moves the item
        // indices behind it but no selection; a new selectable item moves both.
        std::vector<int> selectableItems; // item indices of the selections, in order
        // Also fixes where added rows begin: a page of 12 items, 0 to 11, gets its map list as
        // item 12. A label added at the end would go unnoticed in the selections but shows here.
        int items;
    } cases[] = {
        {"Customize_M111", {2, 4, 6, 8, 10}, 12},     // then the map list (item 12)
        {"NetNewGame", {2, 4, 6, 8, 10, 12, 14}, 16}, // then the map list (item 16)
        {"ManualJoinGame", {2, 4, 5, 6}, 7},          // join = selection 2
        {"MultiplayerOptions", {2, 4, 6, 8, 10, 11, 12}, 13},
        {"OptionAudio_M151", {2, 4, 6, 7}, 8},
        {"OptionGraphics", {2, 4, 6, 8, 10, 12, 13, 14}, 15},
        {"OptionCustomGraphic", {2, 4, 6, 8, 10, 12, 14, 16, 17, 18}, 19},
        {"CustomizeControlLabel", {2, 4}, 5}, // then 19 rows: selections 2..20
        {"CUCLabel", {}, 1},                  // then 13 rows: selections 0..12
        {"SaveControlChanges", {0, 1}, 2},
        {"NetFindGame", {}, 1},   // game n is selection n
        {"LoadGame_M113", {}, 1}, // slot n is selection n
        {"SaveGame", {}, 1},
        {"Lobby", {}, 2},
        {"MainMenu_M1", {1, 2, 3, 4}, 5},
        {"Campaign_M12", {1, 2, 3}, 4},
        {"Multiplayer_M13", {1, 2, 3, 4}, 5},
        {"Options_M14", {1, 2, 3, 4, 5}, 6},
        {"InGameMenu", {1, 2, 3, 4, 5, 6}, 7},
        {"MultiplayerInGameMenu", {1, 2, 3}, 4},
        {"NetJoinGame", {1, 2}, 3},
    };
    for (const auto& c : cases) {
        const std::vector<bool> items = Items(c.key);
        // No case expects 0 items, so a missing page fails here even where the list of selections
        // is empty.
        EXPECT_EQ(static_cast<int>(items.size()), c.items) << c.key;
        std::vector<int> selectable;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i])
                selectable.push_back(static_cast<int>(i));
        EXPECT_EQ(selectable, c.selectableItems) << c.key;
    }
    // For these only the number of choices matters, not where they stand among the labels.
    const struct {
        const char* key;
        int selectable;
    } buttons[] = {{"QuitConfirm", 2},          {"LeaveGameConfirm", 2}, {"NetSrvrQuitConfirm", 2},
                   {"GraphicChangeConfirm", 2}, {"StartGame", 1},        {"CancelCmd", 1},
                   {"NetNewGameStart", 1}};
    for (const auto& b : buttons)
        EXPECT_EQ(Selectable(Items(b.key)), b.selectable) << b.key;
    const char* rows[] = {"CameraStrafeLeft", "ToggleViewRadii", "RespondToMiniMapAlert",
                          "ClearSelection", "HealKeyEvt"};
    for (const char* row : rows) {
        EXPECT_EQ(Items(row).size(), 1u) << row; // a label; the key follows in column two
        // A missing key would give 0 here as well; the size check before it rules that out.
        EXPECT_EQ(Selectable(Items(row)), 0) << row;
    }
}

TEST_F(LanguageFile, ValueListsMatchWhatTheScreensStoreInThem) {
    // Volume n is value n; detail value 0 is custom; gamma in the screens' order.
    const std::string audio = sTable.Find("OptionAudio_M151");
    // The "$E" straight after 10 makes this the end of the list, so an eleventh step cannot be
    // added unnoticed.
    EXPECT_NE(audio.find("$V 0 $V 1 $V 2 $V 3 $V 4 $V 5 $V 6 $V 7 $V 8 $V 9 $V 10 $E"),
              std::string::npos);
    const std::string graphics = sTable.Find("OptionGraphics");
    // There is no "$E" in this pattern, so more detail values may follow 2 without breaking the
    // test.
    EXPECT_NE(graphics.find("$V Custom $V 1 $V 2"), std::string::npos);
    EXPECT_NE(
        graphics.find("$V 0.5 $V 0.7 $V 0.9 $V 1.0 $V 1.1 $V 1.3 $V 1.5 $V 2.0 $V 2.5 $V 3.0"),
        std::string::npos);
    // The host page shows its third armies value: four armies.
    EXPECT_NE(std::string(sTable.Find("NetNewGame")).find("$V 2 $V 3 $V 4 $E"), std::string::npos);
}

} // namespace

// Every key that the code looks up by its literal name is in the language file, so no screen
// ever shows an unknown-key marker.
TEST_F(LanguageFile, HoldsEveryKeyTheCodeLooksUp) {
    namespace fs = std::filesystem;
    // The same three steps up as for the language file, ending at the directory that holds the
    // source folders.
    const fs::path root = fs::path(QV_TEST_DATA_DIR).parent_path() / "../..";
    // The opening quote is part of the pattern, so calls that pass a variable are not found.
    // Member calls are found like the free function, as the text before the name does not matter.
    const std::string lookup = "GetString(\"";
    // isalnum is undefined for negative values, hence the cast. The percent sign is allowed for
    // keys such as "CreditLine%d".
    const auto keyCharacter = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '%';
    };
    int found = 0;
    // The folder of the tests is not in the list: the keys made up for the tests above are in no
    // language file. A folder that does not exist makes the iterator throw, which fails the test.
    for (const char* folder : {"app", "common", "foundation"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h")
                continue;
            std::ifstream in(entry.path());
            const std::string code((std::istreambuf_iterator<char>(in)), {});
            for (size_t at = code.find(lookup); at != std::string::npos;
                 at = code.find(lookup, at + 1)) {
                // In GetString("WaitingFor", name) `begin` lands on the W and `end` stops at the
                // closing quote, which leaves WaitingFor as the key.
                const size_t begin = at + lookup.size();
                size_t end = begin;
                while (end < code.size() && keyCharacter(code[end]))
                    ++end;
                // A key with any other character, such as a blank or a backslash, stops the scan
                // before its closing quote and is passed over, not reported.
                if (end == begin || end >= code.size() || code[end] != '"')
                    continue; // not a literal key
                const std::string key = code.substr(begin, end - begin);
                if (key == "Key")
                    continue; // the lookup's own usage example
                // Counts calls, not different keys, and does so before the check, so keys that are
                // missing count as well.
                ++found;
                EXPECT_NE(sTable.Find(key.c_str()), nullptr) << key << " in " << entry.path();
            }
        }
    }
    // Without this the test would pass having checked nothing, for instance if the lookup function
    // were renamed and the pattern no longer matched.
    EXPECT_GT(found, 20) << "the code was read";
}
