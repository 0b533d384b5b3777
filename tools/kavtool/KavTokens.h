#pragma once
// One line of the scenario text split into words and "quoted texts"; '#' outside quotes
// starts a comment.

#include <string>
#include <vector>

namespace kavtool {

struct Token {
    std::string text;
    bool quoted = false;
};

// False with a message when a quote is not closed.
bool SplitLine(const std::string& line, std::vector<Token>& out, std::string& error);

// The text as a quoted token (names are always written quoted).
std::string QuoteText(const std::string& text);

} // namespace kavtool
