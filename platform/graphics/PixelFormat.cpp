/*
 * Describes pixel formats as flags and masks, recognises such descriptions again, and converts
 * single pixels to and from 8-bit channels. The Make functions produce what ClassifyFormat reduces
 * to a PixelKind, and the remaining functions switch on that kind alone. Everything here is
 * stateless.
 */
#include "platform/graphics/PixelFormat.h"

namespace platform {

namespace {
PixelFormat MakeRgbFormat(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
    PixelFormat f;
    f.flags = DDPF_RGB | (a ? DDPF_ALPHAPIXELS : 0u);
    f.rgbBitCount = 16;
    f.rBitMask = r;
    f.gBitMask = g;
    f.bBitMask = b;
    f.rgbAlphaBitMask = a;
    return f;
}
} // namespace

PixelFormat MakeRgb565Format() {
    return MakeRgbFormat(0xF800, 0x07E0, 0x001F, 0);
}
PixelFormat MakeRgb555Format() {
    return MakeRgbFormat(0x7C00, 0x03E0, 0x001F, 0);
}
PixelFormat MakeArgb4444Format() {
    return MakeRgbFormat(0x0F00, 0x00F0, 0x000F, 0xF000);
}
PixelFormat MakeArgb1555Format() {
    return MakeRgbFormat(0x7C00, 0x03E0, 0x001F, 0x8000);
}

PixelFormat MakeZBufferFormat(std::uint32_t bits) {
    PixelFormat f;
    f.flags = DDPF_ZBUFFER;
    f.rgbBitCount = bits;
    return f;
}

PixelFormat MakePalettedFormat(std::uint32_t bits) {
    PixelFormat f;
    // Any count other than 4 gets the 8-bit palette flag, while rgbBitCount keeps the number as
    // passed.
    f.flags = DDPF_RGB | (bits == 4 ? DDPF_PALETTEINDEXED4 : DDPF_PALETTEINDEXED8);
    f.rgbBitCount = bits;
    return f;
}

// The order of tests matters: paletted formats carry DDPF_RGB as well, so their flags are checked
// before bit count and colour masks are considered.
PixelKind ClassifyFormat(const PixelFormat& f) {
    if (f.flags & DDPF_ZBUFFER)
        return f.rgbBitCount == 16 ? PixelKind::Z16 : PixelKind::Unknown;
    if (f.flags & DDPF_PALETTEINDEXED8)
        return PixelKind::Pal8;
    if (f.flags & DDPF_PALETTEINDEXED4)
        return PixelKind::Pal4;
    if (f.rgbBitCount != 16)
        return PixelKind::Unknown;
    // The alpha mask counts only when its flag is set, so a leftover mask in a format without
    // alpha does no harm.
    const std::uint32_t alpha = (f.flags & DDPF_ALPHAPIXELS) ? f.rgbAlphaBitMask : 0;
    if (f.rBitMask == 0xF800 && f.gBitMask == 0x07E0 && f.bBitMask == 0x001F && alpha == 0)
        return PixelKind::Rgb565;
    // Both 555 kinds share these colour masks and only alpha tells them apart; a mask such as
    // 0x4000 gives Unknown.
    if (f.rBitMask == 0x7C00 && f.gBitMask == 0x03E0 && f.bBitMask == 0x001F)
        return alpha == 0x8000 ? PixelKind::Argb1555
               : alpha == 0    ? PixelKind::Rgb555
                               : PixelKind::Unknown;
    if (f.rBitMask == 0x0F00 && f.gBitMask == 0x00F0 && f.bBitMask == 0x000F && alpha == 0xF000)
        return PixelKind::Argb4444;
    return PixelKind::Unknown;
}

std::uint32_t BytesPerPixel(PixelKind kind) {
    switch (kind) {
    case PixelKind::Pal8:
        return 1;
    case PixelKind::Pal4:
    case PixelKind::Unknown:
        return 0;
    default:
        return 2;
    }
}

bool HasAlpha(PixelKind kind) {
    return kind == PixelKind::Argb4444 || kind == PixelKind::Argb1555;
}

// Widening repeats a channel's top bits in the low ones, so full intensity reaches 255: in 565,
// 0xF81F gives red 31, which becomes 248 | 7 = 255, green 0 and blue 255. Kinds without direct
// colour come back as opaque black.
Rgba8 UnpackPixel(PixelKind kind, std::uint32_t p) {
    switch (kind) {
    case PixelKind::Rgb565:
        return {Expand5((p >> 11) & 31), Expand6((p >> 5) & 63), Expand5(p & 31), 255};
    case PixelKind::Rgb555:
        return {Expand5((p >> 10) & 31), Expand5((p >> 5) & 31), Expand5(p & 31), 255};
    case PixelKind::Argb1555:
        return {Expand5((p >> 10) & 31), Expand5((p >> 5) & 31), Expand5(p & 31),
                static_cast<std::uint8_t>((p & 0x8000) ? 255 : 0)};
    case PixelKind::Argb4444:
        return {Expand4((p >> 8) & 15), Expand4((p >> 4) & 15), Expand4(p & 15),
                Expand4((p >> 12) & 15)};
    default:
        return {0, 0, 0, 255};
    }
}

// Low bits are cut off, not rounded, so a 565 or 4444 pixel that was unpacked packs to the same
// value again.
std::uint32_t PackPixel(PixelKind kind, Rgba8 c) {
    switch (kind) {
    case PixelKind::Rgb565:
        return PackRgb565(c.r, c.g, c.b);
    case PixelKind::Rgb555:
        return ((c.r >> 3u) << 10) | ((c.g >> 3u) << 5) | (c.b >> 3u);
    case PixelKind::Argb1555:
        // One bit of alpha is left, split at the middle: 127 becomes transparent, 128 opaque.
        return (c.a >= 128 ? 0x8000u : 0u) | ((c.r >> 3u) << 10) | ((c.g >> 3u) << 5) | (c.b >> 3u);
    case PixelKind::Argb4444:
        return ((c.a >> 4u) << 12) | ((c.r >> 4u) << 8) | ((c.g >> 4u) << 4) | (c.b >> 4u);
    default:
        return 0;
    }
}

} // namespace platform
