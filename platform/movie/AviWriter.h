#pragma once
// Writes uncompressed AVI files of one video stream, the layout AviReader plays: frames of 16
// (x1r5g5b5), 24 or 32 bits a pixel, rows bottom-up, with an 'idx1' index for other players.

#include "platform/audio/RiffFile.h"
#include "platform/graphics/PixelFormat.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform::movie {

struct AviVideoFormat {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bitsPerPixel = 16;
    // Frames per second = rate / scale.
    std::uint32_t rate = 15;
    std::uint32_t scale = 1;
};

// Packs a picture (rows top-down, width × height pixels) into the stored layout of a frame.
std::vector<std::uint8_t> PackAviFrame(const std::vector<Rgba8>& pixels,
                                       const AviVideoFormat& format);

class AviWriter {
public:
    // The path is a game path. False for a format the reader would refuse or a file that
    // cannot be made.
    bool Create(std::string_view gamePath, const AviVideoFormat& format);
    // One frame in the stored layout (as PackAviFrame makes it).
    bool WriteFrame(const std::vector<std::uint8_t>& frame);
    // An empty chunk: the previous frame stays on screen for one more frame time.
    bool WriteRepeatedFrame();
    // Writes the index and the final counts and sizes, and closes the file.
    bool Finish();

private:
    bool WriteFrameChunk(const std::uint8_t* bytes, std::uint32_t size);
    bool WriteHeaders();
    bool WriteIndex();
    bool PatchField(std::uint64_t offset, std::uint32_t value);

    struct IndexEntry {
        std::uint32_t offset; // of the chunk header, from the 'movi' list type
        std::uint32_t size;
    };

    audio::RiffFile mFile;
    AviVideoFormat mFormat;
    std::uint32_t mFrameBytes = 0;
    audio::RiffChunk mRiff;
    audio::RiffChunk mMovie;
    std::uint64_t mMainHeader = 0;   // data offset of 'avih'
    std::uint64_t mStreamHeader = 0; // data offset of 'strh'
    std::vector<IndexEntry> mIndex;
    bool mFailed = false;
};

} // namespace platform::movie
