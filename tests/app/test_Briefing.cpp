// The briefing file and how its lines wrap on the loading screen.

#include "app/frontend/Briefing.h"
#include "tests/platform/TempDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

// One wrapping example. The name becomes the suffix of the generated test's name, so it must be
// unique and made of letters and digits.
struct WrapCase {
    const char* name;
    const char* text;
    int32_t width;
    // The expected rows keep the blank they break after, so "Hold the " ends in a space; only
    // blanks at the start of a row are dropped.
    Rows rows;
};

class BriefingWrap : public testing::TestWithParam<WrapCase> {};

TEST_P(BriefingWrap, BreaksAfterBlanksAndSentenceEnds) {
    EXPECT_EQ(WrapBriefingText(GetParam().text, GetParam().width), GetParam().rows);
}

// At width 12, "Hold the ridge" needs 14 characters, so the row goes back to the last blank;
// "ridge until " fills its 12 exactly. At width 8, "Go!Now.Q" goes back to the full stop. A row
// with no place to break is cut at the width and the rest of the text is dropped: "cdefghijklmnop"
// at 5 gives "cdefg" and nothing after it.
INSTANTIATE_TEST_SUITE_P(
    Texts, BriefingWrap,
    testing::Values(
        WrapCase{"FitsOnOneRow", "Hold the ridge.", 20, {"Hold the ridge."}},
        WrapCase{"BreaksAfterABlank",
                 "Hold the ridge until dawn",
                 12,
                 {"Hold the ", "ridge until ", "dawn"}},
        WrapCase{"BreaksAfterASentenceEnd", "Go!Now.Quickly", 8, {"Go!Now.", "Quickly"}},
        WrapCase{"SkipsLeadingBlanksOfARow", "   picture text", 40, {"picture text"}},
        WrapCase{"CutsAWordLongerThanTheRowAndStops", "abcdefghijklmnop qrs", 5, {"abcde"}},
        WrapCase{"DrawsRowsBeforeAnUnbreakableRest", "ab cdefghijklmnop", 5, {"ab ", "cdefg"}},
        WrapCase{"EmptyText", "", 10, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Briefing, WrapWidthFollowsTheFontAndScreen) {
    // Whole division: 510 / (17 - 1) gives 31 characters. At 320 the font size loses 2 instead of
    // 1, so 255 / (9 - 2) gives 36.
    EXPECT_EQ(BriefingWrapWidth(640, 17), 510 / 16);
    EXPECT_EQ(BriefingWrapWidth(320, 9), 255 / 7) << "one less below 640";
    EXPECT_EQ(BriefingWrapWidth(640, 1), 510) << "a narrow font cannot divide by zero";
    // Here the divisor would be 0 - 2, below zero, and the full width comes back just as it does
    // for a divisor of zero.
    EXPECT_EQ(BriefingWrapWidth(320, 0), 255);
}

TEST(Briefing, FileNamesFollowTheScenarioLanguageAndScreen) {
    // The four characters of the ending go, whatever their case, then the language number and
    // ".txt" follow; the 320 screen puts "low" before the ending.
    EXPECT_EQ(MakeBriefingFileName(".\\Campaign\\", "Mission01.KAV", 0, 640),
              ".\\Campaign\\Mission010.txt");
    EXPECT_EQ(MakeBriefingFileName(".\\Scenarios\\", "Ridge.kav", 2, 320),
              ".\\Scenarios\\Ridge2low.txt");
    // A name shorter than the four-character ending leaves an empty stem, not a negative length.
    EXPECT_EQ(MakeBriefingFileName("", "ab", 0, 640), "0.txt");
}

TEST(Briefing, ReadsLinesPicturesAndAnyLineEnd) {
    TempDirectory dir(true);
    // Nine line ends and an unended last line give five entries: the empty lines are skipped,
    // while the lone "$" is kept as an entry with neither picture nor text.
    dir.MakeFile("b.txt", "First line\r\n\r\n\n$crest.bmp The crest\nlost $map.bmp  Map text\n"
                          "$\nLast line without an end");
    Briefing briefing;
    ASSERT_TRUE(briefing.Read("b.txt"));
    const auto& lines = briefing.GetLines();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].text, "First line");
    EXPECT_EQ(lines[0].pictureName, "");
    EXPECT_EQ(lines[1].pictureName, "crest.bmp");
    // The picture name ends at the first blank, and that blank stays in the text; the map line
    // below keeps both of its blanks.
    EXPECT_EQ(lines[1].text, " The crest");
    EXPECT_EQ(lines[2].pictureName, "map.bmp") << "the text before the dollar sign goes";
    EXPECT_EQ(lines[2].text, "  Map text");
    EXPECT_EQ(lines[3].pictureName, "");
    EXPECT_EQ(lines[3].text, "");
    EXPECT_EQ(lines[4].text, "Last line without an end");
}

TEST(Briefing, KeepsThirtyLinesOf2047Characters) {
    TempDirectory dir(true);
    std::string content = std::string(3000, 'x') + "\n";
    for (int i = 0; i < 40; ++i)
        content += "line " + std::to_string(i) + "\n";
    dir.MakeFile("long.txt", content);
    Briefing briefing;
    ASSERT_TRUE(briefing.Read("long.txt"));
    ASSERT_EQ(briefing.GetLines().size(), Briefing::kMaxLines);
    EXPECT_EQ(briefing.GetLines()[0].text.size(), Briefing::kMaxLineLength);
    EXPECT_EQ(briefing.GetLines()[1].text, "line 0") << "the rest of a long line is dropped";
    EXPECT_EQ(briefing.GetLines()[29].text, "line 28");
}

TEST(Briefing, AMissingFileGivesNoBriefing) {
    TempDirectory dir(true);
    Briefing briefing;
    EXPECT_FALSE(briefing.Read("missing.txt"));
    EXPECT_TRUE(briefing.IsEmpty());
}

// The briefings the game ships, each with the pictures it names among the menu pictures of its
// screen size: the network map's shows the map while a game on it loads.
TEST(Briefing, TheShippedBriefingsNamePicturesThatExist) {
    namespace fs = std::filesystem;
    const fs::path game = "game"; // the runtime folder as the build lays it out
    // One picture stands for the whole set: without the built pictures, the checks below would
    // fail even for correct briefings.
    if (!fs::exists(game / "bitmaps" / "640x480" / "BriefingCrest.bmp"))
        GTEST_SKIP() << "the runtime folder's pictures are not built";
    const struct {
        const char* file;
        const char* pictures;
        const char* first; // the first line's picture
    } cases[] = {
        {"Scenarios/Vorlanx0.txt", "640x480", "BriefingCrest.bmp"},
        {"Scenarios/Vorlanx0low.txt", "320x240", "BriefingCrest.bmp"},
        {"Campaign/Mission010.txt", "640x480", "BriefingCrest.bmp"},
        {"Campaign/Mission010low.txt", "320x240", "BriefingCrest.bmp"},
        {"Campaign/Mission020.txt", "640x480", "BriefingCrest.bmp"},
        {"Campaign/Mission020low.txt", "320x240", "BriefingCrest.bmp"},
        {"Scenarios/Four_Springs0.txt", "640x480", "Four_SpringsMap.bmp"},
        {"Scenarios/Four_Springs0low.txt", "320x240", "Four_SpringsMap.bmp"},
    };
    for (const auto& shipped : cases) {
        SCOPED_TRACE(shipped.file);
        Briefing briefing;
        ASSERT_TRUE(briefing.Read((game / shipped.file).string()));
        // Stops the test here, since the next check reads the first line.
        ASSERT_FALSE(briefing.IsEmpty());
        EXPECT_EQ(briefing.GetLines()[0].pictureName, shipped.first);
        for (const BriefingLine& line : briefing.GetLines())
            if (!line.pictureName.empty()) {
                EXPECT_TRUE(fs::exists(game / "bitmaps" / shipped.pictures / line.pictureName))
                    << line.pictureName;
            }
    }
}

} // namespace
