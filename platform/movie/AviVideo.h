#pragma once
// What the player knows of an uncompressed AVI video stream once its headers have been checked:
// the frame layout, the frame rate and where each frame's pixels sit in the file.

#include "platform/movie/StreamTime.h"

#include <cstdint>
#include <vector>

namespace platform::movie {

constexpr std::uint32_t kMaxAviFrameSide = 4096;

struct AviFrameEntry {
    std::uint64_t offset = 0; // of the pixels in the file
    std::uint32_t size = 0;   // 0: nothing to show yet (an empty chunk before any picture)
};

struct AviVideo {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint16_t bitsPerPixel = 0; // 16 (x1r5g5b5), 24 (b, g, r) or 32 (b, g, r, x)
    bool bottomUp = true;         // rows stored from the bottom, as device-independent bitmaps are
    std::uint32_t stride = 0;     // bytes per stored row, a multiple of 4
    std::uint32_t frameBytes = 0; // stride × height
    // Frames per second = rate / scale.
    std::uint32_t rate = 0;
    std::uint32_t scale = 0;
    std::vector<AviFrameEntry> frames;

    std::uint64_t FrameCount() const { return frames.size(); }
    // The frame on screen at `time`; FrameCount() or more once the stream has ended.
    std::uint64_t FrameAt(StreamTime time) const;
    // The time at which the stream ends: the last frame has then been shown for its full length.
    StreamTime Duration() const;
};

} // namespace platform::movie
