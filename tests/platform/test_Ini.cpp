/*
 * Checks reading and writing of settings files in the Windows profile format, both through the
 * profile functions and through IniFile. Most tests write a file byte for byte, make a call and
 * compare the returned value or the whole file, so a change to an unrelated line shows up too. The
 * last test covers the number parser alone, without a file.
 */
#include "platform/Ini.h"

#include "tests/platform/TempDirectory.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class IniTest : public ::testing::Test {
protected:
    // The temporary stream is destroyed at the end of the statement, so the text is flushed and
    // the file closed before a test reads it.
    void Write(const std::string& text) const { std::ofstream(mPath, std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(mPath, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    TempDirectory mDir;
    // Built from mDir, so it must stay declared after it.
    std::string mPath = mDir.Path() + "/Game.ini";
};

TEST_F(IniTest, MissingFileOrKeyGivesTheDefault) {
    // No file exists yet; the calls after Write cover a missing key and then a missing section.
    EXPECT_EQ(platform::GetPrivateProfileInt("Main", "Speed", 42, mPath), 42);
    Write("[Main]\nOther=1\n");
    EXPECT_EQ(platform::GetPrivateProfileInt("Main", "Speed", 42, mPath), 42);
    EXPECT_EQ(platform::GetPrivateProfileInt("Else", "Other", 7, mPath), 7);
    char text[16];
    // The result counts the characters copied without the terminator, and a default counts like a
    // stored value.
    EXPECT_EQ(
        platform::GetPrivateProfileString("Main", "Name", "fallback", text, sizeof text, mPath),
        8u);
    EXPECT_STREQ(text, "fallback");
}

TEST_F(IniTest, NamesIgnoreCaseAndBlanksAndQuotesAreTrimmed) {
    Write("; a comment=1\n"
          "Speed=99\n" // before any section: belongs to none
          "  [ mAiN ]  \n"
          "  SPEED  =  12  \n"
          "speed=13\n"
          "Name = \"  quoted  \"\n"
          "[Main]\n"
          "Late=1\n");
    EXPECT_EQ(platform::GetPrivateProfileInt("main", "speed", 0, mPath), 12); // first key wins
    char text[32];
    platform::GetPrivateProfileString("MAIN", "name", "", text, sizeof text, mPath);
    // Blanks around the value and the quotes themselves are removed, but blanks inside the quotes
    // stay.
    EXPECT_STREQ(text, "  quoted  ");
    // Only the first section of a name is read, as the system did.
    EXPECT_EQ(platform::GetPrivateProfileInt("Main", "Late", -1, mPath), -1);
}

TEST_F(IniTest, StringsAreCutToTheBufferAndTerminated) {
    Write("[Main]\nName=abcdefghij\n");
    // Five bytes hold four characters and the terminator. Filling them with x makes sure that the
    // terminator comes from the call.
    char text[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(platform::GetPrivateProfileString("Main", "Name", "", text, sizeof text, mPath), 4u);
    EXPECT_STREQ(text, "abcd");
}

TEST_F(IniTest, WriteReplacesInPlaceAndKeepsEveryOtherLine) {
    const std::string before = "; settings\r\n"
                               "[Other]\r\n"
                               "Speed=1\r\n"
                               "\r\n"
                               "[Main]\r\n"
                               "Unknown = keep me\r\n"
                               "  speed = 5\r\n"
                               "; trailing comment\r\n";
    Write(before);
    ASSERT_TRUE(platform::WritePrivateProfileString("MAIN", "Speed", "9", mPath));
    std::string after = before;
    // Only what follows the equals sign changes: the indent, the key's spelling and the blank
    // before the sign stay, as do the \r\n line ends. The 11 replaced characters are the whole
    // text of that line.
    after.replace(after.find("  speed = 5"), 11, "  speed =9");
    EXPECT_EQ(Read(), after);
}

TEST_F(IniTest, NewKeysGoToTheEndOfTheirSectionAndNewSectionsToTheEnd) {
    Write("[A]\nx=1\n\n[B]\ny=2\n");
    ASSERT_TRUE(platform::WritePrivateProfileString("a", "z", "3", mPath));
    ASSERT_TRUE(platform::WritePrivateProfileString("C", "w", "4", mPath));
    // The new key goes in before the blank line that closes section A, and the section is found
    // although its name was given in lower case.
    EXPECT_EQ(Read(), "[A]\nx=1\nz=3\n\n[B]\ny=2\n[C]\nw=4\n");
}

TEST_F(IniTest, WriteCreatesTheFile) {
    ASSERT_TRUE(platform::WritePrivateProfileString("Main", "Name", "Tam", mPath));
    EXPECT_EQ(Read(), "[Main]\nName=Tam\n");
}

TEST_F(IniTest, AValueNeverSpillsOntoLinesOfItsOwn) {
    ASSERT_TRUE(platform::WritePrivateProfileString("Main", "Name", "Tam\n[Evil]\nx=1", mPath));
    // The value is cut at its first line break, so the rest cannot become a section or key.
    EXPECT_EQ(Read(), "[Main]\nName=Tam\n");
}

TEST_F(IniTest, DeleteKeyRemovesOnlyThatLine) {
    platform::IniFile file;
    file.Load(mPath);
    file.SetValue("Main", "a", "1");
    file.SetValue("Main", "b", "2");
    EXPECT_TRUE(file.DeleteKey("main", "A"));
    // The first call already removed the key, so a second one has to report that nothing was
    // found.
    EXPECT_FALSE(file.DeleteKey("main", "A"));
    ASSERT_TRUE(file.Save(mPath));
    EXPECT_EQ(Read(), "[Main]\nb=2\n");
}

TEST_F(IniTest, ASaveThatCannotBeWrittenFails) {
    platform::IniFile file;
    file.SetValue("Main", "a", "1");
    // The parent directory does not exist, and Save must report failure instead of creating it.
    EXPECT_FALSE(file.Save(mDir.Path() + "/missing/Game.ini"));
}

TEST_F(IniTest, ABareNameIsAFileOfTheWorkingDirectoryInAnyCase) {
    // A second directory, made the working directory by true, because a bare name is looked up
    // there and not beside mPath.
    const TempDirectory working(true);
    EXPECT_TRUE(platform::WritePrivateProfileString("Main", "Speed", "3", "Bare.ini"));
    EXPECT_EQ(platform::GetPrivateProfileInt("main", "speed", 0, "BARE.INI"), 3);
    EXPECT_TRUE(std::filesystem::exists(working.Path() + "/Bare.ini"));
}

TEST(ParseProfileInt, ReadsLeadingDigitsWithASignAndSaturates) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"12", 12},
        {"  -5", -5},
        {"+3", 3},
        {"7abc", 7},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"2147483647", INT_MAX},
        {"99999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999", INT_MIN},
        {"0x10", 0},
    };
    // Reading stops at the first character that is no digit, so "0x10" gives 0 and "7abc" gives 7.
    // The limits are tested both exactly and beyond; INT_MIN matters because its magnitude is one
    // more than INT_MAX.
    for (const auto& c : cases)
        EXPECT_EQ(platform::ParseProfileInt(c.text), c.value) << c.text;
}

} // namespace
