#pragma once
// Pixel work behind Surface: size rules, box resampling of memory images, and writing images
// into locked surface memory in whatever format the surface has.

#include "common/renderer/ImagePalette.h"
#include "common/renderer/Surface.h"

#include <cstdint>
#include <vector>

class ImageConverter;

// When `from` source cells are shared out over `to` destination cells (fewer), the first source
// cell of destination cell `i`; cell i covers [BlockStart(i), BlockStart(i + 1)).
inline int BlockStart(int i, int from, int to) {
    return static_cast<int>(std::int64_t(i) * from / to);
}

// Calls visit(x, y, x0, x1, y0, y1) for every cell of a newWidth x newHeight image made from a
// width x height one, with the source block [x0, x1) x [y0, y1) that the cell covers.
template <typename Visit>
void ForEachBlock(int width, int height, int newWidth, int newHeight, Visit visit) {
    for (int y = 0; y < newHeight; ++y) {
        const int y0 = BlockStart(y, height, newHeight), y1 = BlockStart(y + 1, height, newHeight);
        for (int x = 0; x < newWidth; ++x)
            visit(x, y, BlockStart(x, width, newWidth), BlockStart(x + 1, width, newWidth), y0, y1);
    }
}

// Divides by the shrink divisor, then applies the power-of-two, square and min/max rules.
// Sides never drop below 1.
void ApplySizeRules(int width, int height, const SurfaceSizeRules& rules, int& outWidth,
                    int& outHeight);

// The pixel value of an 8-bit-a-channel colour in a true-colour format.
std::uint32_t PackChannels(const PixelFormatInfo& info, int r, int g, int b, int a);

// Counts the pixels of a locked surface equal to a value (by whole pixels of its depth).
std::int64_t CountPixelsEqualTo(const std::uint8_t* bits, const platform::SurfaceDesc& desc,
                                std::uint32_t value);

// Shrinks a memory image by box filtering; false (nothing written) when asked to enlarge.
bool ResampleBox(const std::uint8_t* pixels, int bytesPerPixel, int width, int height, int newWidth,
                 int newHeight, std::vector<std::uint8_t>& out);

// A 16-bit image into a 16-bit surface of any channel layout. True when the image's alpha
// pixels were copied unchanged (ARGB4444 into ARGB4444).
bool WriteImageRows(const ImageConverter& image, std::uint8_t* bits,
                    const platform::SurfaceDesc& desc);
// The palettised form of an image into an 8-bit or 4-bit surface.
void WriteIndexRows(const ImageConverter& image, std::uint8_t* bits,
                    const platform::SurfaceDesc& desc);

// A memory image (3 or 4 bytes a pixel) into a true-colour surface; false for a depth other
// than 8, 16, 24 or 32 bits.
bool WriteTrueColorPixels(const std::uint8_t* pixels, int bytesPerPixel, int width, int height,
                          std::uint8_t* bits, const platform::SurfaceDesc& desc);
// A memory image into a palettised surface, building its palette.
void WritePalettisedPixels(const std::uint8_t* pixels, int bytesPerPixel, int width, int height,
                           std::uint8_t* bits, const platform::SurfaceDesc& desc,
                           ImagePalette& palette);
