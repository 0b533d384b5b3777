/*
 * Reads BMP data into top-down, unpadded rows and writes images from rows already in file order.
 * Read goes strictly forward through file header, info header, palette and pixels, checking each
 * before relying on it, and sets mLoaded only at the end. SetImage24 fills the same members in the
 * layout Write expects, so the pair turns a picture in memory into a file.
 */
#include "common/renderer/Bmp.h"

#include "common/renderer/ImageStream.h"

#include <cstring>
#include <istream>
#include <new>
#include <ostream>

namespace {

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kLargestInfoHeader = 124; // later header versions only add fields

// Fields are read one by one because the file packs them into 14 bytes, while the struct may have
// padding after its 16-bit type.
bool ReadFileHeader(std::istream& stream, BitmapFileHeader& h) {
    return ReadU16(stream, h.type) && ReadU32(stream, h.size) && ReadU16(stream, h.reserved1) &&
           ReadU16(stream, h.reserved2) && ReadU32(stream, h.offBits);
}

bool ReadInfoHeader(std::istream& stream, platform::BitmapInfoHeader& h) {
    return ReadU32(stream, h.size) && ReadI32(stream, h.width) && ReadI32(stream, h.height) &&
           ReadU16(stream, h.planes) && ReadU16(stream, h.bitCount) &&
           ReadU32(stream, h.compression) && ReadU32(stream, h.sizeImage) &&
           ReadI32(stream, h.xPelsPerMeter) && ReadI32(stream, h.yPelsPerMeter) &&
           ReadU32(stream, h.clrUsed) && ReadU32(stream, h.clrImportant);
}

std::int64_t PaddedRowBytes(std::int64_t rowBytes) {
    // Rounds up to a multiple of four: 15 becomes 16, and 16 stays 16.
    return (rowBytes + 3) & ~std::int64_t(3);
}

} // namespace

// A failure can leave headers, palette or pixels partly filled, so callers must go by the result
// before using them.
int BMP::Read(std::istream& stream) {
    if (!stream.good() || stream.peek() == std::istream::traits_type::eof())
        return kReadBadHeader;
    if (!ReadFileHeader(stream, mFileHeader) || !ReadInfoHeader(stream, mInfoHeader))
        return kReadBadHeader;
    platform::BitmapInfoHeader& info = mInfoHeader;
    if (info.planes != 1)
        return kReadBadHeader;
    if (info.bitCount != 8 && info.bitCount != 24)
        return kReadBadBitCount;
    if (info.compression != 0)
        return kReadCompressed;
    // Bottom-up files only: a negative height (top-down file) is refused like any bad size.
    if (!IsSaneImageSize(info.width, info.height))
        return kReadBadSize;
    // The palette or pixels are read from where the header ends, so extra header fields have to be
    // stepped over: a size of 124 skips 84 bytes.
    if (info.size > kInfoHeaderSize && info.size <= kLargestInfoHeader &&
        !SkipBytes(stream, info.size - kInfoHeaderSize))
        return kReadTruncated;

    const std::int64_t width = info.width, height = info.height;
    const std::int64_t bytesPerPixel = info.bitCount == 8 ? 1 : 3;
    // This only needs to tell below whether rows are padded. A 24-bit row of 5 pixels counts as 24
    // bytes here, more than its 15, so padding applies; one of 4 pixels counts as exactly 12, so
    // none does.
    if (info.sizeImage == 0)
        info.sizeImage =
            static_cast<std::uint32_t>(height * ((width + 3) & ~std::int64_t(3)) * bytesPerPixel);

    if (info.bitCount == 8) {
        if (info.clrUsed > 256)
            return kReadBadSize;
        // A count of zero stands for the full 256 colours. With fewer, the entries after them stay
        // zero, so pixels that index them still find defined values.
        mPaletteCount = info.clrUsed == 0 ? 256 : static_cast<std::int32_t>(info.clrUsed);
        std::memset(mPalette, 0, sizeof mPalette);
        if (!ReadBytes(stream, mPalette, static_cast<std::size_t>(mPaletteCount) * 4))
            return kReadTruncated;
    } else {
        mPaletteCount = 0;
    }

    // Rows carry their padding only when the stated image size leaves room for it.
    const std::int64_t rowBytes = width * bytesPerPixel;
    // For two 24-bit rows of 5 pixels, a stated size of 32 gives 16 bytes a row and so 1 byte of
    // padding; a size of 30 gives 15 and none.
    const std::int64_t padding =
        std::int64_t(info.sizeImage) / height > rowBytes ? PaddedRowBytes(rowBytes) - rowBytes : 0;
    // The last row may lack its padding, so two rows of 15 + 1 bytes need only 31. Testing this
    // before the allocation keeps a short file with a large stated size from claiming the memory.
    if (!HasBytesLeft(stream, height * (rowBytes + padding) - padding))
        return kReadTruncated;

    try {
        mPixels.assign(static_cast<std::size_t>(rowBytes * height), 0);
    } catch (const std::bad_alloc&) {
        mPixels.clear();
        return kReadNoMemory;
    }
    for (std::int64_t i = 0; i < height; ++i) {
        // The file starts with the bottom row: with a height of 3, the first row read goes to row
        // 2.
        std::uint8_t* row = mPixels.data() + (height - 1 - i) * rowBytes;
        if (!ReadBytes(stream, row, static_cast<std::size_t>(rowBytes)))
            return kReadTruncated;
        if (padding && i + 1 < height && !SkipBytes(stream, static_cast<std::uint64_t>(padding)))
            return kReadTruncated;
    }
    mLoaded = true;
    return kReadOk;
}

// mPixels goes out untouched, so its rows must already be bottom-up and padded, as SetImage24
// leaves them; Read leaves them top-down and unpadded.
int BMP::Write(std::ostream& stream) const {
    if (!stream.good())
        return 1;
    const BitmapFileHeader& f = mFileHeader;
    WriteU16(stream, f.type);
    WriteU32(stream, f.size);
    WriteU16(stream, f.reserved1);
    WriteU16(stream, f.reserved2);
    WriteU32(stream, f.offBits);
    const platform::BitmapInfoHeader& h = mInfoHeader;
    WriteU32(stream, h.size);
    WriteU32(stream, static_cast<std::uint32_t>(h.width));
    WriteU32(stream, static_cast<std::uint32_t>(h.height));
    WriteU16(stream, h.planes);
    WriteU16(stream, h.bitCount);
    WriteU32(stream, h.compression);
    WriteU32(stream, h.sizeImage);
    WriteU32(stream, static_cast<std::uint32_t>(h.xPelsPerMeter));
    WriteU32(stream, static_cast<std::uint32_t>(h.yPelsPerMeter));
    WriteU32(stream, h.clrUsed);
    WriteU32(stream, h.clrImportant);
    if (h.bitCount == 8 && mPaletteCount > 0)
        stream.write(reinterpret_cast<const char*>(mPalette),
                     static_cast<std::streamsize>(mPaletteCount > 256 ? 256 : mPaletteCount) * 4);
    stream.write(reinterpret_cast<const char*>(mPixels.data()),
                 static_cast<std::streamsize>(mPixels.size()));
    // Stream errors persist, so this one test covers the writes before it.
    return stream.good() ? 0 : 1;
}

// The source must hold width * height * 3 bytes with no gaps between rows, and neither size may be
// negative.
void BMP::SetImage24(int width, int height, const std::uint8_t* topDownBgr) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    const std::size_t padded = static_cast<std::size_t>(PaddedRowBytes(std::int64_t(rowBytes)));
    // Filling with zeros first gives the padding bytes their value, since the copies below write
    // only the pixel bytes.
    mPixels.assign(padded * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y)
        std::memcpy(mPixels.data() + static_cast<std::size_t>(height - 1 - y) * padded,
                    topDownBgr + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    mInfoHeader = platform::BitmapInfoHeader{};
    mInfoHeader.width = width;
    mInfoHeader.height = height;
    mInfoHeader.bitCount = 24;
    mInfoHeader.sizeImage = static_cast<std::uint32_t>(mPixels.size());
    mFileHeader = BitmapFileHeader{};
    // The pixels follow 14 bytes of file header and 40 of info header. A 5 by 2 image has 32 bytes
    // of rows, so its file size is 54 + 32 = 86.
    mFileHeader.offBits = 14 + kInfoHeaderSize;
    mFileHeader.size = mFileHeader.offBits + mInfoHeader.sizeImage;
    mPaletteCount = 0;
    mLoaded = true;
}
