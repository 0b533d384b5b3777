#pragma once
// Little-endian reads and writes for the image files, and the size limits every image header
// is checked against before it sizes a buffer.

#include <cstdint>
#include <iosfwd>

// Larger sides or pixel counts are refused as corrupt: no picture of the game comes near them.
constexpr std::int64_t kMaxImageSide = 8192;
constexpr std::int64_t kMaxImagePixels = std::int64_t(4096) * 4096;

// True when both sides are positive and within the limits.
bool IsSaneImageSize(std::int64_t width, std::int64_t height);

// False on a short read; the value is then unspecified.
bool ReadBytes(std::istream& stream, void* out, std::size_t count);
bool ReadU8(std::istream& stream, std::uint8_t& value);
bool ReadU16(std::istream& stream, std::uint16_t& value);
bool ReadU32(std::istream& stream, std::uint32_t& value);
bool ReadI32(std::istream& stream, std::int32_t& value);
bool SkipBytes(std::istream& stream, std::uint64_t count);

void WriteU16(std::ostream& stream, std::uint16_t value);
void WriteU32(std::ostream& stream, std::uint32_t value);

// Bytes from the current position to the end, or -1 when the stream cannot tell (not seekable).
std::int64_t BytesLeft(std::istream& stream);
// False only when the stream can tell that fewer than `needed` bytes remain.
bool HasBytesLeft(std::istream& stream, std::int64_t needed);
