/*
 * Reads and writes little-endian numbers on binary streams, and checks sizes before a loader
 * relies on them. The readers build on ReadBytes and return false on a short read, while the
 * writers return nothing, so their caller tests the stream afterwards.
 */
#include "common/renderer/ImageStream.h"

#include <istream>
#include <ostream>

bool IsSaneImageSize(std::int64_t width, std::int64_t height) {
    // The sides are limited before they are multiplied, so the 64-bit product stays small whatever
    // a file claims.
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

bool ReadBytes(std::istream& stream, void* out, std::size_t count) {
    if (count == 0)
        return stream.good();
    stream.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
    // Judged by the bytes received, so a partial read fails, although those bytes are already in
    // the buffer.
    return stream.gcount() == static_cast<std::streamsize>(count);
}

bool ReadU8(std::istream& stream, std::uint8_t& value) {
    return ReadBytes(stream, &value, 1);
}

bool ReadU16(std::istream& stream, std::uint16_t& value) {
    std::uint8_t b[2];
    if (!ReadBytes(stream, b, 2))
        return false;
    value = static_cast<std::uint16_t>(b[0] | b[1] << 8);
    return true;
}

bool ReadU32(std::istream& stream, std::uint32_t& value) {
    std::uint8_t b[4];
    if (!ReadBytes(stream, b, 4))
        return false;
    // Each byte is widened to unsigned before the shift, so a top byte of 128 or more does not
    // reach a sign bit.
    value = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
            std::uint32_t(b[3]) << 24;
    return true;
}

bool ReadI32(std::istream& stream, std::int32_t& value) {
    std::uint32_t raw = 0;
    if (!ReadU32(stream, raw))
        return false;
    value = static_cast<std::int32_t>(raw);
    return true;
}

// Skips by reading, since a seek could pass the end of a short file without an error.
bool SkipBytes(std::istream& stream, std::uint64_t count) {
    char sink[256];
    while (count > 0) {
        const std::size_t piece =
            count < sizeof sink ? static_cast<std::size_t>(count) : sizeof sink;
        if (!ReadBytes(stream, sink, piece))
            return false;
        count -= piece;
    }
    return true;
}

void WriteU16(std::ostream& stream, std::uint16_t value) {
    const char b[2] = {static_cast<char>(value & 255), static_cast<char>(value >> 8)};
    stream.write(b, 2);
}

void WriteU32(std::ostream& stream, std::uint32_t value) {
    const char b[4] = {static_cast<char>(value & 255), static_cast<char>((value >> 8) & 255),
                       static_cast<char>((value >> 16) & 255), static_cast<char>(value >> 24)};
    stream.write(b, 4);
}

std::int64_t BytesLeft(std::istream& stream) {
    if (!stream.good())
        return -1;
    const std::istream::pos_type here = stream.tellg();
    if (here == std::istream::pos_type(-1))
        return -1;
    stream.seekg(0, std::ios::end);
    const std::istream::pos_type end = stream.tellg();
    stream.seekg(here);
    if (end == std::istream::pos_type(-1) || !stream.good()) {
        // A failed seek sets error bits that would block later reads, so they are cleared before
        // going back.
        stream.clear();
        stream.seekg(here);
        return -1;
    }
    return static_cast<std::int64_t>(end - here);
}

bool HasBytesLeft(std::istream& stream, std::int64_t needed) {
    const std::int64_t left = BytesLeft(stream);
    // An unknown length counts as enough, which leaves a short stream to be caught by the reads
    // themselves.
    return left < 0 || left >= needed;
}
