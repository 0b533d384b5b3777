#pragma once
// Text from a bitmap of glyph cells stacked vertically, one cell a character. The glyph ink is
// drawn in the key colour; strings are composed on a work strip filled with the text colour, so
// the ink shows in that colour over a transparent background.

#include "common/renderer/Surface.h"
#include "foundation/String.h"

#include <cstdint>

constexpr int kMaxGlyphs = 255;
constexpr int kWorkStripWidth = 640;

struct GlyphRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class BitmapFont {
public:
    // Copies the font bitmap into a surface of its own.
    explicit BitmapFont(Surface& bitmap);
    BitmapFont(const BitmapFont&) = delete;
    BitmapFont& operator=(const BitmapFont&) = delete;
    ~BitmapFont();

    // keyColor and emptyColor are packed 0x00RRGGBB. False when the bitmap is missing or
    // shorter than the cells it should hold.
    bool Load(int cellWidth, int cellHeight, int first, int last, std::uint32_t keyColor,
              std::uint32_t emptyColor, std::uint8_t flag);
    int GetCharWidth(int character) const;
    int GetStringWidth(const char* text) const;
    int GetHeight() const { return mCellHeight; }
    void SetFirstCharWidth(int width);
    void SetSpacing(int spacing) { mSpacing = spacing; }
    int GetSpacing() const { return mSpacing; }
    bool IsLoaded() const { return mLoaded != 0; }

    // Advance width, or 0 when nothing was drawn.
    int DrawChar(int character, Surface& target, platform::Point& position, int maxX, int maxY);
    // color is a pixel value of the destination's format. Returns the drawn width.
    int DrawString(const char* text, int x, int y, int maxWidth, int maxHeight,
                   Surface& destination, std::uint32_t color);

    // The 16-bit value of a packed 0x00RRGGBB colour in the back buffer's format.
    static std::uint32_t PackColor(std::uint32_t rgb);

    String mFileName;
    std::uint8_t mLoaded = 0;
    std::uint32_t mKeyColor = 0;
    std::uint32_t mEmptyColor = 0;
    std::uint8_t mKeyed = 0;
    std::uint8_t mFlag = 0;
    std::int32_t mCellHeightCopy = 0;
    Surface mGlyphStrip;
    Surface mWorkStrip;
    GlyphRect mGlyphs[kMaxGlyphs];
    std::int32_t mStripHeight = 0;
    std::int32_t mCellWidth = 0;
    std::int32_t mCellHeight = 0;
    std::int32_t mFirst = 0;
    std::int32_t mLast = -1;
    std::int32_t mWidest = 0;
    std::int32_t mSpacing = 0;
    std::uint8_t mFixedPitch = 0;

private:
    bool MeasureGlyphs(std::uint32_t emptyValue);
};
