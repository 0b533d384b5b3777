#pragma once
// The three menu fonts (small, medium, large) as the menu pages, the loading screen and the
// briefing measure and draw them. Each wraps the font manager's bitmap font; while no font is
// loaded (no renderer yet, or a missing font file) it measures by the font's cell size, so
// pages are laid out the same with or without a display.

#include <cstdint>

class BitmapFont;
class Surface;

class MenuFont {
public:
    MenuFont() = default;
    MenuFont(BitmapFont* font, int32_t cellWidth, int32_t cellHeight)
        : mFont(font), mCellWidth(cellWidth), mCellHeight(cellHeight) {}

    int32_t GetHeight() const;
    int32_t GetCharWidth(int character) const;
    int32_t GetStringWidth(const char* text) const;
    // Draws clipped to maxWidth x maxHeight; nothing without a loaded font. Returns the width.
    int32_t DrawString(const char* text, int32_t x, int32_t y, int32_t maxWidth, int32_t maxHeight,
                       Surface& target, uint32_t colour) const;
    // The same inside a one-pixel dark outline, so that the text reads on whatever the world
    // behind the menus shows (bright grass, sky).
    int32_t DrawOutlined(const char* text, int32_t x, int32_t y, int32_t maxWidth,
                         int32_t maxHeight, Surface& target, uint32_t colour) const;

private:
    bool IsUsable() const;

    BitmapFont* mFont = nullptr; // not owned
    int32_t mCellWidth = 0;
    int32_t mCellHeight = 0;
};

struct MenuFonts {
    static constexpr int kCount = 3;

    // The font manager's current small, medium and large fonts, with the cell sizes of the
    // fonts chosen for this screen width.
    static MenuFonts ForScreen(int32_t screenWidth);
    // Cell sizes alone, as for a display without fonts.
    static MenuFonts Nominal(int32_t screenWidth);

    // Menu font 0, 1 or 2; any other index gives font 0.
    const MenuFont& Get(int index) const { return fonts[index >= 0 && index < kCount ? index : 0]; }

    MenuFont fonts[kCount];
};
