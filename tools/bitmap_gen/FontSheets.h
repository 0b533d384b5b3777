#pragma once
// The four font bitmaps: 95 glyph cells (characters 32 to 126) stacked top to bottom, ink in
// red 128, green 0, blue 255 on black.

#include "Canvas.h"

struct FontSheetLayout {
    const char* fileName;
    int cellWidth, cellHeight;
    bool smallDesign; // the 3 x 5 design, else the 5 x 9 one
    int scale;        // 1, 3 or 6
    int top;          // first row of the glyph in its cell
};

extern const FontSheetLayout kFontSheets[4];

Canvas MakeFontSheet(const FontSheetLayout& layout);
