/*
 * Tests String's text operations together with its buffer, because the capacity is visible in the
 * binary form and a missing buffer differs from an empty text. WithCapacity sets up a buffer of a
 * chosen size and BinaryForm exposes every byte of it, so tests can check growth, slack bytes and
 * round trips. Case tables drive the append and substring rules, and the reading tests feed
 * hand-made byte streams with a four-byte little-endian length in front.
 */
#include "foundation/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string BinaryForm(const String& s) {
    std::ostringstream out;
    String::WriteBinary(out, s);
    return out.str();
}

// A string whose buffer holds `capacity` bytes and the text `text`.
String WithCapacity(uint32_t capacity, const char* text) {
    // A text of capacity - 1 characters plus its NUL takes exactly capacity bytes, so capacity
    // must be at least 1.
    String s(std::string(capacity - 1, 'x').c_str());
    // The shorter text reuses the buffer. The given text must fit in capacity, or the assignment
    // would grow the buffer and change its size.
    s = text;
    return s;
}

} // namespace

TEST(String, AssigningAShortTextKeepsTheLargeBufferAndWritesItWhole) {
    String s = WithCapacity(64, "abc");
    EXPECT_EQ(s.GetCapacity(), 64u);
    const std::string bytes = BinaryForm(s);
    ASSERT_EQ(bytes.size(), 4u + 64u);
    // The length written is the capacity, 64 or 0x40, not the text's size of 4. The explicit count
    // keeps the NUL bytes in the expected string.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x40\0\0\0", 4));
    EXPECT_EQ(bytes.substr(4, 4), std::string("abc\0", 4));
    EXPECT_EQ(bytes.substr(8), std::string(60, '\0')); // slack zeroed, no trace of the x's
}

TEST(String, AssigningALongerTextGrowsToExactlyItsSize) {
    String s("ab");
    s = "abcdefgh";
    // Eight characters and the NUL make 9, with no spare room added.
    EXPECT_EQ(s.GetCapacity(), 9u);
}

struct AppendCase {
    const char* name;
    uint32_t capacity;
    bool movesToANewBuffer;
};

class StringAppend : public testing::TestWithParam<AppendCase> {};

// Appending one character to two: a text that would fill the buffer exactly still moves.
TEST_P(StringAppend, GrowsOnlyWhenTheBufferHasNoByteToSpare) {
    String s = WithCapacity(GetParam().capacity, "ab");
    // The old address is kept only for comparison; after a move it must not be read through.
    const char* before = s.GetBuffer();
    s += "c";
    EXPECT_STREQ(s.GetText(), "abc");
    // "abc" needs 4 bytes with its NUL. Capacity 5 leaves a byte over and stays, while 4 moves
    // although the text would fit, and the new buffer is again 4 bytes.
    EXPECT_EQ(s.GetCapacity(), GetParam().movesToANewBuffer ? 4u : GetParam().capacity);
    EXPECT_EQ(s.GetBuffer() != before, GetParam().movesToANewBuffer);
}

INSTANTIATE_TEST_SUITE_P(Cases, StringAppend,
                         testing::Values(AppendCase{"ExactFitMoves", 4, true},
                                         AppendCase{"RoomToSpareStays", 5, false},
                                         AppendCase{"TooSmallMoves", 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(String, AppendingNothingChangesNothing) {
    String none;
    none += "";
    // The cast selects the const char* overload; a null text must count as nothing to append.
    none += static_cast<const char*>(nullptr);
    EXPECT_FALSE(none.HasBuffer());
}

TEST(String, AppendingItselfDoublesTheText) {
    String s("abc");
    // The source is the buffer being grown, so its text has to survive the move to a larger one.
    s += s;
    EXPECT_STREQ(s.GetText(), "abcabc");
}

TEST(String, EqualityTellsAMissingBufferFromAnEmptyOne) {
    EXPECT_TRUE(String() == String());
    EXPECT_FALSE(String() == String(""));
    EXPECT_TRUE(String("") == String(""));
    String cleared("abc");
    // Clear leaves an empty text in a kept buffer, so the string equals "" but not a String that
    // never had a buffer.
    cleared.Clear();
    EXPECT_TRUE(cleared == "");
    EXPECT_TRUE(cleared != String());
    EXPECT_TRUE(String("Abc") != "abc"); // case counts
    const String own("abc");
    EXPECT_TRUE(own == own.GetBuffer());
}

TEST(String, AssigningOwnTextOrAPartOfItIsSafe) {
    String s("abcdef");
    s = s.GetBuffer();
    EXPECT_STREQ(s.GetText(), "abcdef");
    // The source starts inside the destination, so the copy overlaps and must still shift the text
    // down correctly.
    s = s.GetBuffer() + 2;
    EXPECT_STREQ(s.GetText(), "cdef");
    s = s;
    EXPECT_STREQ(s.GetText(), "cdef");
}

struct MidCase {
    const char* name;
    uint32_t start, count;
    const char* expected;
};

class StringMid : public testing::TestWithParam<MidCase> {};

TEST_P(StringMid, FollowsTheSubstringRules) {
    const String s("abcdef");
    EXPECT_STREQ(s.Mid(GetParam().start, GetParam().count).GetText(), GetParam().expected);
}

// A count that runs past the end gives the whole string, not the rest from start: Mid(2, 10) is
// "abcdef", not "cdef". In the last case 2 + 0xFFFFFFFF wraps to 1 in 32 bits, which must not pass
// for an end inside the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringMid,
    testing::Values(MidCase{"Inside", 2, 3, "cde"}, MidCase{"ToTheEnd", 2, 4, "cdef"},
                    MidCase{"CountPastTheEndGivesTheWhole", 2, 10, "abcdef"},
                    MidCase{"StartAtLengthIsEmpty", 6, 1, ""},
                    MidCase{"StartPastLengthIsEmpty", 9, 1, ""}, MidCase{"ZeroCount", 1, 0, ""},
                    MidCase{"CountThatWrapsGivesTheWhole", 2, 0xFFFFFFFFu, "abcdef"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(String, LeftAndRightFollowMid) {
    const String s("abcdef");
    EXPECT_STREQ(s.Left(2).GetText(), "ab");
    EXPECT_STREQ(s.Left(10).GetText(), "abcdef");
    EXPECT_STREQ(s.Left(0).GetText(), "");
    EXPECT_STREQ(s.Right(2).GetText(), "ef");
    // Asking for more than the six characters gives an empty text here, whereas Left(10) gives the
    // whole.
    EXPECT_STREQ(s.Right(7).GetText(), "");
    EXPECT_STREQ(s.Right(0).GetText(), "");
}

TEST(String, MidOfAStringWithoutBufferHasNoBuffer) {
    // The missing buffer carries over into the result instead of turning into an empty text.
    EXPECT_FALSE(String().Mid(0, 3).HasBuffer());
}

TEST(String, ClearKeepsTheBufferAndFreeDropsIt) {
    String s("abc");
    s.Clear();
    EXPECT_EQ(s.GetCapacity(), 4u);
    EXPECT_EQ(s.Length(), 0u);
    s.Free();
    EXPECT_FALSE(s.HasBuffer());
    EXPECT_EQ(s.GetCapacity(), 0u);
}

TEST(String, TextOutputWritesNothingWithoutABuffer) {
    std::ostringstream out;
    out << String() << "|" << String("Ab") << "|";
    EXPECT_EQ(out.str(), "|Ab|");
}

TEST(String, ToLowerLowersInPlace) {
    String s("MiXeD.KAV");
    s.ToLower();
    EXPECT_STREQ(s.GetText(), "mixed.kav");
}

TEST(String, BinaryFormRoundTripsByteForByte) {
    const String original = WithCapacity(16, "name");
    const std::string bytes = BinaryForm(original);
    std::istringstream in(bytes);
    String read;
    ASSERT_TRUE(String::ReadBinary(in, read));
    EXPECT_STREQ(read.GetText(), "name");
    // Writing the copy again must give the same bytes, so the capacity of 16 and the zeroed slack
    // are restored along with the text.
    EXPECT_EQ(BinaryForm(read), bytes);
}

TEST(String, BinaryFormOfAStringWithoutBufferIsAZeroLength) {
    EXPECT_EQ(BinaryForm(String()), std::string(4, '\0'));
    std::istringstream in(std::string(4, '\0'));
    // Starts with text so the zero length has something to clear.
    String read("kept");
    ASSERT_TRUE(String::ReadBinary(in, read));
    EXPECT_EQ(read.Length(), 0u);
    EXPECT_TRUE(read.HasBuffer()); // the buffer stays, only the text goes
}

TEST(String, ReadingIntoALargerBufferLeavesNoStaleTextInTheSlack) {
    String read = WithCapacity(32, "a long old text here");
    std::istringstream in(BinaryForm(String("ab")));
    ASSERT_TRUE(String::ReadBinary(in, read));
    EXPECT_EQ(read.GetCapacity(), 32u);
    const std::string bytes = BinaryForm(read);
    // The 32-byte payload is "ab" followed by 30 zeros: the NUL and 29 bytes of slack that held
    // the older text.
    EXPECT_EQ(bytes.substr(4), std::string("ab") + std::string(30, '\0'));
}

TEST(String, ReadRefusesAHugeLengthWithoutAllocating) {
    // The four bytes are the length 0x7FFFFFFF with no payload behind it. The refusal must come
    // before the target is touched, so "kept" stays.
    std::istringstream in(std::string("\xff\xff\xff\x7f", 4));
    String read("kept");
    EXPECT_FALSE(String::ReadBinary(in, read));
    EXPECT_STREQ(read.GetText(), "kept");
}

TEST(String, ReadOfATruncatedStreamFailsWithAnEmptyText) {
    // The length promises 8 bytes but only 3 follow. Unlike a refused length, this failure leaves
    // the text empty.
    std::istringstream in(std::string("\x08\0\0\0abc", 7));
    String read;
    EXPECT_FALSE(String::ReadBinary(in, read));
    EXPECT_EQ(read.Length(), 0u);
}

TEST(String, ReadTerminatesAPayloadThatCarriesNoNul) {
    // All four payload bytes are letters, so the last one gives way to the terminator and "abc"
    // remains.
    std::istringstream in(std::string("\x04\0\0\0abcd", 8));
    String read;
    ASSERT_TRUE(String::ReadBinary(in, read));
    EXPECT_STREQ(read.GetText(), "abc");
}

TEST(String, AppendAfterReadingBytesBehindTheNulIgnoresThem) {
    // The 8-byte payload ends its text at the first NUL, after "ab". Appending must start there,
    // or the leftover XYZW would show up in the result.
    std::istringstream in(std::string("\x08\0\0\0ab\0XYZW\0", 12));
    String read;
    ASSERT_TRUE(String::ReadBinary(in, read));
    read += "c";
    EXPECT_STREQ(read.GetText(), "abc");
}

TEST(String, ConcatenationCopiesTheLeftAndAppendsTheRight) {
    EXPECT_STREQ((String("a") + "b").GetText(), "ab");
    EXPECT_STREQ(("a" + String("b")).GetText(), "ab");
    // An operand without a buffer adds nothing, and the left text comes through intact.
    EXPECT_STREQ((String("a") + String()).GetText(), "a");
}
