#pragma once
// The pixel formats the layer knows, and conversions between them and 8-bit channels.

#include "platform/graphics/DrawTypes.h"

#include <cstdint>

namespace platform {

enum class PixelKind : std::uint8_t {
    Unknown,
    Rgb565,
    Rgb555,
    Argb4444,
    Argb1555,
    Z16,
    Pal8,
    Pal4,
};

PixelFormat MakeRgb565Format();
PixelFormat MakeRgb555Format();
PixelFormat MakeArgb4444Format();
PixelFormat MakeArgb1555Format();
PixelFormat MakeZBufferFormat(std::uint32_t bits);
PixelFormat MakePalettedFormat(std::uint32_t bits); // 8 or 4

// Classifies a format by its flags and masks; anything the layer cannot store is Unknown.
PixelKind ClassifyFormat(const PixelFormat& format);
std::uint32_t BytesPerPixel(PixelKind kind); // 0 for packed 4-bit
bool HasAlpha(PixelKind kind);

// 8-bit channels of a 16-bit pixel (alpha 255 for formats without alpha).
struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
};
Rgba8 UnpackPixel(PixelKind kind, std::uint32_t pixel);
std::uint32_t PackPixel(PixelKind kind, Rgba8 c);

inline std::uint16_t PackRgb565(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return static_cast<std::uint16_t>(((r & 0xF8u) << 8) | ((g & 0xFCu) << 3) | (b >> 3));
}
inline std::uint8_t Expand5(std::uint32_t v) {
    return static_cast<std::uint8_t>((v << 3) | (v >> 2));
}
inline std::uint8_t Expand6(std::uint32_t v) {
    return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}
inline std::uint8_t Expand4(std::uint32_t v) {
    return static_cast<std::uint8_t>(v * 17);
}

} // namespace platform
