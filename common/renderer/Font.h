#pragma once
// A system font rasterised once into one small surface a character, drawn by blitting those.

#include "common/renderer/Surface.h"
#include "foundation/String.h"
#include "platform/graphics/Gdi.h"

#include <cstdint>

constexpr int kFontGlyphCount = 255;

class Font {
public:
    explicit Font(const char* faceName);
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

    // Rasterises every character 0..254; colours are COLORREF values. False only without a
    // device context.
    bool Create(int pointSize, platform::ColorRef textColor, platform::ColorRef backgroundColor,
                bool keyed, int weight = 500);
    int DrawChar(int character, Surface& destination, int x, int y);
    int DrawString(const char* text, int x, int y, Surface& destination);
    bool IsCreated() const { return mCreated != 0; }
    const Surface* GetGlyph(int character) const;

    String mFaceName;
    std::uint8_t mCreated = 0;
    platform::ColorRef mTextColor = 0;
    platform::ColorRef mBackgroundColor = 0;
    std::uint8_t mKeyed = 0;
    Surface* mGlyphs[kFontGlyphCount] = {};

private:
    void ReleaseGlyphs();
};
