#pragma once
// The names and field offsets of the AVI container, shared by the reader and the writer.

#include "platform/audio/RiffFile.h"

#include <cstdint>

namespace platform::movie {

using audio::MakeFourCC;

constexpr std::uint32_t kFourCCAvi = MakeFourCC('A', 'V', 'I', ' ');
constexpr std::uint32_t kFourCCList = MakeFourCC('L', 'I', 'S', 'T');
constexpr std::uint32_t kFourCCHeaderList = MakeFourCC('h', 'd', 'r', 'l');
constexpr std::uint32_t kFourCCMainHeader = MakeFourCC('a', 'v', 'i', 'h');
constexpr std::uint32_t kFourCCStreamList = MakeFourCC('s', 't', 'r', 'l');
constexpr std::uint32_t kFourCCStreamHeader = MakeFourCC('s', 't', 'r', 'h');
constexpr std::uint32_t kFourCCStreamFormat = MakeFourCC('s', 't', 'r', 'f');
constexpr std::uint32_t kFourCCMovieList = MakeFourCC('m', 'o', 'v', 'i');
constexpr std::uint32_t kFourCCRecordList = MakeFourCC('r', 'e', 'c', ' ');
constexpr std::uint32_t kFourCCIndex = MakeFourCC('i', 'd', 'x', '1');
constexpr std::uint32_t kFourCCVideo = MakeFourCC('v', 'i', 'd', 's');
constexpr std::uint32_t kFourCCDib = MakeFourCC('D', 'I', 'B', ' ');

// Main header ('avih'): 56 bytes.
constexpr std::uint32_t kMainHeaderSize = 56;
constexpr std::uint32_t kMainMicroSecPerFrame = 0;
constexpr std::uint32_t kMainMaxBytesPerSec = 4;
constexpr std::uint32_t kMainFlags = 12;
constexpr std::uint32_t kMainTotalFrames = 16;
constexpr std::uint32_t kMainStreams = 24;
constexpr std::uint32_t kMainSuggestedBufferSize = 28;
constexpr std::uint32_t kMainWidth = 32;
constexpr std::uint32_t kMainHeight = 36;
constexpr std::uint32_t kMainHasIndex = 0x10;

// Stream header ('strh'): 56 bytes, of which the last 8 (the frame rectangle) are optional.
constexpr std::uint32_t kStreamHeaderSize = 56;
constexpr std::uint32_t kStreamHeaderRequired = 48;
constexpr std::uint32_t kStreamType = 0;
constexpr std::uint32_t kStreamHandler = 4;
constexpr std::uint32_t kStreamScale = 20;
constexpr std::uint32_t kStreamRate = 24;
constexpr std::uint32_t kStreamLength = 32;
constexpr std::uint32_t kStreamSuggestedBufferSize = 36;
constexpr std::uint32_t kStreamQuality = 40;
constexpr std::uint32_t kStreamFrameRight = 52;
constexpr std::uint32_t kStreamFrameBottom = 54;

// Stream format of a video stream ('strf'): a 40-byte bitmap information header.
constexpr std::uint32_t kBitmapInfoSize = 40;
constexpr std::uint32_t kBitmapSize = 0;
constexpr std::uint32_t kBitmapWidth = 4;
constexpr std::uint32_t kBitmapHeight = 8;
constexpr std::uint32_t kBitmapPlanes = 12;
constexpr std::uint32_t kBitmapBitCount = 14;
constexpr std::uint32_t kBitmapCompression = 16;
constexpr std::uint32_t kBitmapSizeImage = 20;
constexpr std::uint32_t kBitmapUncompressed = 0; // BI_RGB

// Old-style index entries ('idx1'): id, flags, offset from the 'movi' list type, size.
constexpr std::uint32_t kIndexEntrySize = 16;
constexpr std::uint32_t kIndexKeyFrame = 0x10;

// Bytes per stored row of a frame: rows are padded to whole 32-bit words.
constexpr std::uint64_t AviStride(std::uint64_t width, std::uint64_t bitsPerPixel) {
    return (width * bitsPerPixel + 31) / 32 * 4;
}

// The chunk id of a stream's uncompressed frames: two decimal digits of the stream number,
// then "db".
constexpr std::uint32_t AviFrameChunkId(std::uint32_t stream) {
    return MakeFourCC(char('0' + stream / 10 % 10), char('0' + stream % 10), 'd', 'b');
}

} // namespace platform::movie
