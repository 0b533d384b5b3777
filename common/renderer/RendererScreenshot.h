#pragma once
// The screenshot's file image: a 24-bit BMP of the view, converted from the back buffer's
// 16-bit pixels.

#include "platform/graphics/DrawTypes.h"

#include <cstdint>
#include <vector>

struct ScreenshotSource {
    const uint8_t* pixels = nullptr; // locked back-buffer memory; null gives black pixels
    int32_t pitch = 0;               // bytes a row
    int32_t width = 0;               // the surface's size in pixels
    int32_t height = 0;
    platform::PixelFormat format;
};

// The whole file: headers, then rows bottom-up as blue, green, red, each row viewWidth rounded
// up to a multiple of 4 pixels wide. Pixels outside the surface are written black.
std::vector<uint8_t> BuildScreenshotBmp(const ScreenshotSource& source, int32_t viewWidth,
                                        int32_t viewHeight);
