#pragma once
// A scenario's briefing: the text shown on the loading screen while a single-player game
// loads. A text file of lines; a line that holds "$name" shows the picture "name" and, right of
// it, the text after the name. Lines are wrapped to the screen when drawn.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct BriefingLine {
    std::string text;
    std::string pictureName; // empty: no picture
};

class Briefing {
public:
    static constexpr size_t kMaxLines = 30;
    static constexpr size_t kMaxLineLength = 2047;
    static constexpr size_t kMaxPictureName = 259;

    // Reads the file; false (nothing kept) when it cannot be opened. Empty lines are skipped;
    // lines beyond 30, and characters beyond 2047 in a line, are dropped (logged).
    bool Read(std::string_view fileName);

    const std::vector<BriefingLine>& GetLines() const { return mLines; }
    bool IsEmpty() const { return mLines.empty(); }

private:
    std::vector<BriefingLine> mLines;
};

// "<directory><base><language>.txt", or "...low.txt" below 640 pixels, where the base is the
// scenario file name without its extension.
std::string MakeBriefingFileName(std::string_view directory, std::string_view scenarioFile,
                                 int32_t language, int32_t screenWidth);

// How many characters a row of briefing text holds at this screen width, given the width of
// "W" in the briefing's font; at least 1.
int32_t BriefingWrapWidth(int32_t screenWidth, int32_t widthOfW);

// The rows a text is drawn in: broken after white space or ".", "!", "?" so that no row is
// longer than the wrap width, each row without its leading white space. A stretch without a
// break point is cut at the wrap width and ends the text.
std::vector<std::string> WrapBriefingText(std::string_view text, int32_t wrapWidth);
