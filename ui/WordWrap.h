#pragma once
// The information window's one rule for breaking a text into lines of a given pixel width,
// shared by every page that shows running text.
//
// A text of no more characters than the width holds of 'W' stays one line. Otherwise each line
// starts at the next character that is not white space and takes as many characters as fit; it
// ends after the last white space, '.', '!' or '?' among them, or at the end of the text when
// the rest fits. A word with no such break in reach is cut one character before the character
// that overflowed, but every line holds at least one character, so a glyph wider than the line
// still moves the text on.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class BitmapFont;
class Surface;

// The advance of one character in pixels.
using CharWidthFunction = std::function<int32_t(unsigned char)>;

// The lines of the text; a null text is empty.
std::vector<std::string> WrapText(const char* text, int32_t usableWidth,
                                  const CharWidthFunction& charWidth);

// The lines as the font measures them; without a font every character is one pixel wide.
std::vector<std::string> WrapText(const char* text, int32_t usableWidth, const BitmapFont* font);

// Draws the wrapped lines from (x, y + 1) down, lineHeight apart, clipped at x + usableWidth,
// and returns the height they take. Measures as WrapText does when there is no font to draw.
int32_t DrawWrappedText(BitmapFont* font, Surface& target, const char* text, int32_t x, int32_t y,
                        int32_t usableWidth, int32_t lineHeight, uint32_t colour);
