/*
 * Tests how TokenReader cuts a stream into words and quoted texts, and what it reports once the
 * input ends. Tokens runs a reader over a whole text and collects the result as a list with an
 * "<end>" marker, which most tests compare with an expected list. The last test drives the reader
 * directly to check switching streams and reading with none attached.
 */
#include "foundation/TokenReader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Every token of the text, then "<end>"; a further read must also be the end.
std::vector<std::string> Tokens(const std::string& text) {
    std::istringstream in(text);
    TokenReader reader(in);
    std::vector<std::string> tokens;
    // The loop goes by the return value, because a quoted empty text is a real token and looks
    // just like the empty text left at the end.
    while (reader.NextToken())
        tokens.push_back(reader.GetToken());
    EXPECT_STREQ(reader.GetToken(), "");
    tokens.push_back("<end>");
    EXPECT_FALSE(reader.NextToken());
    EXPECT_STREQ(reader.GetToken(), "");
    return tokens;
}

using List = std::vector<std::string>;

TEST(TokenReader, SplitsWordsAndQuotedTextAndSkipsBothCommentForms) {
    // Comment marks and quotes count only where a token starts: key//value stays one token, and
    // a"b c" splits at the space into a"b and c". An open quote ends with its line, while an
    // unclosed block comment swallows the rest of the input.
    const struct {
        const char* text;
        List tokens;
    } cases[] = {
        {"", {"<end>"}},
        {"\n\n", {"<end>"}},
        {"// comment\na \"b c\" d\n", {"a", "b c", "d", "<end>"}},
        {"/* opened\n closed */ z", {"z", "<end>"}},
        {"key//value", {"key//value", "<end>"}},
        {"key/*value*/", {"key/*value*/", "<end>"}},
        {"a // rest of line\nb", {"a", "b", "<end>"}},
        {"a /* x */ b /**/c", {"a", "b", "c", "<end>"}},
        {"a /* never closed\nb c", {"a", "<end>"}},
        {"\"\"", {"", "<end>"}},
        {"\t one\t\ttwo  ", {"one", "two", "<end>"}},
        {"\"open quote\nnext", {"open quote", "next", "<end>"}},
        {"x/ y", {"x/", "y", "<end>"}},
        {"/ alone", {"/", "alone", "<end>"}},
        {"a\"b c\"", {"a\"b", "c\"", "<end>"}},
        {"last // comment at the end", {"last", "<end>"}},
        {"one\ntwo", {"one", "two", "<end>"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

TEST(TokenReader, CrLfLinesReadLikeLfLines) {
    EXPECT_EQ(Tokens("texture a.bmp\r\n// note\r\n\"quoted word\"\r\nend\r\n"),
              (List{"texture", "a.bmp", "quoted word", "end", "<end>"}));
    // A carriage return is dropped only in front of a line feed; a lone one stays part of the
    // word.
    EXPECT_EQ(Tokens("inner\rcr"), (List{"inner\rcr", "<end>"}));
}

TEST(TokenReader, ALongLineIsReadInPiecesOf1023) {
    const std::string word(1500, 'w');
    const List tokens = Tokens(word + " next");
    // The 1500 letters come as 1023 and 477, followed by "next" and the end marker, which makes
    // four.
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0], std::string(1023, 'w'));
    EXPECT_EQ(tokens[1], std::string(477, 'w'));
    EXPECT_EQ(tokens[2], "next");
}

TEST(TokenReader, AttachStartsOver) {
    std::istringstream first("a b");
    std::istringstream second("c");
    TokenReader reader(first);
    ASSERT_TRUE(reader.NextToken());
    // The unread "b" of the first stream and the current token "a" must both be gone after this.
    reader.Attach(second);
    EXPECT_STREQ(reader.GetToken(), "");
    ASSERT_TRUE(reader.NextToken());
    EXPECT_STREQ(reader.GetToken(), "c");
    EXPECT_FALSE(reader.NextToken());

    TokenReader unattached;
    EXPECT_FALSE(unattached.NextToken());
}

} // namespace
