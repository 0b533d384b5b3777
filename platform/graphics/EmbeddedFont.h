#pragma once
// The layer's own fixed-pitch bitmap font, which answers for any face name ("Courier" among
// them). Glyphs are 5 x 9 (7 rows above the baseline, 2 below) in a 7 x 12 cell at scale 1.

#include <cstdint>

namespace platform {

struct EmbeddedFont {
    static constexpr int kGlyphWidth = 5;
    static constexpr int kGlyphHeight = 9;
    static constexpr int kCellWidth = 7;
    static constexpr int kCellHeight = 12;
    static constexpr int kGlyphLeft = 1; // glyph offset inside the cell
    static constexpr int kGlyphTop = 2;
    static constexpr int kAscent = 9;    // cell top to baseline
    static constexpr int kEmHeight = 11; // what a negative LOGFONT height asks for at scale 1

    // Row bits of a character's glyph (bit 4 is the leftmost column), or null when the
    // character has no glyph and no width (control characters).
    static const std::uint8_t* Glyph(unsigned char c);
    static bool HasWidth(unsigned char c);
};

} // namespace platform
