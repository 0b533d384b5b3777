/*
 * Checks how a file name is looked up in a list of search directories, with directory listings
 * cached or not. Each test runs on a small tree in a temporary directory, adds search paths to a
 * finder and compares the full path it returns, in which the separators are backslashes and the
 * file name keeps the caller's case. With cached listings the finder answers from what each
 * directory held when it was added; without them it tries the name as given first and then looks
 * in the directories. The last test checks the full-path helper by itself.
 */
#include "foundation/FileFinder.h"

#include "platform/FileSystem.h"
#include "tests/platform/TempDirectory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The game's spelling of a host path: backslashes.
std::string GamePath(std::string text) {
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

class FileFinderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // both.bmp lies in two directories so that the search order shows, and CurrentOnly.bmp
        // lies in neither of them.
        for (const char* name : {"bitmaps/foo.bmp", "bitmaps/both.bmp", "models/textures/both.bmp",
                                 "models/textures/Tree.bmp", "CurrentOnly.bmp"})
            mDir.MakeFile(name, name);
    }

    std::string Cwd() const { return GamePath(mDir.Path()); }
    // A miss becomes a text of its own, so hits and misses can be compared in the same way. The
    // text is copied into the returned string before the local result is destroyed.
    static std::string Found(const FileFinder& finder, const char* name) {
        Filename result;
        return finder.Find(result, name) ? result.GetText() : "(not found)";
    }

    // The tests expect relative search paths to resolve below this directory, so it has to be the
    // current one while they run.
    TempDirectory mDir{true};
};

TEST_F(FileFinderTest, FindsAMixedCaseNameInALowerCaseDirectory) {
    FileFinder finder;
    finder.SetUseCachedListings(true);
    finder.AddPath(".\\Bitmaps\\");
    Filename result;
    ASSERT_TRUE(finder.Find(result, "Bitmaps\\Foo.BMP"));
    // The directory comes out as it is spelled on disk, not as it was added, while the file name
    // stays as asked for.
    EXPECT_STREQ(result.GetText(), (Cwd() + "\\bitmaps\\Foo.BMP").c_str());
    // No file on disk has exactly this spelling, so opening it shows that the result can be used
    // with platform::OpenFile as it is.
    FILE* file = platform::OpenFile(result.GetText(), "rb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
}

TEST_F(FileFinderTest, KeepsTheCallersSpellingOfTheFileName) {
    FileFinder finder;
    finder.SetUseCachedListings(true);
    finder.AddPath(".\\models\\textures\\");
    // The directory in the asked name is ignored: the file is found in models\textures although
    // "Models\" was given.
    EXPECT_EQ(Found(finder, "Models\\TREE.bmp"), Cwd() + "\\models\\textures\\TREE.bmp");
}

TEST_F(FileFinderTest, ADirectoryIsAddedOnceWhateverItsCase) {
    FileFinder finder;
    finder.AddPath(".\\bitmaps\\");
    finder.AddPath(".\\bitmaps\\");
    finder.AddPath(".\\BITMAPS\\");
    finder.AddPath("bitmaps\\..\\bitmaps\\");
    EXPECT_EQ(finder.GetPathCount(), 1);
    // An empty path is dropped, although MakeFullPath would turn it into the current directory.
    finder.AddPath(String());
    EXPECT_EQ(finder.GetPathCount(), 1);
}

TEST_F(FileFinderTest, TheDirectoryAddedLastIsSearchedFirst) {
    for (bool cached : {true, false}) {
        FileFinder finder;
        finder.SetUseCachedListings(cached);
        finder.AddPath(".\\bitmaps\\");
        // Without the trailing backslash the finder has to put the separator before the file name
        // itself.
        finder.AddPath(".\\models\\textures");
        EXPECT_EQ(Found(finder, "both.bmp"), Cwd() + "\\models\\textures\\both.bmp") << cached;
        EXPECT_EQ(Found(finder, "foo.bmp"), Cwd() + "\\bitmaps\\foo.bmp") << cached;
        EXPECT_EQ(Found(finder, "none.bmp"), "(not found)") << cached;
    }
}

TEST_F(FileFinderTest, CachedListingsLookOnlyInTheSearchDirectories) {
    FileFinder finder;
    finder.SetUseCachedListings(true);
    finder.AddPath(".\\bitmaps\\");
    EXPECT_EQ(Found(finder, "CurrentOnly.bmp"), "(not found)");
    mDir.MakeFile("bitmaps/late.bmp"); // listed once, when the directory was added
    EXPECT_EQ(Found(finder, "late.bmp"), "(not found)");
}

TEST_F(FileFinderTest, WithoutCachedListingsTheNameItselfComesFirst) {
    FileFinder finder;
    finder.AddPath(".\\bitmaps\\");
    EXPECT_EQ(Found(finder, "bitmaps\\FOO.bmp"), "bitmaps\\FOO.bmp");
    EXPECT_EQ(Found(finder, "CurrentOnly.bmp"), "CurrentOnly.bmp");
    // There is no such directory as elsewhere, so the bare file name is tried in the search
    // directory.
    EXPECT_EQ(Found(finder, "elsewhere\\Foo.bmp"), Cwd() + "\\bitmaps\\Foo.bmp");
    // Without a listing the disk is asked at lookup time, so a file made after AddPath is found.
    mDir.MakeFile("bitmaps/late.bmp");
    EXPECT_EQ(Found(finder, "late.bmp"), Cwd() + "\\bitmaps\\late.bmp");
}

TEST_F(FileFinderTest, ADirectoryWithOrWithoutItsTrailingBackslashIsListed) {
    for (const char* directory : {".\\bitmaps\\", ".\\bitmaps"}) {
        FileFinder finder;
        finder.SetUseCachedListings(true);
        finder.AddPath(directory);
        EXPECT_EQ(Found(finder, "foo.bmp"), Cwd() + "\\bitmaps\\foo.bmp") << directory;
    }
}

TEST_F(FileFinderTest, AMissingDirectoryIsKeptWithAnEmptyListing) {
    FileFinder finder;
    finder.SetUseCachedListings(true);
    finder.AddPath(".\\nowhere\\");
    EXPECT_EQ(finder.GetPathCount(), 1);
    EXPECT_EQ(Found(finder, "foo.bmp"), "(not found)");
}

TEST_F(FileFinderTest, FullPathsResolveDotsAndKeepTheirLength) {
    // A path that begins with a backslash or a drive is not placed below the current directory. A
    // trailing backslash is kept when given and not added when absent, and the directories need
    // not exist.
    const struct {
        const char* directory;
        std::string full;
    } cases[] = {
        {".\\a\\..\\b\\", Cwd() + "\\b\\"},
        {"a/./b", Cwd() + "\\a\\b"},
        {"\\abs\\.\\p\\", "\\abs\\p\\"},
        {"c:\\x\\y", "c:\\x\\y"},
        {"", Cwd()},
        {"\\", "\\"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(FileFinder::MakeFullPath(c.directory).GetText(), c.full.c_str())
            << c.directory;
    // These 601 characters go well past the 260 of the Windows MAX_PATH, so a fixed buffer of that
    // size would cut them.
    const std::string deep = std::string(300, 'd') + "\\" + std::string(300, 'e');
    EXPECT_EQ(FileFinder::MakeFullPath(deep.c_str()).GetText(), Cwd() + "\\" + deep);
}

} // namespace
