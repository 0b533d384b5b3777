/*
 * Text is built from a vertical strip of glyph cells and blitted as one piece. Load measures the
 * inked columns of each cell and sets the transparent values of two surfaces, on which all drawing
 * depends. DrawString fills the work strip with the text colour, has DrawChar stamp glyph after
 * glyph over it, then copies the result to the destination. Both strips and the packed colours
 * follow the 16-bit layout that PackColor takes from the back buffer.
 */
#include "common/renderer/BitmapFont.h"

#include "common/renderer/Renderer.h"
#include "foundation/Debugger.h"
#include "platform/graphics/PixelFormat.h"

#include <bit>
#include <cstring>

using platform::Rect;

namespace {

int ChannelBits(std::uint32_t mask) {
    // Moves the mask down to bit 0 and counts its ones: 0xF800 becomes 0x1F, giving 5. Zero is
    // handled apart because its 32 trailing zeros would make the shift undefined.
    return mask ? std::popcount(mask >> std::countr_zero(mask)) : 0;
}

std::uint32_t PackChannel(std::uint32_t value, std::uint32_t mask) {
    if (mask == 0)
        return 0;
    const int bits = ChannelBits(mask);
    // Narrow channels keep the high bits of the 8-bit value: 255 under mask 0xF800 becomes 31,
    // then 31 << 11. Channels of 8 bits or more take the value unscaled.
    return (bits >= 8 ? value : value >> (8 - bits)) << std::countr_zero(mask);
}

} // namespace

// In the 5-6-5 layout used when there is no valid back buffer, 0xFF8000 packs to 0xF800 | 0x0400,
// that is 0xFC00.
std::uint32_t BitmapFont::PackColor(std::uint32_t rgb) {
    // Analysed on every call: a device rebuild may change the layout.
    const platform::PixelFormat format = gRenderer.mBackBuffer && gRenderer.mBackBuffer->IsValid()
                                             ? gRenderer.mBackBuffer->mDesc.pixelFormat
                                             : platform::MakeRgb565Format();
    return PackChannel((rgb >> 16) & 255, format.rBitMask) |
           PackChannel((rgb >> 8) & 255, format.gBitMask) | PackChannel(rgb & 255, format.bBitMask);
}

BitmapFont::BitmapFont(Surface& bitmap) {
    mFileName = bitmap.mFileName;
    if (!bitmap.IsValid() || !mGlyphStrip.CreateOffscreen(bitmap.Width(), bitmap.Height()))
        return;
    // A failed copy drops the strip again, so that Load sees an invalid surface and returns false.
    if (!bitmap.BlitNoScale(mGlyphStrip, 0, 0, 0))
        mGlyphStrip.ReleaseSurface();
}

BitmapFont::~BitmapFont() = default;

// The cell size and character range must be stored before MeasureGlyphs, which reads them. mLoaded
// is set last, so a font whose first load fails measures as zero and draws nothing.
bool BitmapFont::Load(int cellWidth, int cellHeight, int first, int last, std::uint32_t keyColor,
                      std::uint32_t emptyColor, std::uint8_t flag) {
    mKeyColor = keyColor;
    mEmptyColor = emptyColor;
    mFlag = flag;
    mKeyed = 1;
    mSpacing = 0;
    // Characters 32 to 126, for example, need 95 cells.
    const int count = last - first + 1; // the last character has a cell of its own
    if (!mGlyphStrip.IsValid() || cellWidth <= 0 || cellHeight <= 0 || count <= 0 ||
        count > kMaxGlyphs || first < 0)
        return false;
    if (mGlyphStrip.Width() < cellWidth || mGlyphStrip.Height() < count * cellHeight) {
        gDebugger << "Font bitmap [" << mFileName << "] is smaller than its " << count
                  << " glyph cells" << '\n'
                  << std::flush;
        gDebugger.Flush();
        return false;
    }
    mCellWidth = cellWidth;
    mCellHeight = mCellHeightCopy = cellHeight;
    mFirst = first;
    mLast = last;
    mStripHeight = count * cellHeight;
    mWidest = 0;

    const std::uint32_t emptyValue = PackColor(emptyColor);
    if (!MeasureGlyphs(emptyValue))
        return false;
    // With the ink colour transparent, a glyph blit writes only the surroundings of the ink and
    // leaves the text colour beneath showing in the shape of the letter.
    if (!mGlyphStrip.SetTransparentValue(PackColor(keyColor)))
        return false;
    if (!mWorkStrip.CreateOffscreen(kWorkStripWidth, cellHeight))
        return false;
    const Rect strip{0, 0, kWorkStripWidth, cellHeight};
    mWorkStrip.Fill(&strip, PackColor(keyColor));
    // The work strip has the opposite key: the surroundings stamped by the glyphs are what drops
    // out when the finished string is copied.
    if (!mWorkStrip.SetTransparentValue(emptyValue))
        return false;
    mLoaded = 1;
    return true;
}

// Scans each cell column by column for pixels that differ from the empty value. Left is the first
// inked column and right is one past the last, so ink in columns 3 to 9 gives 3 and 10, a width of
// 7.
bool BitmapFont::MeasureGlyphs(std::uint32_t emptyValue) {
    const auto* bits = static_cast<const std::uint8_t*>(mGlyphStrip.Lock());
    if (!bits)
        return false;
    // The scan reads two bytes a pixel, so other depths are refused. Each return after a
    // successful Lock has to Unlock first.
    if (mGlyphStrip.mDesc.pixelFormat.rgbBitCount != 16) {
        mGlyphStrip.Unlock();
        return false;
    }
    const std::size_t pitch = static_cast<std::size_t>(mGlyphStrip.mDesc.pitch);
    const int count = mLast - mFirst + 1;
    for (int k = 0; k < count; ++k) {
        const int top = k * mCellHeight;
        int left = -1, right = -1;
        for (int x = 0; x < mCellWidth; ++x) {
            bool inked = false;
            for (int y = top; y < top + mCellHeight && !inked; ++y) {
                std::uint16_t pixel;
                // Rows are pitch bytes apart, which can be more than the width times two. The copy
                // avoids reading through a cast pointer.
                std::memcpy(&pixel, bits + std::size_t(y) * pitch + std::size_t(x) * 2, 2);
                inked = pixel != emptyValue;
            }
            if (inked) {
                if (left < 0)
                    left = x;
                right = x + 1;
            }
        }
        GlyphRect& glyph = mGlyphs[k];
        glyph.left = left < 0 ? 0 : left;
        // A cell without ink, such as a space, keeps the full cell width so that it still advances
        // the text.
        glyph.right = left < 0 ? mCellWidth : right;
        glyph.top = top;
        glyph.bottom = top + mCellHeight;
        if (glyph.right - glyph.left > mWidest)
            mWidest = glyph.right - glyph.left;
    }
    mGlyphStrip.Unlock();
    return true;
}

int BitmapFont::GetCharWidth(int character) const {
    if (!mLoaded || character < mFirst || character > mLast)
        return 0;
    const GlyphRect& glyph = mGlyphs[character - mFirst];
    return glyph.right - glyph.left + mSpacing;
}

// The spacing after the last character is not counted: glyphs 7 and 5 wide with spacing 2 add up
// to 9 + 7, less 2, giving 14.
int BitmapFont::GetStringWidth(const char* text) const {
    if (!text)
        return 0;
    int sum = 0;
    for (const char* c = text; *c; ++c)
        sum += GetCharWidth(static_cast<unsigned char>(*c));
    return sum > 0 ? sum - mSpacing : sum;
}

// Call this after Load, which measures the glyph bounds afresh. The same bounds choose the pixels
// DrawChar copies, so a new width changes the picture as well as the advance.
void BitmapFont::SetFirstCharWidth(int width) {
    mGlyphs[0].right = mGlyphs[0].left + width;
}

int BitmapFont::DrawChar(int character, Surface& target, platform::Point& position, int maxX,
                         int maxY) {
    if (!mLoaded || character < mFirst || character > mLast)
        return 0;
    const GlyphRect& glyph = mGlyphs[character - mFirst];
    const int width = glyph.right - glyph.left;
    const int height = glyph.bottom - glyph.top;
    // A glyph is drawn whole or not at all. On refusal the position stays put, so a narrower
    // character later in the string may still fit.
    if (position.x + width > maxX || position.y + height > maxY)
        return 0;
    const Rect source{glyph.left, glyph.top, glyph.right, glyph.bottom};
    const Rect placed{position.x, position.y, position.x + width, position.y + height};
    if (width > 0 && !mGlyphStrip.BlitFromRectToRect(source, target, placed, 0))
        return 0;
    const int gap = mSpacing + (mFixedPitch ? mWidest - width : 0);
    if (gap > 0) {
        const Rect after{position.x + width, position.y, position.x + width + gap,
                         position.y + mCellHeight};
        mWorkStrip.Fill(&after, 0);
    }
    const int advance = (mFixedPitch ? mWidest : width) + mSpacing;
    position.x += advance;
    return advance;
}

int BitmapFont::DrawString(const char* text, int x, int y, int maxWidth, int maxHeight,
                           Surface& destination, std::uint32_t color) {
    if (!mLoaded || !text || !*text)
        return 0;
    // Ink the colour of the transparent background would vanish; the nearest other value
    // looks the same.
    const std::uint32_t emptyValue = PackColor(mEmptyColor);
    if (color == emptyValue)
        color ^= 1;
    const Rect strip{0, 0, kWorkStripWidth, mCellHeight};
    // The whole strip starts in the text colour; this also wipes out the previous string.
    mWorkStrip.Fill(&strip, color);
    platform::Point position{0, 0};
    int sum = 0;
    for (const char* c = text; *c; ++c)
        sum += DrawChar(static_cast<unsigned char>(*c), mWorkStrip, position, kWorkStripWidth,
                        mCellHeight);
    int width = sum > 0 ? sum - mSpacing : sum;
    if (width > maxWidth)
        width = maxWidth;
    const int height = mCellHeight < maxHeight ? mCellHeight : maxHeight;
    if (width <= 0 || height <= 0)
        return 0;
    // Source and destination have the same clipped size, so the text is cut off at the limits and
    // not scaled.
    mWorkStrip.BlitFromRectToRect(Rect{0, 0, width, height}, destination,
                                  Rect{x, y, x + width, y + height}, 0);
    return width;
}
