// The information window's word wrap: one line when the text is short, breaks after white space
// and sentence ends, words longer than the line cut so that every line moves the text on.

#include "ui/WordWrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// Every character one pixel wide but 'W', which is as wide as the case says.
CharWidthFunction Widths(int32_t wide) {
    return [wide](unsigned char c) { return c == 'W' ? wide : 1; };
}

TEST(WordWrap, BreaksAfterSpacesAndSentenceEndsAndCutsLongWords) {
    struct Case {
        const char* text;
        int32_t width;
        int32_t wide; // the width of 'W'
        Lines lines;
    };
    const Case cases[] = {
        // Few enough characters for the width's count of 'W': one line, as it stands.
        {"  two words", 12, 1, {"  two words"}},
        {"", 10, 1, {""}},
        // Longer: lines end after the last break that fits; the rest ends at the text's end.
        {"one two three four", 9, 1, {"one two ", "three ", "four"}},
        {"stop.go!now?yes", 5, 1, {"stop.", "go!", "now?", "yes"}},
        {"   lead  space", 6, 1, {"lead  ", "space"}},
        // A word longer than the line is cut one character before the one that overflowed.
        {"abcdefghij", 4, 1, {"abc", "def", "ghij"}},
        {"ab abcdefgh", 4, 1, {"ab ", "abc", "def", "gh"}},
        // Only one character fits: still one a line, never an empty line.
        {"abc", 1, 1, {"a", "b", "c"}},
        // 'W' wider than the line: no fast path, every glyph overflows, one a line.
        {"WWW", 1, 5, {"W", "W", "W"}},
        // A 'W' of no width counts for nothing in the fast test.
        {"ab cd", 3, 0, {"ab ", "cd"}},
        // Only white space past the fast test: no lines.
        {"      ", 2, 1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapText(c.text, c.width, Widths(c.wide)), c.lines)
            << '"' << c.text << "\" in " << c.width;
}

TEST(WordWrap, ANullTextIsEmptyAndAZeroOrNegativeWidthStillEnds) {
    EXPECT_EQ(WrapText(nullptr, 10, Widths(1)), Lines{""});
    EXPECT_EQ(WrapText("ab", 0, Widths(1)), (Lines{"a", "b"}));
    EXPECT_EQ(WrapText("ab", -7, Widths(1)), (Lines{"a", "b"}));
}

TEST(WordWrap, WithoutAFontEveryCharacterIsOnePixel) {
    EXPECT_EQ(WrapText("abcd efgh", 5, static_cast<const BitmapFont*>(nullptr)),
              (Lines{"abcd ", "efgh"}));
}

} // namespace
