#pragma once
// The logo movie: the word QUORVANE, drawn from pen strokes, fades in letter by letter over a
// dark background, gets an underline and a passing gleam, holds, and fades out. Small frames,
// stretched to the screen when played.

#include "platform/graphics/PixelFormat.h"

#include <vector>

constexpr int kLogoWidth = 160;
constexpr int kLogoHeight = 120;
constexpr int kLogoFramesPerSecond = 15;
constexpr int kLogoFrameCount = 45; // three seconds

// Frame `index` (0 .. kLogoFrameCount - 1), rows top-down.
std::vector<platform::Rgba8> RenderLogoFrame(int index);
