/*
 * Checks how a path is split into drive, directory, file name, base name and extension, how
 * replacing one part rebuilds the whole, and how a name relates to a file on disk. The splitting
 * and the setters work on the text alone and are tested from tables, where each case carries a
 * name that becomes part of the test's name. The disk tests create files with chosen modification
 * times in a temporary directory, so comparing ages does not depend on how fast the test runs.
 */
#include "foundation/Filename.h"

#include "tests/platform/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

namespace {

// The expected parts follow the split's conventions: the drive includes its colon, the directory
// includes its last backslash, and the extension comes without its dot.
struct PartsCase {
    const char* name;
    const char* path;
    const char* drive;
    const char* directory;
    const char* fileName;
    const char* baseName;
    const char* extension;
};

class FilenameParts : public testing::TestWithParam<PartsCase> {};

TEST_P(FilenameParts, SplitAsTheGameReadsThem) {
    const PartsCase& c = GetParam();
    const Filename f(c.path);
    EXPECT_STREQ(f.GetDrive().GetText(), c.drive);
    EXPECT_STREQ(f.GetDirectory().GetText(), c.directory);
    EXPECT_STREQ(f.GetFileName().GetText(), c.fileName);
    EXPECT_STREQ(f.GetBaseName().GetText(), c.baseName);
    EXPECT_STREQ(f.GetExtension().GetText(), c.extension);
}

// The extension is whatever follows the last dot of the whole path, even across a backslash, which
// is why "C:\maps.old\level" yields "old\level". The file name depends on the last backslash
// instead and is still "level". With two dots the later one decides: "a.b.c" gives "a.b" and "c".
INSTANTIATE_TEST_SUITE_P(
    Cases, FilenameParts,
    testing::Values(PartsCase{"Full", "C:\\maps\\level.kav", "C:", "\\maps\\", "level.kav", "level",
                              "kav"},
                    // A dot in a directory cuts the base name there when the file has none.
                    PartsCase{"DotInDirectory", "C:\\maps.old\\level", "C:", "\\maps.old\\",
                              "level", "maps", "old\\level"},
                    PartsCase{"Bare", "level", "", "", "level", "level", ""},
                    PartsCase{"Relative", ".\\Scenarios\\Vorlanx.kav", "", ".\\Scenarios\\",
                              "Vorlanx.kav", "Vorlanx", "kav"},
                    PartsCase{"TwoDots", "a.b.c", "", "", "a.b.c", "a.b", "c"},
                    PartsCase{"Empty", "", "", "", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Filename, AFilenameWithoutBufferHasEmptyParts) {
    // A default-constructed name has no text to split, and the getters must cope with that by
    // returning empty strings.
    const Filename f;
    EXPECT_EQ(f.GetDrive().Length(), 0u);
    EXPECT_EQ(f.GetDirectory().Length(), 0u);
    EXPECT_EQ(f.GetBaseName().Length(), 0u);
}

struct SetterCase {
    const char* name;
    const char* path;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*apply)(Filename&);
    const char* expected;
};

class FilenameSetters : public testing::TestWithParam<SetterCase> {};

TEST_P(FilenameSetters, RebuildTheWholePath) {
    Filename f(GetParam().path);
    GetParam().apply(f);
    EXPECT_STREQ(f.GetText(), GetParam().expected);
}

// SetDirectory adds a missing last backslash and replaces the drive only if the argument names a
// directory too: "D:\data" changes both, "\x\" keeps C:, and "X:" alone changes nothing.
// SetBaseName joins name and extension with a dot even when the extension is empty, so "dir\file"
// becomes "dir\x.".
INSTANTIATE_TEST_SUITE_P(
    Cases, FilenameSetters,
    testing::Values(SetterCase{"EmptyDirectoryChangesNothing", "C:\\a\\b.txt",
                               [](Filename& f) { f.SetDirectory(""); }, "C:\\a\\b.txt"},
                    SetterCase{"BareDriveChangesNothing", "C:\\a\\b.txt",
                               [](Filename& f) { f.SetDirectory("X:"); }, "C:\\a\\b.txt"},
                    SetterCase{"DirectoryWithDrive", "C:\\a\\b.txt",
                               [](Filename& f) { f.SetDirectory("D:\\data"); }, "D:\\data\\b.txt"},
                    SetterCase{"DirectoryKeepsTheDrive", "C:\\a\\b.txt",
                               [](Filename& f) { f.SetDirectory("\\x\\"); }, "C:\\x\\b.txt"},
                    SetterCase{"BaseNameWithoutExtensionEndsInADot", "dir\\file",
                               [](Filename& f) { f.SetBaseName("x"); }, "dir\\x."},
                    SetterCase{"BaseName", "C:\\a\\b.txt", [](Filename& f) { f.SetBaseName("z"); },
                               "C:\\a\\z.txt"},
                    SetterCase{"Extension", "C:\\a\\b.txt",
                               [](Filename& f) { f.SetExtension("tga"); }, "C:\\a\\b.tga"},
                    SetterCase{"FileName", "C:\\a\\b.txt",
                               [](Filename& f) { f.SetFileName("z.bin"); }, "C:\\a\\z.bin"},
                    SetterCase{"EmptyDriveChangesNothing", "C:\\a\\b.txt",
                               [](Filename& f) { f.SetDrive(""); }, "C:\\a\\b.txt"},
                    SetterCase{"Drive", "C:\\a\\b.txt", [](Filename& f) { f.SetDrive("E:"); },
                               "E:\\a\\b.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

class FilenameOnDisk : public testing::Test {
protected:
    // Creates an empty file and returns its path; modified is in seconds since the epoch.
    std::string Make(const char* name, time_t modified) {
        const std::string path = mTemp.Path() + "/" + name;
        FILE* f = std::fopen(path.c_str(), "w");
        std::fclose(f);
        // The first entry is the access time, the second the modification time. The file is closed
        // before they are set by path.
        const struct timespec times[2] = {{modified, 0}, {modified, 0}};
        utimensat(AT_FDCWD, path.c_str(), times, 0);
        return path;
    }

    TempDirectory mTemp;
    // Refers to the string held by mTemp and has to stay declared after it, because members are
    // initialised in the order of their declaration.
    const std::string& mDir = mTemp.Path();
};

TEST_F(FilenameOnDisk, ExistsFindsTheFileWhateverTheCase) {
    const std::string path = Make("Map.KAV", 1000);
    EXPECT_TRUE(Filename(path.c_str()).Exists());
    // Both the backslash and the lower case differ from the file on disk, and the lookup has to
    // bridge the two at once.
    EXPECT_TRUE(Filename((mDir + "\\map.kav").c_str()).Exists());
    EXPECT_FALSE(Filename((mDir + "\\other.kav").c_str()).Exists());
    EXPECT_FALSE(Filename().Exists());
}

TEST_F(FilenameOnDisk, IsOlderThanNeedsBothFiles) {
    const Filename older(Make("old.txt", 1000).c_str());
    const Filename newer(Make("new.txt", 2000).c_str());
    const Filename missing((mDir + "/missing.txt").c_str());
    EXPECT_TRUE(older.IsOlderThan(newer));
    EXPECT_FALSE(newer.IsOlderThan(older));
    // The comparison is strict: equal times do not make a file older.
    EXPECT_FALSE(older.IsOlderThan(older));
    // A missing file on either side gives false, so false does not mean that the other file is
    // older or equally old.
    EXPECT_FALSE(older.IsOlderThan(missing));
    EXPECT_FALSE(missing.IsOlderThan(newer));
}

} // namespace
