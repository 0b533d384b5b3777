/*
 * Hands out bitmap fonts built on shared font bitmaps and publishes three of them through global
 * pointers. The first reference to a slot fetches its bitmap from the renderer's bitmap manager
 * and the last release gives it back, so that manager must exist before this one is constructed.
 */
#include "common/renderer/FontManager.h"

#include "common/renderer/BitmapFont.h"
#include "common/renderer/BitmapManager.h"
#include "common/renderer/Renderer.h"
#include "common/renderer/Surface.h"

const BitmapFontSpec kBitmapFonts[kBitmapFontCount] = {
    {"qtfont6.bmp", 9, 6, 32, 126, 1, 4, 0},
    {"qtfont13.bmp", 9, 13, 32, 126, 2, 4, 0},
    {"qtfont30.bmp", 17, 30, 32, 126, 2, 10, 1},
    {"qtfont55.bmp", 34, 55, 32, 126, 1, 18, 1},
};

BitmapFont* gSmallFont = nullptr;
BitmapFont* gMediumFont = nullptr;
BitmapFont* gLargeFont = nullptr;

namespace {
constexpr int kFullScreenWidth = 640;
const char* const kFontDirectory = ".\\Fonts\\";
} // namespace

FontManager::FontManager(int screenWidth) {
    // Must be set before the Get calls below, which return null while it is zero.
    mActive = 1;
    for (int i = 0; i < kBitmapFontCount; ++i)
        mSlots[i].mName = kBitmapFonts[i].fileName;
    // A width of 640 selects slots 1, 2 and 3; any other width selects 0, 1 and 2.
    const int base = screenWidth == kFullScreenWidth ? 1 : 0;
    mSmallIndex = base;
    mMediumIndex = base + 1;
    mLargeIndex = base + 2;
    gSmallFont = Get(mSmallIndex);
    gMediumFont = Get(mMediumIndex);
    gLargeFont = Get(mLargeIndex);
}

FontManager::~FontManager() {
    // The fonts go first, since they were built on the bitmaps that the loop below gives back.
    delete gSmallFont;
    delete gMediumFont;
    delete gLargeFont;
    gSmallFont = gMediumFont = gLargeFont = nullptr;
    for (int i = 0; i < kBitmapFontCount; ++i)
        while (mSlots[i].mReferences > 0)
            Release(i);
    // Cleared last, because Release does nothing once it is zero and the loop above would never
    // end.
    mActive = 0;
}

BitmapFont* FontManager::Get(int index) {
    if (!mActive || index < 0 || index >= kBitmapFontCount || !gRenderer.mBitmapManager)
        return nullptr;
    Slot& slot = mSlots[index];
    const BitmapFontSpec& layout = kBitmapFonts[index];
    if (slot.mReferences == 0)
        slot.mBitmap = gRenderer.mBitmapManager->Get(String(kFontDirectory) + layout.fileName);
    BitmapFont* font = new BitmapFont(*slot.mBitmap);
    if (font->Load(layout.cellWidth, layout.cellHeight, layout.first, layout.last, kFontInkColor,
                   kFontEmptyColor, layout.flag)) {
        font->SetSpacing(layout.spacing);
        font->SetFirstCharWidth(layout.firstCharWidth);
    }
    // Counted even if Load fails, as the caller receives a font either way and owes one Release.
    ++slot.mReferences;
    return font;
}

void FontManager::Release(int index) {
    if (!mActive || index < 0 || index >= kBitmapFontCount)
        return;
    Slot& slot = mSlots[index];
    if (slot.mReferences <= 0)
        return;
    if (--slot.mReferences == 0) {
        if (gRenderer.mBitmapManager && slot.mBitmap)
            gRenderer.mBitmapManager->Release(slot.mBitmap);
        slot.mBitmap = nullptr;
    }
}

int FontManager::GetReferenceCount(int index) const {
    return index >= 0 && index < kBitmapFontCount ? mSlots[index].mReferences : 0;
}
