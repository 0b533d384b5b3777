#pragma once
// Where the end-of-game scene's title goes: the menu bar covers the screen's left side, and a
// long title in the large font is wider than what is left of a small screen.

#include <cstdint>

struct MenuFonts;

struct TitlePlacement {
    int font = 0;
    int32_t x = 0;
};

// The largest menu font, from `largestFont` down, in which the text fits between `left` and the
// screen's right margin, centred there; the smallest font from `left` when none fits.
TitlePlacement PlaceTitle(const MenuFonts& fonts, const char* text, int32_t screenWidth,
                          int32_t left, int largestFont);
