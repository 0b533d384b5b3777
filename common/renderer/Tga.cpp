/*
 * Decodes a 32-bit true-colour Targa stream into top-down rows of four-byte pixels. Read checks
 * the header, skips the identification field, lets ReadColorMap move the stream past a colour map,
 * and only then has ReadPixelStream decode the image, since these parts follow one another in the
 * stream. Rows stored bottom-up are swapped at the end. The width and height are set last, so
 * after a failed Read they may not match mPixels.
 */
#include "common/renderer/Tga.h"

#include "common/renderer/ImageStream.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <new>

namespace {

constexpr int kHeaderSize = 18;
constexpr int kTrueColor = 2;
constexpr int kRunLengthOffset = 8;
constexpr int kTopDownBit = 0x20;
constexpr int kLargestDescriptor = 63; // above: interleaved rows

// File order blue, green, red, alpha; kept as alpha, blue, green, red.
void StorePixel(const std::uint8_t* file, std::uint8_t* out) {
    out[0] = file[3];
    out[1] = file[0];
    out[2] = file[1];
    out[3] = file[2];
}

} // namespace

// Run even though the pixels never index the map: its entries lie before the pixel data. A length
// of 0 passes only with type 0.
bool TGA::ReadColorMap(std::istream& stream, int type, int first, int length, int entryBits) {
    mColorMapLength = 0;
    if (length == 0)
        return type == 0;
    if (first != 0 || length > 256)
        return false;
    // Rounded up to whole bytes: 15 bits take 2 bytes and 24 take 3. The widths accepted below
    // keep this within the 4 bytes of entry.
    const int entryBytes = (entryBits + 7) / 8;
    if (entryBits != 15 && entryBits != 16 && entryBits != 24 && entryBits != 32)
        return false;
    for (int i = 0; i < length; ++i) {
        std::uint8_t entry[4] = {};
        if (!ReadBytes(stream, entry, static_cast<std::size_t>(entryBytes)))
            return false;
        if (entryBits == 24) { // kept as red, green, blue
            mColorMap[i][0] = entry[2];
            mColorMap[i][1] = entry[1];
            mColorMap[i][2] = entry[0];
        }
    }
    mColorMapLength = length;
    return true;
}

// Run-length packets may run on from one row into the next, so the whole image is decoded as
// one stream of pixels.
bool TGA::ReadPixelStream(std::istream& stream, std::uint8_t* out, std::int64_t pixels) {
    std::uint8_t file[4];
    std::int64_t done = 0;
    if (!mRunLength) {
        for (; done < pixels; ++done) {
            if (!ReadBytes(stream, file, 4))
                return false;
            StorePixel(file, out + done * 4);
        }
        return true;
    }
    while (done < pixels) {
        std::uint8_t header = 0;
        if (!ReadU8(stream, header))
            return false;
        // The low seven bits hold the count minus one: 0x83 repeats one pixel 4 times, 0x03 is
        // followed by 4 separate pixels. Limiting the count to the pixels still due keeps an
        // overlong last packet from writing past the end of out.
        const std::int64_t count = std::min<std::int64_t>((header & 127) + 1, pixels - done);
        if (header & 128) {
            if (!ReadBytes(stream, file, 4))
                return false;
            for (std::int64_t i = 0; i < count; ++i)
                StorePixel(file, out + (done + i) * 4);
        } else {
            for (std::int64_t i = 0; i < count; ++i) {
                if (!ReadBytes(stream, file, 4))
                    return false;
                StorePixel(file, out + (done + i) * 4);
            }
        }
        done += count;
    }
    return true;
}

bool TGA::Read(std::istream& stream) {
    std::uint8_t h[kHeaderSize];
    if (!ReadBytes(stream, h, kHeaderSize))
        return false;
    const int idLength = h[0];
    const int mapType = h[1];
    int imageType = h[2];
    // Two-byte fields come low byte first: 0x40 then 0x01 is 0x0140, or 320.
    const int mapFirst = h[3] | h[4] << 8;
    const int mapLength = h[5] | h[6] << 8;
    const int mapEntryBits = h[7];
    const int width = h[12] | h[13] << 8;
    const int height = h[14] | h[15] << 8;
    const int bits = h[16];
    const int descriptor = h[17];

    mBytesPerPixel = bits / 8;
    mBottomUp = (descriptor & kTopDownBit) == 0;
    if (mapType >= 2 || bits < 8 || bits % 8 != 0 || bits > 32 || descriptor > kLargestDescriptor)
        return false;
    // Type 10 becomes 2 with mRunLength set; 9 and 11 become 1 and 3 and are refused below.
    mRunLength = imageType > kRunLengthOffset;
    if (mRunLength)
        imageType -= kRunLengthOffset;
    if (imageType != kTrueColor || mBytesPerPixel != 4)
        return false;
    mRowKind = 3;
    if (!IsSaneImageSize(width, height))
        return false;
    if (!SkipBytes(stream, static_cast<std::uint64_t>(idLength)))
        return false;
    if (!ReadColorMap(stream, mapType, mapFirst, mapLength, mapEntryBits))
        return false;

    // The smallest file that could hold the pixels: one 5-byte packet per 128 pixels when coded.
    const std::int64_t pixels = std::int64_t(width) * height;
    // For 300 pixels this asks for 3 packets, 15 bytes, when coded and 1200 bytes when plain. A
    // stream that fails the check never reaches the allocation.
    const std::int64_t smallest = mRunLength ? (pixels + 127) / 128 * 5 : pixels * 4;
    if (!HasBytesLeft(stream, smallest))
        return false;

    try {
        mPixels.assign(static_cast<std::size_t>(pixels) * 4, 0);
    } catch (const std::bad_alloc&) {
        mPixels.clear();
        return false;
    }
    if (!ReadPixelStream(stream, mPixels.data(), pixels))
        return false;

    // Rows are exchanged from both ends inward: of 5 rows, 0 and 4 then 1 and 3 change places, and
    // row 2 stays.
    if (mBottomUp) {
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
        for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(mPixels.begin() + static_cast<std::ptrdiff_t>(top * rowBytes),
                             mPixels.begin() + static_cast<std::ptrdiff_t>((top + 1) * rowBytes),
                             mPixels.begin() + static_cast<std::ptrdiff_t>(bottom * rowBytes));
    }
    mWidth = width;
    mHeight = height;
    return true;
}
