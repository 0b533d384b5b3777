/*
 * Covers splitting a console line into words and the table of named handlers. Both keep state
 * between calls, so a line must be begun before its words are fetched.
 */
#include "foundation/ConsoleCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

bool Yes() {
    return true;
}

bool No() {
    return false;
}

// Taking the line by value gives the splitter a writable copy that lasts until the last word is
// fetched.
std::vector<std::string> Words(std::string line) {
    BeginConsoleWords(line.data());
    std::vector<std::string> words;
    while (const char* word = NextConsoleWord())
        words.emplace_back(word);
    return words;
}

} // namespace

TEST(ConsoleWords, BlanksAndTabsSeparateWordsAndTheLineRunsOut) {
    EXPECT_EQ(Words("  Fog\t 10  200 "), (std::vector<std::string>{"Fog", "10", "200"}));
    EXPECT_TRUE(Words(" \t ").empty());
    BeginConsoleWords(nullptr);
    EXPECT_EQ(NextConsoleWord(), nullptr);
}

TEST(ConsoleHandlers, AHandedInHandlerIsFoundByAnyCaseAndCanBeReplacedAndTakenBack) {
    EXPECT_FALSE(SetConsoleHandler("", Yes));
    EXPECT_FALSE(SetConsoleHandler(nullptr, Yes));
    ASSERT_TRUE(SetConsoleHandler("Wire", Yes));
    EXPECT_EQ(FindConsoleHandler("wIRE"), &Yes);
    SetConsoleHandler("WIRE", No);
    EXPECT_EQ(FindConsoleHandler("Wire"), &No);
    // A null handler removes the entry, so nothing stays registered for other tests.
    SetConsoleHandler("wire", nullptr);
    EXPECT_EQ(FindConsoleHandler("Wire"), nullptr);
    EXPECT_EQ(FindConsoleHandler(nullptr), nullptr);
}
