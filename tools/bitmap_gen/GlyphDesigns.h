#pragma once
// The two glyph designs of the game's bitmap fonts, characters 32 to 126: a 3 x 5 design for the
// smallest font (g, j, p, q and y take a sixth row, the last of the 6-row cell, for their
// descenders, so they do not read as capitals) and a 5 x 9 design (7 rows above the baseline,
// 2 below) that the larger fonts scale up. Each glyph is its rows separated by blanks, '#' for
// ink.

constexpr int kFirstGlyph = 32;
constexpr int kLastGlyph = 126;
constexpr int kGlyphCount = kLastGlyph - kFirstGlyph + 1;

extern const char* const kSmallGlyphs[kGlyphCount];
extern const char* const kMainGlyphs[kGlyphCount];
