/*
 * Cuts one line of scenario text into bare words and quoted texts, dropping blanks and comments,
 * and puts quotes round a text for writing.
 */
#include "tools/kavtool/KavTokens.h"

namespace kavtool {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

bool SplitLine(const std::string& line, std::vector<Token>& out, std::string& error) {
    out.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        if (IsBlank(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '#')
            break;
        Token token;
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string::npos) {
                error = "a quoted text is not closed";
                return false;
            }
            token.text = line.substr(i + 1, close - i - 1);
            token.quoted = true;
            i = close + 1;
        } else {
            const std::size_t start = i;
            // A word also ends at # or a quote with no blank between, so Rock"a b" gives two
            // tokens. The character that led here is none of these, so the loop takes at least
            // one.
            while (i < line.size() && !IsBlank(line[i]) && line[i] != '#' && line[i] != '"')
                ++i;
            token.text = line.substr(start, i - start);
        }
        out.push_back(std::move(token));
    }
    return true;
}

std::string QuoteText(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace kavtool
