/*
 * Breaks text into lines that fit a pixel width and draws them. Both the drawing and the font
 * overload go through the WrapText that takes a width function, so they agree on the lines. That
 * function measures from the current start, cuts one line, and repeats behind it until only white
 * space is left.
 */
#include "ui/WordWrap.h"

#include "common/renderer/BitmapFont.h"
#include "common/renderer/Surface.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// isspace is undefined for negative values, which a plain char above 127 can be.
bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool EndsALine(char c) {
    return IsSpace(c) || c == '.' || c == '!' || c == '?';
}

} // namespace

std::vector<std::string> WrapText(const char* text, int32_t usableWidth,
                                  const CharWidthFunction& charWidth) {
    if (!text)
        text = "";
    const size_t length = std::strlen(text);
    const int32_t widest = charWidth('W');
    // The shortcut returns the text untouched, leading white space included.
    if (widest > 0 && int64_t(length) <= int64_t(usableWidth / widest))
        return {std::string(text, length)};

    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        while (start < length && IsSpace(text[start]))
            ++start;
        if (start >= length)
            break;
        // How many characters fit, and the last break among them.
        int64_t used = 0;
        // With one-pixel characters and width 5, "ab cdef" fits "ab cd"; the break after the space
        // makes lineEnd 3, and the next round takes "cdef".
        size_t fitted = 0, lineEnd = 0;
        for (size_t i = start; i < length; ++i) {
            used += charWidth(static_cast<unsigned char>(text[i]));
            if (used > usableWidth)
                break;
            fitted = i - start + 1;
            if (EndsALine(text[i]))
                lineEnd = fitted;
        }
        // Reaching the end of the text outranks an earlier break, so the last line isn't split at
        // its spaces.
        if (start + fitted == length)
            lineEnd = fitted; // the rest fits
        else if (lineEnd == 0)
            lineEnd = std::max<size_t>(fitted, 2) - 1; // cut the word, keeping one character
        lines.emplace_back(text + start, lineEnd);
        start += lineEnd;
    }
    return lines;
}

std::vector<std::string> WrapText(const char* text, int32_t usableWidth, const BitmapFont* font) {
    if (!font)
        return WrapText(text, usableWidth, [](unsigned char) { return 1; });
    return WrapText(text, usableWidth,
                    [font](unsigned char c) { return int32_t(font->GetCharWidth(c)); });
}

int32_t DrawWrappedText(BitmapFont* font, Surface& target, const char* text, int32_t x, int32_t y,
                        int32_t usableWidth, int32_t lineHeight, uint32_t colour) {
    const std::vector<std::string> lines = WrapText(text, usableWidth, font);
    int32_t lineY = y;
    for (const std::string& line : lines) {
        if (font)
            font->DrawString(line.c_str(), x, lineY + 1, usableWidth, target.Height() - lineY - 1,
                             target, colour);
        lineY += lineHeight;
    }
    return lineY - y;
}
