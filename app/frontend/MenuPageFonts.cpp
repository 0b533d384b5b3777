/*
 * Menu text is measured and drawn through three wrappers, bound to the live fonts by ForScreen or
 * to none by Nominal. Measuring asks the bitmap font and falls back to the cell size from
 * kBitmapFonts; drawing has no fallback and returns 0. The loaded state is tested on each call, so
 * a wrapper made before its font loads starts using it without being rebuilt.
 */
#include "app/frontend/MenuPageFonts.h"

#include "common/renderer/BitmapFont.h"
#include "common/renderer/FontManager.h"

#include <cstring>

namespace {

// The menu fonts are the font manager's fonts 1 to 3 on a 640-wide screen, 0 to 2 below.
int FirstFontIndex(int32_t screenWidth) {
    return screenWidth == 640 ? 1 : 0;
}

MenuFonts MakeFonts(int32_t screenWidth, BitmapFont* small, BitmapFont* medium, BitmapFont* large) {
    BitmapFont* const fonts[MenuFonts::kCount] = {small, medium, large};
    const int first = FirstFontIndex(screenWidth);
    MenuFonts result;
    for (int i = 0; i < MenuFonts::kCount; ++i) {
        // On a 640-wide screen the medium font (i = 1) takes entry 2 of the table, on any other
        // width entry 1.
        const BitmapFontSpec& spec = kBitmapFonts[first + i];
        result.fonts[i] = MenuFont(fonts[i], spec.cellWidth, spec.cellHeight);
    }
    return result;
}

} // namespace

bool MenuFont::IsUsable() const {
    return mFont && mFont->IsLoaded();
}

int32_t MenuFont::GetHeight() const {
    return IsUsable() ? mFont->GetHeight() : mCellHeight;
}

int32_t MenuFont::GetCharWidth(int character) const {
    return IsUsable() ? mFont->GetCharWidth(character) : mCellWidth;
}

int32_t MenuFont::GetStringWidth(const char* text) const {
    if (!text)
        return 0;
    if (IsUsable())
        return mFont->GetStringWidth(text);
    // Every character counts as one full cell: five characters in a cell 8 wide measure 40.
    return static_cast<int32_t>(std::strlen(text)) * mCellWidth;
}

int32_t MenuFont::DrawString(const char* text, int32_t x, int32_t y, int32_t maxWidth,
                             int32_t maxHeight, Surface& target, uint32_t colour) const {
    if (!IsUsable() || !text || maxWidth <= 0 || maxHeight <= 0)
        return 0;
    return mFont->DrawString(text, x, y, maxWidth, maxHeight, target, colour);
}

int32_t MenuFont::DrawOutlined(const char* text, int32_t x, int32_t y, int32_t maxWidth,
                               int32_t maxHeight, Surface& target, uint32_t colour) const {
    constexpr uint32_t kOutline = 0;
    constexpr int32_t kAround[][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {1, 1}};
    // The outline copies go first so that the coloured text covers their middle and leaves just
    // the edge visible.
    for (const auto& offset : kAround)
        DrawString(text, x + offset[0], y + offset[1], maxWidth, maxHeight, target, kOutline);
    return DrawString(text, x, y, maxWidth, maxHeight, target, colour);
}

MenuFonts MenuFonts::ForScreen(int32_t screenWidth) {
    return MakeFonts(screenWidth, gSmallFont, gMediumFont, gLargeFont);
}

MenuFonts MenuFonts::Nominal(int32_t screenWidth) {
    return MakeFonts(screenWidth, nullptr, nullptr, nullptr);
}
