// The markup tokenizer, the numbers and names it reads, and the bounded markup text.

#include "app/frontend/MenuMarkup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every token of a text: words as themselves, codes as "$X", unknown codes as "?".
std::vector<std::string> Tokens(const char* text, size_t wordSize = 512) {
    // Runs the tokenizer to the end of the text and turns the result into strings that a test can
    // compare at once.
    std::vector<std::string> tokens;
    std::vector<char> word(wordSize);
    const char* cursor = text;
    // Bounds the loop so that a tokenizer which stops advancing fails the test instead of hanging
    // it.
    for (int guard = 0; guard < 1000; ++guard) {
        // The call moves cursor forward and overwrites word, so a word has to be copied out before
        // the next round. Apart from the three special results tested below, the token is the
        // code's own letter.
        const int token = NextMarkupToken(cursor, word.data(), word.size());
        if (token == kMarkupEnd)
            return tokens;
        if (token == kMarkupWord)
            tokens.emplace_back(word.data());
        else if (token == kMarkupUnknownCode)
            tokens.emplace_back("?");
        else
            tokens.push_back(std::string("$") + static_cast<char>(token));
    }
    ADD_FAILURE() << "the tokenizer did not reach the end";
    return tokens;
}

struct TokenCase {
    const char* text;
    std::vector<std::string> tokens;
};

class TokenizerCases : public testing::TestWithParam<TokenCase> {};

TEST_P(TokenizerCases, SplitsAsThePagesExpect) {
    EXPECT_EQ(Tokens(GetParam().text), GetParam().tokens);
}

// In "$F1$VMy*map$E" the letter after "$" is the whole code, so "1" is a separate word, and the
// next "$" ends a word without a blank. The asterisk passes through unchanged; turning it into a
// blank is left to the page.
INSTANTIATE_TEST_SUITE_P(
    Texts, TokenizerCases,
    testing::Values(TokenCase{"$B Back $E ", {"$B", "Back", "$E"}},
                    TokenCase{"$BBack$E", {"$B", "Back", "$E"}}, // words need no blanks
                    TokenCase{"$F1$VMy*map$E",
                              {"$F", "1", "$V", "My*map", "$E"}}, // "$" ends a word
                    TokenCase{" \t\r\n\v\f$N", {"$N"}},
                    TokenCase{"$2$C$T$X$Y", {"$2", "$C", "$T", "$X", "$Y"}},
                    TokenCase{"$Q $b", {"?", "?"}},     // codes are upper case
                    TokenCase{"trailing", {}},          // a word needs its end
                    TokenCase{"word $", {"word", "?"}}, // a lone "$" at the end
                    TokenCase{"", {}}));

// A 512-byte buffer keeps 511 characters and the terminator. The rest of the word is skipped: it
// does not come back as a second word, so "$E" is still the next token.
TEST(MenuMarkup, ALongWordIsCutToTheBuffer) {
    const std::string longWord(600, 'a');
    const auto tokens = Tokens((longWord + " $E").c_str());
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].size(), 511u);
    EXPECT_EQ(Tokens("abcdef ", 4), std::vector<std::string>{"abc"});
}

// Text without a leading number, empty text and null give 0, so a caller cannot tell them from a
// real zero.
TEST(MenuMarkup, NumbersAreLeadingDecimalsClampedTo32Bits) {
    EXPECT_EQ(MarkupNumber("15 minutes"), 15);
    EXPECT_EQ(MarkupNumber("-40"), -40);
    EXPECT_EQ(MarkupNumber("None"), 0);
    EXPECT_EQ(MarkupNumber(""), 0);
    EXPECT_EQ(MarkupNumber(nullptr), 0);
    EXPECT_EQ(MarkupNumber("99999999999999"), 2147483647);
    EXPECT_EQ(MarkupNumber("-99999999999999"), -2147483647 - 1);
}

TEST(MenuMarkup, UntrustedTextLosesItsMarkupAndIsCut) {
    EXPECT_EQ(MakeMarkupSafe("Evil$E$B$F 0 Start", 64), "EvilEBF 0 Start");
    // Control characters are dropped like "$": here the tab, 0x01 and 0x7F.
    EXPECT_EQ(MakeMarkupSafe("tab\there\x01\x7F!", 64), "tabhere!");
    EXPECT_EQ(MakeMarkupSafe("abcdefgh", 5), "abcde");
    EXPECT_EQ(MakeMarkupSafe("$$$$$$abc", 2), "ab") << "dropped characters do not count";
}

// The capacity counts the terminator, so 8 leaves room for 7 characters. An Append that does not
// fit adds what it can, here "defg", and returns false; on a full text it adds nothing.
TEST(MenuMarkup, MarkupTextNeverRunsPastItsCapacity) {
    MarkupText text(8);
    EXPECT_TRUE(text.Append("abc"));
    EXPECT_FALSE(text.Append("defghij"));
    EXPECT_EQ(text.str(), "abcdefg");
    EXPECT_FALSE(text.Append("x"));
    EXPECT_EQ(text.size(), 7u);
}

} // namespace
