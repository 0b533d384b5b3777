/*
 * Builds the font sheets, each a single column of equal cells with one glyph per cell. A layout
 * chooses the small or the main design, whose text becomes a mask of set and empty pixels. The
 * mask is enlarged by the layout's factor and then painted in one ink colour on a black canvas.
 * The masks are values passed from step to step, so the sheets share nothing but the constant
 * tables.
 */
#include "FontSheets.h"

#include "GlyphDesigns.h"

#include <string>
#include <vector>

// After the cell size and the design come the scale and the top margin. The scaled rows plus the
// margin must fit the cell height, or a glyph would run into the next cell: 9 rows times 3 plus 1
// is 28 of 30, and 9 times 6 is 54 of 55.
const FontSheetLayout kFontSheets[4] = {
    {"qtfont6.bmp", 9, 6, true, 1, 0},
    {"qtfont13.bmp", 9, 13, false, 1, 2},
    {"qtfont30.bmp", 17, 30, false, 3, 1},
    {"qtfont55.bmp", 34, 55, false, 6, 0},
};

namespace {

constexpr Rgb kInk{128, 0, 255};

using Mask = std::vector<std::vector<bool>>; // [row][column]

// Spaces part the rows, '#' is ink and other characters are empty. Short designs get empty rows at
// the bottom. All rows must be as wide as the first, since the later steps take the width from it.
Mask ParseGlyph(const char* design, int rows) {
    Mask mask;
    std::vector<bool> row;
    for (const char* c = design;; ++c) {
        if (*c == ' ' || *c == '\0') {
            mask.push_back(row);
            row.clear();
            if (*c == '\0')
                break;
        } else {
            row.push_back(*c == '#');
        }
    }
    const std::size_t width = mask.empty() ? 0 : mask[0].size();
    while (static_cast<int>(mask.size()) < rows)
        mask.emplace_back(width, false);
    return mask;
}

bool At(const Mask& m, int x, int y) {
    // The row is checked first, so m[0] is not touched when the mask has no rows. Outside counts
    // as empty.
    if (y < 0 || y >= static_cast<int>(m.size()) || x < 0 || x >= static_cast<int>(m[0].size()))
        return false;
    return m[std::size_t(y)][std::size_t(x)];
}

// Pixel-art enlargement that rounds off diagonal steps instead of repeating blocks.
Mask Scale2x(const Mask& m) {
    const int h = static_cast<int>(m.size()), w = h ? static_cast<int>(m[0].size()) : 0;
    Mask out(std::size_t(h) * 2, std::vector<bool>(std::size_t(w) * 2));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool p = At(m, x, y), a = At(m, x, y - 1), b = At(m, x + 1, y),
                       c = At(m, x - 1, y), d = At(m, x, y + 1);
            const std::size_t ox = std::size_t(x) * 2, oy = std::size_t(y) * 2;
            // A quarter takes the colour of its two adjoining neighbours when they agree and the
            // opposite ones differ. With ink to the left and above and none to the right and
            // below, an empty pixel gets ink in its top left quarter.
            out[oy][ox] = (c == a && c != d && a != b) ? a : p;
            out[oy][ox + 1] = (a == b && a != c && b != d) ? b : p;
            out[oy + 1][ox] = (d == c && d != b && c != a) ? c : p;
            out[oy + 1][ox + 1] = (b == d && b != a && d != c) ? d : p;
        }
    return out;
}

Mask Scale3x(const Mask& m) {
    const int h = static_cast<int>(m.size()), w = h ? static_cast<int>(m[0].size()) : 0;
    Mask out(std::size_t(h) * 3, std::vector<bool>(std::size_t(w) * 3));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool A = At(m, x - 1, y - 1), B = At(m, x, y - 1), C = At(m, x + 1, y - 1);
            const bool D = At(m, x - 1, y), E = At(m, x, y), F = At(m, x + 1, y);
            const bool G = At(m, x - 1, y + 1), H = At(m, x, y + 1), I = At(m, x + 1, y + 1);
            bool e[9];
            e[0] = (D == B && B != F && D != H) ? D : E;
            // The middle of a side changes under the corner's rule, but only if the far diagonal
            // pixel also differs from the centre. This smooths shallow slopes without thickening
            // plain corners.
            e[1] =
                ((D == B && B != F && D != H && E != C) || (B == F && B != D && F != H && E != A))
                    ? B
                    : E;
            e[2] = (B == F && B != D && F != H) ? F : E;
            e[3] =
                ((D == B && B != F && D != H && E != G) || (D == H && D != B && H != F && E != A))
                    ? D
                    : E;
            e[4] = E;
            e[5] =
                ((B == F && B != D && F != H && E != I) || (H == F && D != H && B != F && E != C))
                    ? F
                    : E;
            e[6] = (D == H && D != B && H != F) ? D : E;
            e[7] =
                ((D == H && D != B && H != F && E != I) || (H == F && D != H && B != F && E != G))
                    ? H
                    : E;
            e[8] = (H == F && D != H && B != F) ? F : E;
            // Spreads the nine values over the block row by row: e[5] lands in row 1, column 2.
            for (int i = 0; i < 9; ++i)
                out[std::size_t(y) * 3 + std::size_t(i / 3)]
                   [std::size_t(x) * 3 + std::size_t(i % 3)] = e[i];
        }
    return out;
}

Mask Scaled(const Mask& m, int scale) {
    if (scale == 3)
        return Scale3x(m);
    // Tripling and then doubling gives 6. Factors other than 3 and 6 leave the mask as it is.
    if (scale == 6)
        return Scale2x(Scale3x(m));
    return m;
}

} // namespace

Canvas MakeFontSheet(const FontSheetLayout& layout) {
    Canvas sheet(layout.cellWidth, layout.cellHeight * kGlyphCount);
    for (int k = 0; k < kGlyphCount; ++k) {
        const char* design = layout.smallDesign ? kSmallGlyphs[k] : kMainGlyphs[k];
        const Mask glyph = Scaled(ParseGlyph(design, layout.smallDesign ? 5 : 9), layout.scale);
        const int glyphWidth = glyph.empty() ? 0 : static_cast<int>(glyph[0].size());
        // Centres the glyph, with an odd spare pixel going to the right: 15 pixels in a cell of 17
        // start at 1.
        const int left = (layout.cellWidth - glyphWidth) / 2;
        for (int y = 0; y < static_cast<int>(glyph.size()); ++y)
            for (int x = 0; x < glyphWidth; ++x)
                if (glyph[std::size_t(y)][std::size_t(x)])
                    sheet.Set(left + x, k * layout.cellHeight + layout.top + y, kInk);
    }
    return sheet;
}
