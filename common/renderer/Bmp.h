#pragma once
// Windows BMP files: uncompressed 8-bit (palette) and 24-bit images. Reading gives top-down rows
// without padding; writing puts out the headers and the rows exactly as the caller laid them out
// (SetImage24 lays out a 24-bit image).

#include "platform/graphics/Gdi.h"

#include <cstdint>
#include <iosfwd>
#include <vector>

struct BitmapFileHeader {
    std::uint16_t type = 0x4D42; // "BM"
    std::uint32_t size = 0;
    std::uint16_t reserved1 = 0, reserved2 = 0;
    std::uint32_t offBits = 54;
};

class BMP {
public:
    // Results of Read.
    enum : int {
        kReadOk = 0,
        kReadBadHeader = 1,   // at the end of the stream already, short header, or planes not 1
        kReadBadBitCount = 2, // neither 8 nor 24 bits a pixel
        kReadCompressed = 3,
        kReadNoMemory = 4,
        kReadBadSize = 5,   // a size that is zero, negative, huge or inconsistent
        kReadTruncated = 6, // the file ends before its pixels do
    };

    int Read(std::istream& stream);
    // 0, or 1 when the stream is not good.
    int Write(std::ostream& stream) const;

    // Sets the headers and the file-order (bottom-up, padded) rows of a 24-bit image from
    // top-down rows of blue, green, red bytes.
    void SetImage24(int width, int height, const std::uint8_t* topDownBgr);

    int GetWidth() const { return mInfoHeader.width; }
    int GetHeight() const { return mInfoHeader.height; }
    int GetBitCount() const { return mInfoHeader.bitCount; }
    int GetBytesPerPixel() const { return mInfoHeader.bitCount == 8 ? 1 : 3; }
    bool IsLoaded() const { return mLoaded; }
    // After Read: top-down rows, one index (8-bit) or blue, green, red (24-bit) a pixel.
    const std::uint8_t* GetPixels() const { return mPixels.data(); }
    // Entry i as blue, green, red, reserved.
    const std::uint8_t* GetPaletteEntry(int i) const { return mPalette[i & 255]; }

    BitmapFileHeader mFileHeader;
    platform::BitmapInfoHeader mInfoHeader;
    std::int32_t mPaletteCount = 0;
    std::uint8_t mPalette[256][4] = {};
    std::vector<std::uint8_t> mPixels;
    bool mLoaded = false;
};
