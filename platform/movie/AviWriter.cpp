/*
 * Writes an AVI file front to back: headers, then one chunk per frame, then the index. Create must
 * succeed first, because it writes the headers and leaves the 'movi' list open for the frame calls
 * to append to. Each frame chunk adds an entry to an in-memory index, which Finish writes out once
 * the list is closed. The frame count is unknown until then, so the headers hold zero for it and
 * their file offsets are kept for patching. A failed chunk write sets a sticky flag that makes the
 * remaining calls fail.
 */
#include "platform/movie/AviWriter.h"

#include "platform/movie/AviLayout.h"
#include "platform/movie/AviVideo.h"
#include "platform/movie/LittleEndian.h"

namespace platform::movie {

namespace {

// 16-bit frames are x1r5g5b5.
void StorePixel(std::uint8_t* out, const Rgba8& c, std::uint16_t bitsPerPixel) {
    if (bitsPerPixel == 16) {
        WriteLe16(out, std::uint16_t(PackPixel(PixelKind::Rgb555, c)));
        return;
    }
    // 24 and 32 bits share the blue, green, red byte order; the fourth byte of a 32-bit pixel is
    // unused and stays 0.
    out[0] = c.b;
    out[1] = c.g;
    out[2] = c.r;
    if (bitsPerPixel == 32)
        out[3] = 0;
}

bool WriteWord(audio::RiffFile& file, std::uint32_t value) {
    std::uint8_t bytes[4];
    WriteLe32(bytes, value);
    return file.Write(bytes, 4) == 4;
}

// Opens a LIST chunk of the given type.
bool CreateList(audio::RiffFile& file, audio::RiffChunk& list, std::uint32_t type) {
    list = {kFourCCList};
    // The list type is written as the first four bytes of the list's data, so the subchunks start
    // right after it.
    return file.CreateChunk(list, false) && WriteWord(file, type);
}

// Writes a whole chunk; `dataOffset`, when given, receives where its data starts.
bool WriteChunk(audio::RiffFile& file, std::uint32_t id, const std::uint8_t* data,
                std::uint32_t size, std::uint64_t* dataOffset = nullptr) {
    audio::RiffChunk chunk{id};
    if (!file.CreateChunk(chunk, false))
        return false;
    if (dataOffset)
        *dataOffset = file.Tell();
    // An empty chunk skips the write, so `data` may then be null. Ascend closes the chunk, and the
    // next one is created beside it, not inside it.
    return (size == 0 || file.Write(data, std::int32_t(size)) == std::int32_t(size)) &&
           file.Ascend(chunk);
}

// The limits keep later arithmetic in range: the largest frame, 4096 × 4096 at 32 bits, is
// 67108864 bytes, which fits the signed 32-bit size WriteChunk passes on. A nonzero rate and scale
// keep WriteHeaders from dividing by zero.
bool IsWritable(const AviVideoFormat& f) {
    return f.width > 0 && f.width <= kMaxAviFrameSide && f.height > 0 &&
           f.height <= kMaxAviFrameSide &&
           (f.bitsPerPixel == 16 || f.bitsPerPixel == 24 || f.bitsPerPixel == 32) && f.rate > 0 &&
           f.scale > 0;
}

} // namespace

std::vector<std::uint8_t> PackAviFrame(const std::vector<Rgba8>& pixels,
                                       const AviVideoFormat& format) {
    const std::uint64_t stride = AviStride(format.width, format.bitsPerPixel);
    // Zero-filled, so row padding is 0: three 24-bit pixels take 9 bytes of a 12-byte row. A
    // picture with too few pixels is returned as this all-zero frame.
    std::vector<std::uint8_t> frame(stride * format.height, 0);
    if (pixels.size() < std::uint64_t(format.width) * format.height)
        return frame;
    const std::uint32_t pixelBytes = format.bitsPerPixel / 8u;
    for (std::uint32_t y = 0; y < format.height; ++y) {
        // Source row 0 goes to the last stored row: with a height of 3 it lands at 2 × stride.
        std::uint8_t* row = frame.data() + (format.height - 1 - y) * stride; // bottom-up
        const Rgba8* source = pixels.data() + std::uint64_t(y) * format.width;
        for (std::uint32_t x = 0; x < format.width; ++x)
            StorePixel(row + x * pixelBytes, source[x], format.bitsPerPixel);
    }
    return frame;
}

bool AviWriter::Create(std::string_view gamePath, const AviVideoFormat& format) {
    // Clears what an earlier movie left behind, so the same writer can be used again.
    mFailed = false;
    mIndex.clear();
    if (!IsWritable(format) || !mFile.Open(gamePath, audio::RiffOpenMode::Create))
        return false;
    mFormat = format;
    mFrameBytes = std::uint32_t(AviStride(format.width, format.bitsPerPixel) * format.height);
    if (!WriteHeaders()) {
        mFile.Close();
        return false;
    }
    return true;
}

bool AviWriter::WriteHeaders() {
    mRiff = {};
    mRiff.formType = kFourCCAvi;
    if (!mFile.CreateChunk(mRiff, true))
        return false;

    audio::RiffChunk headerList;
    if (!CreateList(mFile, headerList, kFourCCHeaderList))
        return false;

    std::uint8_t main[kMainHeaderSize] = {};
    // Both rates are multiplied in 64 bits before dividing, and round down. At 15 frames a second
    // this is 66666 microseconds; with frames of 153600 bytes the next field is 2304000.
    WriteLe32(main + kMainMicroSecPerFrame,
              std::uint32_t(std::uint64_t(mFormat.scale) * 1'000'000 / mFormat.rate));
    WriteLe32(main + kMainMaxBytesPerSec,
              std::uint32_t(std::uint64_t(mFrameBytes) * mFormat.rate / mFormat.scale));
    WriteLe32(main + kMainFlags, kMainHasIndex);
    WriteLe32(main + kMainStreams, 1);
    WriteLe32(main + kMainSuggestedBufferSize, mFrameBytes);
    WriteLe32(main + kMainWidth, mFormat.width);
    WriteLe32(main + kMainHeight, mFormat.height);
    if (!WriteChunk(mFile, kFourCCMainHeader, main, sizeof main, &mMainHeader))
        return false;

    audio::RiffChunk streamList;
    if (!CreateList(mFile, streamList, kFourCCStreamList))
        return false;
    std::uint8_t stream[kStreamHeaderSize] = {};
    WriteLe32(stream + kStreamType, kFourCCVideo);
    WriteLe32(stream + kStreamHandler, kFourCCDib);
    WriteLe32(stream + kStreamScale, mFormat.scale);
    WriteLe32(stream + kStreamRate, mFormat.rate);
    WriteLe32(stream + kStreamSuggestedBufferSize, mFrameBytes);
    WriteLe32(stream + kStreamQuality, 0xFFFFFFFFu);
    WriteLe16(stream + kStreamFrameRight, std::uint16_t(mFormat.width));
    WriteLe16(stream + kStreamFrameBottom, std::uint16_t(mFormat.height));
    if (!WriteChunk(mFile, kFourCCStreamHeader, stream, sizeof stream, &mStreamHeader))
        return false;

    std::uint8_t info[kBitmapInfoSize] = {};
    WriteLe32(info + kBitmapSize, kBitmapInfoSize);
    WriteLe32(info + kBitmapWidth, mFormat.width);
    WriteLe32(info + kBitmapHeight, mFormat.height); // positive: bottom-up rows
    WriteLe16(info + kBitmapPlanes, 1);
    WriteLe16(info + kBitmapBitCount, mFormat.bitsPerPixel);
    WriteLe32(info + kBitmapCompression, kBitmapUncompressed);
    WriteLe32(info + kBitmapSizeImage, mFrameBytes);
    // Lists close from the inside out: the stream list lies within the header list.
    if (!WriteChunk(mFile, kFourCCStreamFormat, info, sizeof info) || !mFile.Ascend(streamList) ||
        !mFile.Ascend(headerList))
        return false;

    // Left open on purpose: frame chunks go inside this list until Finish ascends from it.
    return CreateList(mFile, mMovie, kFourCCMovieList);
}

bool AviWriter::WriteFrameChunk(const std::uint8_t* bytes, std::uint32_t size) {
    if (mFailed || !mFile.IsOpen())
        return false;
    // Taken before the chunk is created, so it points at the chunk's header. The first frame gets
    // 4, the list type being the four bytes before it.
    const std::uint64_t offset = mFile.Tell() - mMovie.dataOffset;
    if (!WriteChunk(mFile, AviFrameChunkId(0), bytes, size)) {
        // A partly written chunk may now be in the file, so no more frames are accepted and Finish
        // reports failure.
        mFailed = true;
        return false;
    }
    mIndex.push_back({std::uint32_t(offset), size});
    return true;
}

bool AviWriter::WriteFrame(const std::vector<std::uint8_t>& frame) {
    // A frame of the wrong size is refused before anything is written, so the movie can still go
    // on.
    if (frame.size() != mFrameBytes)
        return false;
    return WriteFrameChunk(frame.data(), mFrameBytes);
}

bool AviWriter::WriteRepeatedFrame() {
    return WriteFrameChunk(nullptr, 0);
}

bool AviWriter::WriteIndex() {
    std::vector<std::uint8_t> index(mIndex.size() * kIndexEntrySize);
    for (std::size_t i = 0; i < mIndex.size(); ++i) {
        std::uint8_t* entry = index.data() + i * kIndexEntrySize;
        WriteLe32(entry, AviFrameChunkId(0));
        // A repeated frame has no picture of its own, so it isn't marked as a key frame.
        WriteLe32(entry + 4, mIndex[i].size ? kIndexKeyFrame : 0);
        WriteLe32(entry + 8, mIndex[i].offset);
        WriteLe32(entry + 12, mIndex[i].size);
    }
    return WriteChunk(mFile, kFourCCIndex, index.data(), std::uint32_t(index.size()));
}

bool AviWriter::PatchField(std::uint64_t offset, std::uint32_t value) {
    return mFile.Seek(offset) && WriteWord(mFile, value);
}

bool AviWriter::Finish() {
    if (!mFile.IsOpen())
        return false;
    const auto frames = std::uint32_t(mIndex.size());
    // The order matters: the 'movi' list must close before the index is written beside it, and the
    // RIFF chunk closes after both. Patching comes last because it moves the file position back
    // into the headers.
    bool written = !mFailed && mFile.Ascend(mMovie) && WriteIndex() && mFile.Ascend(mRiff);
    written = written && PatchField(mMainHeader + kMainTotalFrames, frames) &&
              PatchField(mStreamHeader + kStreamLength, frames);
    // Close comes first in the expression so that the file is closed even when an earlier step
    // failed.
    return mFile.Close() && written;
}

} // namespace platform::movie
