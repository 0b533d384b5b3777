#pragma once
// Font bitmaps for tests: glyph cells stacked vertically, each glyph inked (red 128, green 0,
// blue 255) over whole columns of its cell.

#include "ImageFileBuilders.h"

#include <utility>
#include <vector>

namespace font_test {

struct GlyphInk {
    int firstColumn = 0, lastColumn = -1; // inked columns, inclusive; none when last < first
};

inline image_test::Bytes MakeFontSheet(int cellWidth, int cellHeight,
                                       const std::vector<GlyphInk>& glyphs) {
    const int height = cellHeight * static_cast<int>(glyphs.size());
    std::vector<image_test::Bgr> pixels(std::size_t(cellWidth) * std::size_t(height),
                                        image_test::Bgr{0, 0, 0});
    for (std::size_t k = 0; k < glyphs.size(); ++k)
        for (int y = 0; y < cellHeight; ++y)
            for (int x = glyphs[k].firstColumn; x <= glyphs[k].lastColumn; ++x)
                pixels[(k * std::size_t(cellHeight) + std::size_t(y)) * std::size_t(cellWidth) +
                       std::size_t(x)] = image_test::Bgr{255, 0, 128};
    return image_test::MakeBmp24(cellWidth, height, pixels);
}

} // namespace font_test
