#pragma once
// Targa files as the game's textures use them: true-colour images of 32 bits a pixel (alpha
// included), plain (type 2) or run-length coded (type 10), either row order.

#include <cstdint>
#include <iosfwd>
#include <vector>

class TGA {
public:
    TGA() = default;
    virtual ~TGA() = default;

    // False for anything but a complete 32-bit true-colour image.
    bool Read(std::istream& stream);

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    // Top-down rows; each pixel is the bytes alpha, blue, green, red.
    const std::uint8_t* GetPixels() const { return mPixels.data(); }

    std::vector<std::uint8_t> mPixels;
    int mWidth = 0;
    int mHeight = 0;
    int mRowKind = 0; // 3: true colour
    int mBytesPerPixel = 0;
    bool mRunLength = false;
    bool mBottomUp = false;
    std::uint8_t mColorMap[256][4] = {};
    int mColorMapLength = 0;

private:
    bool ReadColorMap(std::istream& stream, int type, int first, int length, int entryBits);
    bool ReadPixelStream(std::istream& stream, std::uint8_t* out, std::int64_t pixels);
};
