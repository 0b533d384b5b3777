// Include lines: a scenario's text takes in a shared file's lines where it names it; a missing
// or nested include is refused with the line that names it.

#include "tools/kavtool/KavInclude.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace kavtool;

namespace {

// One input text with its outcome; ok decides which of the two output strings expected is compared
// with.
struct IncludeCase {
    const char* text;
    bool ok;
    const char* expected; // the text, or the error
};

// Gives each test a temporary folder with one plain shared file and one that itself includes
// another.
class KavInclude : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        mFolder =
            fs::temp_directory_path() /
            ("kavinclude_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        fs::create_directories(mFolder);
        // The unnamed stream closes at the end of the statement, so the text is on disk before a
        // test reads it.
        std::ofstream(mFolder / "shared.txt") << "template \"Rock\" Scenery\nend\n";
        std::ofstream(mFolder / "nested.txt") << "# a comment\ninclude \"shared.txt\"\n";
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }
    std::filesystem::path mFolder;
};

} // namespace

TEST_F(KavInclude, IncludeLinesAreReplacedByTheFileTheyName) {
    const IncludeCase cases[] = {
        {"scenario \"A\"\nlayer \"Main\"\n", true, "scenario \"A\"\nlayer \"Main\"\n"},
        {"scenario \"A\"\n  include \"shared.txt\"  \nlayer \"Main\"\n", true,
         "scenario \"A\"\ntemplate \"Rock\" Scenery\nend\nlayer \"Main\"\n"},
        {"# include \"shared.txt\" stays a comment\n", true,
         "# include \"shared.txt\" stays a comment\n"},
        {"scenario \"A\"\ninclude \"missing.txt\"\n", false, "line 2: cannot read \"missing.txt\""},
        {"include \"nested.txt\"\n", false, "line 1: \"nested.txt\" includes another file"},
    };
    for (const IncludeCase& c : cases) {
        std::istringstream text(c.text);
        std::string out, error;
        EXPECT_EQ(ExpandIncludes(text, mFolder.string(), out, error), c.ok) << c.text;
        // The whole string must match, not just a part of it.
        EXPECT_EQ(c.ok ? out : error, c.expected) << c.text;
    }
}
