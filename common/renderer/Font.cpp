/*
 * Renders each character of a system font through GDI into its own surface, then draws text by
 * blitting those surfaces side by side. Creation needs the renderer's back buffer, which supplies
 * both the device context and the pixel format of the glyphs. Characters that yield no pixels keep
 * a null entry, and drawing treats them as having no width.
 */
#include "common/renderer/Font.h"

#include "common/renderer/Renderer.h"
#include "platform/graphics/PixelFormat.h"

#include <cstring>
#include <vector>

using namespace platform;

namespace {
// A GDI face name has room for 32 characters with its terminator, so at most 31 are copied.
constexpr int kFaceNameRoom = 31;
constexpr int kNormalWeight = 500;

// One character drawn by the device context into top-down 24-bit rows of a width rounded up
// to four pixels; empty when the character has no width.
std::vector<std::uint8_t> RasteriseCharacter(DeviceContext& dc, char character, int& width,
                                             int& paddedWidth, int& height) {
    Rect measured{};
    dc.DrawText(&character, 1, &measured, DT_CALCRECT | DT_NOPREFIX);
    width = measured.Width();
    height = measured.Height();
    if (width <= 0 || height <= 0)
        return {};
    // GDI pads bitmap rows to four bytes. A width that is a multiple of four gives 24-bit rows
    // that need no padding: width 5 becomes 8, or 24 bytes a row, so the buffer is exactly width *
    // height * 3.
    paddedWidth = (width + 3) & ~3;
    BitmapInfo info;
    info.header.width = paddedWidth;
    info.header.height = height;
    info.header.sizeImage = static_cast<std::uint32_t>(height * paddedWidth * 3);
    void* sectionBits = nullptr;
    GdiObject* section = CreateDIBSection(&dc, &info, DIB_RGB_COLORS, &sectionBits);
    GdiObject* bitmap = CreateCompatibleBitmap(&dc, paddedWidth, height);
    std::vector<std::uint8_t> pixels;
    if (section && bitmap) {
        dc.SelectObject(bitmap);
        Rect cell{0, 0, paddedWidth, height};
        dc.DrawText(&character, 1, &cell, DT_NOPREFIX);
        pixels.resize(std::size_t(paddedWidth) * std::size_t(height) * 3);
        info.header.height = -height; // top-down rows
        // GetDIBits returns the number of rows it copied; a partial copy counts as failure and
        // gives an empty result.
        if (dc.GetDIBits(bitmap, 0, static_cast<std::uint32_t>(height), pixels.data(), &info,
                         DIB_RGB_COLORS) != height)
            pixels.clear();
    }
    DeleteObject(section);
    DeleteObject(bitmap);
    return pixels;
}

} // namespace

Font::Font(const char* faceName) : mFaceName(faceName ? faceName : "") {}

Font::~Font() {
    ReleaseGlyphs();
}

// Nulling each entry lets this run again, from a second Create and then from the destructor.
void Font::ReleaseGlyphs() {
    for (Surface*& glyph : mGlyphs) {
        delete glyph;
        glyph = nullptr;
    }
}

bool Font::Create(int pointSize, ColorRef textColor, ColorRef backgroundColor, bool keyed,
                  int weight) {
    if (!gRenderer.mBackBuffer)
        return false;
    DeviceContext* dc = gRenderer.mBackBuffer->GetCompatibleDC();
    if (!dc)
        return false;
    // Old glyphs go only once a device context is in hand, so a failed call leaves the earlier
    // font usable.
    ReleaseGlyphs();
    mTextColor = textColor;
    mBackgroundColor = backgroundColor;
    mKeyed = keyed ? 1 : 0;
    dc->SetBkColor(backgroundColor);
    dc->SetTextColor(textColor);

    LogFont logFont;
    // A negative height asks GDI for character height rather than cell height: 12 points at 96
    // dots per inch give -16.
    logFont.height = -MulDiv(pointSize, dc->GetDeviceCaps(LOGPIXELSY), 72);
    logFont.weight = weight > 0 ? weight : kNormalWeight;
    std::strncpy(logFont.faceName, mFaceName.GetText(), kFaceNameRoom);
    GdiObject* font = CreateFontIndirect(&logFont);
    GdiObject* previousFont = dc->SelectObject(font);

    const PixelFormat format = gRenderer.mBackBuffer->IsValid()
                                   ? gRenderer.mBackBuffer->mDesc.pixelFormat
                                   : MakeRgb565Format();
    for (int code = 0; code < kFontGlyphCount; ++code) {
        int width = 0, paddedWidth = 0, height = 0;
        const std::vector<std::uint8_t> pixels =
            RasteriseCharacter(*dc, static_cast<char>(code), width, paddedWidth, height);
        if (pixels.empty())
            continue;
        Surface* glyph = new Surface;
        if (!glyph->LoadFromPixels(pixels.data(), 3, paddedWidth, height, format,
                                   DDSCAPS_SYSTEMMEMORY, SurfaceSizeRules{})) {
            delete glyph;
            continue;
        }
        if (mKeyed)
            glyph->SetTransparentColor(static_cast<int>(ColorRefRed(backgroundColor)),
                                       static_cast<int>(ColorRefGreen(backgroundColor)),
                                       static_cast<int>(ColorRefBlue(backgroundColor)), 255);
        glyph->mRect.right = width; // blits leave the rounding columns out
        mGlyphs[code] = glyph;
    }
    // The font is deselected before its deletion below, because GDI objects must not be deleted
    // while selected into a context.
    if (previousFont)
        dc->SelectObject(previousFont);
    DeleteDC(dc);
    DeleteObject(font);
    mCreated = 1;
    return true;
}

const Surface* Font::GetGlyph(int character) const {
    return character >= 0 && character < kFontGlyphCount ? mGlyphs[character] : nullptr;
}

// Returns the advance in pixels. The mask folds a negative char into its byte value: -23 becomes
// 233, while -1 becomes 255, which has no glyph and returns 0.
int Font::DrawChar(int character, Surface& destination, int x, int y) {
    const int code = character & 255;
    if (code >= kFontGlyphCount || !mGlyphs[code])
        return 0;
    Surface& glyph = *mGlyphs[code];
    const int width = glyph.Width();
    glyph.BlitToRect(destination, Rect{x, y, x + width, y + glyph.Height()}, 0);
    return width;
}

int Font::DrawString(const char* text, int x, int y, Surface& destination) {
    if (!text)
        return 0;
    int total = 0;
    // The running total is also the pen offset: widths 7 and 9 from x = 100 draw at 100 and 107
    // and return 16.
    for (const char* c = text; *c; ++c)
        total += DrawChar(static_cast<unsigned char>(*c), destination, x + total, y);
    return total;
}
