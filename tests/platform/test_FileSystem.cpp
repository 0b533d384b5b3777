/*
 * Checks that names written the game's way, with backslashes, a drive prefix or other letter case,
 * reach the right files on disk. The fixture builds a small directory tree; table cases compare
 * the resolved path as text, and further tests open, delete and search files through the same
 * mapping. Wildcard matching is tested separately on plain strings, without the disk.
 */
#include "platform/FileSystem.h"

#include "tests/platform/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

class PathResolver : public testing::Test {
protected:
    void SetUp() override {
        // The content is read back by the open test. The mixed-case extensions and the .txt file
        // below give the pattern search something to match and something to leave out.
        mDir.MakeFile("Scenarios/Vorlanx.kav", "map");
        mDir.MakeFile("Bitmaps/640x480/Menu.BMP");
        mDir.MakeFile("Scenarios/Second.KAV");
        mDir.MakeFile("Scenarios/notes.txt");
    }
    // Passing true makes this the working directory, which the tests need because they use
    // relative names.
    TempDirectory mDir{true};
};

struct ResolveCase {
    const char* name;
    const char* gamePath;
    // Compared as text, so a leading "./" must be kept, while a drive prefix and a trailing
    // separator must go.
    const char* expected;
};

class PathResolverCases : public PathResolver, public testing::WithParamInterface<ResolveCase> {};

TEST_P(PathResolverCases, MapsTheGameNameOntoTheDisk) {
    EXPECT_EQ(platform::ResolvePath(GetParam().gamePath), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathResolverCases,
    testing::Values(
        ResolveCase{"AsWritten", "Scenarios/Vorlanx.kav", "Scenarios/Vorlanx.kav"},
        ResolveCase{"Backslashes", "Scenarios\\Vorlanx.kav", "Scenarios/Vorlanx.kav"},
        ResolveCase{"LeadingDot", ".\\Scenarios\\Vorlanx.kav", "./Scenarios/Vorlanx.kav"},
        ResolveCase{"EveryComponentInAnotherCase", ".\\SCENARIOS\\vorlanx.KAV",
                    "./Scenarios/Vorlanx.kav"},
        ResolveCase{"DeeperPath", "bitmaps\\640X480\\menu.bmp", "Bitmaps/640x480/Menu.BMP"},
        ResolveCase{"Drive", "C:Scenarios\\vorlanx.kav", "Scenarios/Vorlanx.kav"},
        ResolveCase{"DirectoryWithTrailingSeparator", ".\\bitmaps\\", "./Bitmaps"},
        // A file about to be created: its directory is matched, its own name kept.
        ResolveCase{"NewFileInExistingDirectory", ".\\scenarios\\New.sav", "./Scenarios/New.sav"},
        // Once a component is missing, the rest are kept as written.
        ResolveCase{"MissingDirectory", ".\\NoSuchDir\\scenarios\\X.kav",
                    "./NoSuchDir/scenarios/X.kav"},
        ResolveCase{"DoubleSeparators", "Scenarios\\\\Vorlanx.kav", "Scenarios/Vorlanx.kav"},
        ResolveCase{"Empty", "", "."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PathResolver, OpenExistsAndDeleteGoThroughTheMapping) {
    EXPECT_TRUE(platform::PathExists(".\\SCENARIOS\\VORLANX.KAV"));
    EXPECT_TRUE(platform::IsDirectory("scenarios"));
    EXPECT_FALSE(platform::PathExists(".\\Scenarios\\Missing.kav"));

    FILE* file = platform::OpenFile(".\\scenarios\\vorlanx.kav", "rb");
    ASSERT_NE(file, nullptr);
    // One byte more than is read, so the zero left at the end terminates the string.
    char content[4] = {};
    EXPECT_EQ(std::fread(content, 1, 3, file), 3u);
    std::fclose(file);
    EXPECT_STREQ(content, "map");

    FILE* created = platform::OpenFile(".\\SCENARIOS\\Saved.sav", "wb");
    ASSERT_NE(created, nullptr);
    std::fclose(created);
    // Asks the disk directly with the exact name, which shows that the file landed in the existing
    // Scenarios directory and not in a new SCENARIOS one.
    EXPECT_TRUE(std::filesystem::exists(mDir.Path() + "/Scenarios/Saved.sav"));

    EXPECT_TRUE(platform::DeleteFile("scenarios\\SAVED.SAV"));
    EXPECT_FALSE(std::filesystem::exists(mDir.Path() + "/Scenarios/Saved.sav"));
}

TEST_F(PathResolver, CreatingAFileInAMissingDirectoryFails) {
    // The fixture has no Save directory, and opening for writing must return null, not create it.
    EXPECT_EQ(platform::OpenFile(".\\Save\\Save01.sav", "wb"), nullptr);
}

TEST_F(PathResolver, PatternSearchIgnoresCaseInTheDirectoryAndThePattern) {
    std::vector<std::string> names;
    for (const platform::FoundFile& found : platform::FindFiles(".\\SCENARIOS\\*.kav"))
        names.push_back(found.name);
    // The comparison depends on order: Second.KAV must come first although it was created later.
    // Names come without their directory and in the case they have on disk.
    EXPECT_EQ(names, (std::vector<std::string>{"Second.KAV", "Vorlanx.kav"}));
    // A missing directory gives an empty list, just like a search without matches.
    EXPECT_TRUE(platform::FindFiles(".\\Missing\\*.kav").empty());
}

struct PatternCase {
    const char* label;
    const char* name;
    const char* pattern;
    bool matches;
};

class WildcardMatch : public testing::TestWithParam<PatternCase> {};

TEST_P(WildcardMatch, MatchesLikeTheGameExpects) {
    // The pattern must cover the whole name, so "*.kav" rejects "Map.kav.bak". A "?" needs exactly
    // one character, while "*" may also stand for none.
    EXPECT_EQ(platform::MatchesPattern(GetParam().name, GetParam().pattern), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WildcardMatch,
    testing::Values(PatternCase{"ExtensionInOtherCase", "Map.KAV", "*.kav", true},
                    PatternCase{"ExtensionMustEnd", "Map.kav.bak", "*.kav", false},
                    PatternCase{"PrefixInOtherCase", "ZKW12.TMP", "zkw*.tmp", true},
                    PatternCase{"PrefixMissing", "ZK.TMP", "ZKW*.TMP", false},
                    PatternCase{"OneCharacter", "a1", "a?", true},
                    PatternCase{"OneCharacterMissing", "a", "a?", false},
                    PatternCase{"StarMatchesAll", "anything", "*", true},
                    PatternCase{"StarMatchesNothing", "", "*", true}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
