// The RSB cache file: the converted 16-bit image (and its palettised twin) as it stands in
// memory, so that later runs skip decoding and palette building.

#include "common/renderer/ImageConverter.h"
#include "common/renderer/ImageStream.h"

#include <istream>
#include <new>
#include <ostream>
#include <vector>

// ReadRSB expects exactly this order: leading word, width, height, palettised flag, then the
// palette and indices if flagged, the four bit counts and the pixels. A change here needs the same
// change there.
bool ImageConverter::WriteRSB(std::ostream& stream) const {
    if (!stream.good())
        return false;
    WriteU32(stream, mLeadingWord);
    WriteU32(stream, static_cast<std::uint32_t>(mWidth));
    WriteU32(stream, static_cast<std::uint32_t>(mHeight));
    WriteU32(stream, static_cast<std::uint32_t>(mPalettised));
    if (mPalettised) {
        for (std::uint32_t color : mPalette.colors)
            WriteU32(stream, color);
        stream.write(reinterpret_cast<const char*>(mIndices.data()),
                     static_cast<std::streamsize>(mIndices.size()));
    }
    WriteU32(stream, static_cast<std::uint32_t>(mRedBits));
    WriteU32(stream, static_cast<std::uint32_t>(mGreenBits));
    WriteU32(stream, static_cast<std::uint32_t>(mBlueBits));
    WriteU32(stream, static_cast<std::uint32_t>(mAlphaBits));
    // Pixels go out low byte first whatever the machine's byte order: 0xF81F is written as 1F F8.
    std::vector<char> bytes(mPixels.size() * 2);
    for (std::size_t i = 0; i < mPixels.size(); ++i) {
        bytes[i * 2] = static_cast<char>(mPixels[i] & 255);
        bytes[i * 2 + 1] = static_cast<char>(mPixels[i] >> 8);
    }
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed write leaves the stream in a failed state, so this one check covers all the writes
    // above.
    return stream.good();
}

// Everything is read into a separate converter and moved into this one at the end, so a failed
// read leaves the image as it was, though the stream has advanced.
bool ImageConverter::ReadRSB(std::istream& stream) {
    std::uint32_t leading = 0, width = 0, height = 0, palettised = 0;
    if (!ReadU32(stream, leading) || !ReadU32(stream, width) || !ReadU32(stream, height) ||
        !ReadU32(stream, palettised))
        return false;
    // The size has to pass before it is multiplied and used for allocation.
    if (!IsSaneImageSize(width, height))
        return false;
    const std::size_t count = std::size_t(width) * height;
    // Bytes that must follow the header: 1024 for the palette plus one index a pixel if
    // palettised, 16 for the four bit counts and two a pixel. A palettised 64 by 64 image needs
    // 1024 + 4096 + 16 + 8192 = 13328. Checking this first means a truncated file fails before its
    // buffers are allocated.
    const std::int64_t rest =
        (palettised ? 1024 + std::int64_t(count) : 0) + 16 + std::int64_t(count) * 2;
    if (!HasBytesLeft(stream, rest))
        return false;

    ImageConverter read;
    try {
        read.mPixels.resize(count);
        if (palettised)
            read.mIndices.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (palettised) {
        for (std::uint32_t& color : read.mPalette.colors)
            if (!ReadU32(stream, color))
                return false;
        // The count is not stored in the file; the full table is read every time, so it is 256.
        read.mPalette.count = 256;
        if (!ReadBytes(stream, read.mIndices.data(), count))
            return false;
    }
    std::int32_t bits[4];
    for (std::int32_t& b : bits)
        if (!ReadI32(stream, b))
            return false;
    read.SetBitCounts(bits[0], bits[1], bits[2], bits[3]);
    // Only these two pixel layouts are accepted; other bit counts reject the file.
    if (!read.IsRgb565() && !read.IsArgb4444())
        return false;
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(count * 2);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!ReadBytes(stream, bytes.data(), bytes.size()))
        return false;
    for (std::size_t i = 0; i < count; ++i)
        read.mPixels[i] = static_cast<std::uint16_t>(bytes[i * 2] | bytes[i * 2 + 1] << 8);
    read.mLeadingWord = leading;
    read.mWidth = static_cast<int>(width);
    read.mHeight = static_cast<int>(height);
    // Any nonzero flag in the file is stored as 1.
    read.mPalettised = palettised ? 1 : 0;
    *this = std::move(read);
    return true;
}
