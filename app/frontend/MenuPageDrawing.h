#pragma once
// Small drawing helpers of the front-end screens: pictures from the renderer's bitmaps, and
// blits that stay inside the target whatever the position.

#include <cstdint>

class Surface;

// The colour that the keyed front-end pictures (marker, bar fringe, briefing pictures) leave
// transparent: magenta.
constexpr int kMenuKeyRed = 255, kMenuKeyGreen = 0, kMenuKeyBlue = 255;

// The picture from the renderer's bitmaps, or null when there is none or it did not load.
// With `keyed` its key colour is set.
Surface* GetMenuBitmap(const char* fileName, bool keyed);
// Gives a picture from GetMenuBitmap back to the renderer's bitmaps.
void ReleaseMenuBitmap(Surface*& bitmap);

// The renderer's back buffer while it can be drawn on, else null.
Surface* GetMenuTarget();

// Blits the picture with its top-left corner at (x, y), cut to the target.
void BlitClipped(Surface& picture, Surface& target, int32_t x, int32_t y);
// Stretches the picture over the whole target.
void StretchOver(Surface& picture, Surface& target);

// Rounds to the nearest integer, halves away from zero.
int32_t RoundToInt(double value);
