#pragma once
// The one in-memory form of every image on its way into a surface: 16-bit pixels (RGB565 for
// BMP sources, ARGB4444 for Targa sources), optionally with an 8-bit palettised twin. The RSB
// cache file stores exactly this form.

#include "common/renderer/ImagePalette.h"
#include "foundation/Color.h"

#include <cstdint>
#include <iosfwd>
#include <vector>

class BMP;
class TGA;

struct UnpackedPixel {
    int r = 0, g = 0, b = 0, a = 0;
};

class ImageConverter {
public:
    // RGB565 (bit counts 5, 6, 5, 0); with the palette flag also the palettised form. False for
    // an image that was not read or cannot be held.
    bool FromBMP(const BMP& bmp, bool palette);
    // ARGB4444 (bit counts 4, 4, 4, 4); with the palette flag also the palettised form.
    bool FromTGA(const TGA& tga, bool palette);

    // Shrinks in place by box filtering; false for a size larger than the current one or
    // not positive. With keyed set, a block holding the transparent colour becomes that colour.
    bool Resample(int width, int height, bool keyed, Color transparent);

    // True only for a complete file with sane sizes and a known pixel layout; a failed read
    // leaves the image as it was.
    bool ReadRSB(std::istream& stream);
    bool WriteRSB(std::ostream& stream) const;

    std::uint16_t PackPixel(int r, int g, int b, int a) const;
    UnpackedPixel UnpackPixel(std::uint16_t pixel) const;
    void SetBitCounts(int red, int green, int blue, int alpha);

    bool IsArgb4444() const {
        return mRedBits == 4 && mGreenBits == 4 && mBlueBits == 4 && mAlphaBits == 4;
    }
    bool IsRgb565() const {
        return mRedBits == 5 && mGreenBits == 6 && mBlueBits == 5 && mAlphaBits == 0;
    }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    bool IsPalettised() const { return mPalettised != 0; }
    const std::uint16_t* GetRow(int y) const {
        return mPixels.data() + std::size_t(y) * std::size_t(mWidth);
    }
    const std::uint8_t* GetIndexRow(int y) const {
        return mIndices.data() + std::size_t(y) * std::size_t(mWidth);
    }
    const ImagePalette& GetPalette() const { return mPalette; }
    // Sets a plain image (tests and generated pictures).
    void SetPixels(int width, int height, const std::vector<std::uint16_t>& pixels);

private:
    // Pixels of 3 (blue, green, red) or 4 (alpha, blue, green, red) bytes.
    bool Convert(const std::uint8_t* source, int bytesPerPixel, int width, int height,
                 bool argb4444, bool palette);
    void RebuildIndices();

    std::uint32_t mLeadingWord = 0;
    int mWidth = 0;
    int mHeight = 0;
    std::int32_t mPalettised = 0;
    ImagePalette mPalette;
    int mRedBits = 5, mGreenBits = 6, mBlueBits = 5, mAlphaBits = 0;
    std::vector<std::uint16_t> mPixels;
    std::vector<std::uint8_t> mIndices;
};
