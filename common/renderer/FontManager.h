#pragma once
// The four bitmap fonts of ".\Fonts\": each font bitmap is shared by reference count, and the
// three fonts the interface uses (small, medium, large) are chosen by screen width.

#include "foundation/String.h"

#include <cstdint>

class BitmapFont;
class Surface;

constexpr int kBitmapFontCount = 4;

struct BitmapFontSpec {
    const char* fileName;
    int cellWidth, cellHeight, first, last, spacing, firstCharWidth;
    std::uint8_t flag;
};
// qtfont6, qtfont13, qtfont30, qtfont55.
extern const BitmapFontSpec kBitmapFonts[kBitmapFontCount];
constexpr std::uint32_t kFontInkColor = 0x8000FF; // red 128, green 0, blue 255
constexpr std::uint32_t kFontEmptyColor = 0x000000;

class FontManager {
public:
    // Loads the small, medium and large fonts for this screen width.
    explicit FontManager(int screenWidth);
    virtual ~FontManager();
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    // A new font on the shared bitmap of slot `index`, or null; the caller owns the font and
    // gives the slot back with Release.
    BitmapFont* Get(int index);
    void Release(int index);
    int GetReferenceCount(int index) const;

    struct Slot {
        String mName;
        std::int32_t mReferences = 0;
        Surface* mBitmap = nullptr; // belongs to the bitmap manager
        std::int32_t mReserved = 0;
    };

    std::uint8_t mActive = 0;
    Slot mSlots[kBitmapFontCount];
    int mSmallIndex = -1, mMediumIndex = -1, mLargeIndex = -1;
};

extern BitmapFont* gSmallFont;
extern BitmapFont* gMediumFont;
extern BitmapFont* gLargeFont;
