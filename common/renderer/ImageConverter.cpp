/*
 * Converts loaded images to 16-bit pixels, 565 for BMP and 4444 for TGA, with an optional
 * 256-colour palette and index per pixel. Both loaders check their source and feed one conversion
 * routine; resampling then averages the stored pixels and refreshes the indices. The current bit
 * counts decide how pixels are packed and unpacked, so they must match the stored data.
 */
#include "common/renderer/ImageConverter.h"

#include "common/renderer/Bmp.h"
#include "common/renderer/ImagePixels.h"
#include "common/renderer/ImageStream.h"
#include "common/renderer/Tga.h"

#include <new>

namespace {

// Drops the low bits of each channel: 255, 128, 64 becomes 31, 32, 8, which packs to 0xFC08.
std::uint16_t Pack565(int r, int g, int b) {
    return static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
}

// Alpha takes the top four bits: red 128, green 64, blue 32 with alpha 255 packs to 0xF842.
std::uint16_t Pack4444(int r, int g, int b, int a) {
    return static_cast<std::uint16_t>((a & 0xF0) << 8 | (r >> 4) << 8 | (g >> 4) << 4 | b >> 4);
}

} // namespace

bool ImageConverter::FromBMP(const BMP& bmp, bool palette) {
    if (!bmp.IsLoaded() || !IsSaneImageSize(bmp.GetWidth(), bmp.GetHeight()))
        return false;
    const std::size_t pixels = std::size_t(bmp.GetWidth()) * std::size_t(bmp.GetHeight());
    if (bmp.GetBitCount() == 24) {
        if (bmp.mPixels.size() < pixels * 3)
            return false;
        return Convert(bmp.GetPixels(), 3, bmp.GetWidth(), bmp.GetHeight(), false, palette);
    }
    if (bmp.GetBitCount() != 8 || bmp.mPixels.size() < pixels)
        return false;
    // Indexed images go through their palette to three bytes a pixel first.
    std::vector<std::uint8_t> bgr;
    try {
        bgr.resize(pixels * 3);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* entry = bmp.GetPaletteEntry(bmp.mPixels[i]);
        bgr[i * 3] = entry[0];
        bgr[i * 3 + 1] = entry[1];
        bgr[i * 3 + 2] = entry[2];
    }
    return Convert(bgr.data(), 3, bmp.GetWidth(), bmp.GetHeight(), false, palette);
}

bool ImageConverter::FromTGA(const TGA& tga, bool palette) {
    if (!IsSaneImageSize(tga.GetWidth(), tga.GetHeight()) ||
        tga.mPixels.size() < std::size_t(tga.GetWidth()) * std::size_t(tga.GetHeight()) * 4)
        return false;
    return Convert(tga.GetPixels(), 4, tga.GetWidth(), tga.GetHeight(), true, palette);
}

bool ImageConverter::Convert(const std::uint8_t* source, int bytesPerPixel, int width, int height,
                             bool argb4444, bool palette) {
    const std::size_t count = std::size_t(width) * std::size_t(height);
    std::vector<std::uint16_t> pixels;
    std::vector<std::uint8_t> indices;
    // Both buffers are allocated before any member changes, so running out of memory leaves the
    // previous image intact.
    try {
        pixels.resize(count);
        if (palette)
            indices.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Gives 0 for three-byte pixels and 1 for four-byte ones, so the same reads of blue, green and
    // red serve both layouts.
    const int offset = bytesPerPixel - 3; // the leading alpha byte of four-byte pixels
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = source + i * std::size_t(bytesPerPixel);
        const int b = p[offset], g = p[offset + 1], r = p[offset + 2];
        pixels[i] = argb4444 ? Pack4444(r, g, b, offset ? p[0] : 255) : Pack565(r, g, b);
    }
    if (palette)
        BuildPalette(source, bytesPerPixel, static_cast<std::int64_t>(count), 256, indices.data(),
                     mPalette);
    mLeadingWord = 0;
    mWidth = width;
    mHeight = height;
    mPixels.swap(pixels);
    mIndices.swap(indices);
    mPalettised = palette ? 1 : 0;
    if (argb4444)
        SetBitCounts(4, 4, 4, 4);
    else
        SetBitCounts(5, 6, 5, 0);
    return true;
}

// Keeps the current bit counts, so the pixels must already be in that format. A short vector is
// filled up with zeros and a long one is cut to width * height.
void ImageConverter::SetPixels(int width, int height, const std::vector<std::uint16_t>& pixels) {
    mWidth = width;
    mHeight = height;
    mPixels = pixels;
    mPixels.resize(std::size_t(width) * std::size_t(height));
    mIndices.clear();
    mPalettised = 0;
}

void ImageConverter::SetBitCounts(int red, int green, int blue, int alpha) {
    mRedBits = red;
    mGreenBits = green;
    mBlueBits = blue;
    mAlphaBits = alpha;
}

std::uint16_t ImageConverter::PackPixel(int r, int g, int b, int a) const {
    if (IsRgb565())
        return Pack565(r, g, b);
    return Pack4444(r, g, b, a);
}

// Scales channels back without filling the low bits, so full 565 red returns as 248, not 255.
// Packing it again gives the same word. The 565 format has no alpha and reports 0.
UnpackedPixel ImageConverter::UnpackPixel(std::uint16_t p) const {
    if (IsRgb565())
        return {(p >> 11) * 8, ((p >> 5) & 63) * 4, (p & 31) * 8, 0};
    return {((p >> 8) & 15) * 16, ((p >> 4) & 15) * 16, (p & 15) * 16, (p >> 12) * 16};
}

// Shrinks or keeps the size; a larger target on either axis is refused.
bool ImageConverter::Resample(int width, int height, bool keyed, Color transparent) {
    if (width <= 0 || height <= 0 || width > mWidth || height > mHeight)
        return false;
    // Packed like the stored pixels so that whole words compare; colours that differ only in the
    // dropped bits therefore count as the key too.
    const std::uint16_t key = PackPixel(transparent.GetRed(), transparent.GetGreen(),
                                        transparent.GetBlue(), transparent.GetAlpha());
    std::vector<std::uint16_t> result;
    try {
        result.resize(std::size_t(width) * std::size_t(height));
    } catch (const std::bad_alloc&) {
        return false;
    }
    ForEachBlock(mWidth, mHeight, width, height, [&](int x, int y, int x0, int x1, int y0, int y1) {
        int r = 0, g = 0, b = 0, a = 0, count = 0;
        for (int sy = y0; sy < y1; ++sy) {
            for (int sx = x0; sx < x1; ++sx) {
                const std::uint16_t p = GetRow(sy)[sx];
                if (keyed && p == key) {
                    count = -1; // a block that holds the key stays keyed
                    break;
                }
                const UnpackedPixel u = UnpackPixel(p);
                r += u.r;
                g += u.g;
                b += u.b;
                a += u.a;
                ++count;
            }
            // The break above leaves only the inner loop; this one ends the block.
            if (count < 0)
                break;
        }
        // An empty block also becomes the key, which avoids a division by zero. Averages round
        // down: reds 240 and 224 give 232, stored as 14.
        result[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
            count <= 0 ? key : PackPixel(r / count, g / count, b / count, a / count);
    });
    // Swapped in only now, because every block reads its source rows from the old pixels and old
    // width.
    mPixels.swap(result);
    mWidth = width;
    mHeight = height;
    if (mPalettised)
        RebuildIndices();
    return true;
}

// The palette stays as it was built; each averaged pixel is matched to its nearest entry, and
// index 0 stands in when none is found.
void ImageConverter::RebuildIndices() {
    mIndices.assign(mPixels.size(), 0);
    for (std::size_t i = 0; i < mPixels.size(); ++i) {
        const UnpackedPixel u = UnpackPixel(mPixels[i]);
        const int nearest = NearestPaletteEntry(
            mPalette, std::uint32_t(u.r) << 16 | std::uint32_t(u.g) << 8 | std::uint32_t(u.b));
        mIndices[i] = static_cast<std::uint8_t>(nearest < 0 ? 0 : nearest);
    }
}
