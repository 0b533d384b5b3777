/*
 * Pictures come from the global renderer's bitmaps by name, go onto a target surface either cut to
 * its edges or stretched over it, and are given back afterwards. GetMenuBitmap and GetMenuTarget
 * can return null while the blits take references, so a caller has to check before drawing.
 */
#include "app/frontend/MenuPageDrawing.h"

#include "common/renderer/Renderer.h"
#include "common/renderer/Surface.h"

#include <algorithm>
#include <cmath>
#include <limits>

Surface* GetMenuBitmap(const char* fileName, bool keyed) {
    Surface* bitmap = gRenderer.GetBitmap(fileName, false);
    if (!bitmap || !bitmap->IsValid())
        return nullptr;
    // A bitmap that already has a colour key keeps it.
    if (keyed && !bitmap->mHasColorKey)
        bitmap->SetTransparentColor(kMenuKeyRed, kMenuKeyGreen, kMenuKeyBlue, 0);
    return bitmap;
}

void ReleaseMenuBitmap(Surface*& bitmap) {
    if (bitmap)
        gRenderer.ReleaseBitmap(bitmap);
    bitmap = nullptr;
}

Surface* GetMenuTarget() {
    Surface* target = gRenderer.mBackBuffer;
    return target && target->IsValid() ? target : nullptr;
}

void BlitClipped(Surface& picture, Surface& target, int32_t x, int32_t y) {
    // With x = -10, a picture 64 wide on a 640 wide target gets left 10 and right 64, so its
    // columns 10 to 63 land at x = 0.
    const int32_t left = std::max(0, -x), top = std::max(0, -y);
    const int32_t right = std::min(picture.Width(), target.Width() - x);
    const int32_t bottom = std::min(picture.Height(), target.Height() - y);
    if (left >= right || top >= bottom)
        return;
    picture.BlitNoScaleNoClipFromRect(platform::Rect{left, top, right, bottom}, target, x + left,
                                      y + top);
}

void StretchOver(Surface& picture, Surface& target) {
    picture.BlitToRect(target, platform::Rect{0, 0, target.Width(), target.Height()}, 0);
}

int32_t RoundToInt(double value) {
    // The clamp has to come before the cast, because converting a double outside the range of
    // int32_t is undefined.
    constexpr double kLimit = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(std::round(value), -kLimit, kLimit));
}
