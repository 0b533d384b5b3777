#pragma once
// The primary video stream of a multimedia stream: tells the frame format and makes the
// samples that frames are decoded into.

#include "platform/graphics/DirectDraw.h"
#include "platform/movie/MediaStream.h"

#include <cstdint>
#include <memory>

namespace platform::movie {

struct MovieSource;
class DirectDrawStreamSample;

class DirectDrawMediaStream : public MediaStream {
public:
    // `draw` makes the samples' own surfaces; null: the stream opens a display driver itself.
    DirectDrawMediaStream(std::shared_ptr<MovieSource> source, DirectDraw* draw);

    MediaPurpose GetPurpose() const override { return MediaPurpose::PrimaryVideo; }
    HResult QueryInterface(DirectDrawMediaStream** out) override;

    // The frame size and the pixel format samples get; `format->size` must be 108.
    // MS_E_NOTINIT until a file is open.
    HResult GetFormat(SurfaceDesc* format) const;
    // Chooses the pixel format of the samples made afterwards: 16-bit colour formats only, and
    // a width and height (when given) equal to the frame's.
    HResult SetFormat(const SurfaceDesc* format);
    // A sample drawing into `surface` (16-bit colour) within `rect` (null: all of it), stretched
    // as needed; with a null surface the stream makes one of the frame's size in its format.
    HResult CreateSample(DrawSurface* surface, const Rect* rect, std::uint32_t flags,
                         DirectDrawStreamSample** out);

private:
    ~DirectDrawMediaStream() override;
    HResult CreateOwnSurface(DrawSurface** out);

    std::shared_ptr<MovieSource> mSource;
    DirectDraw* mDraw = nullptr; // holds a reference
    PixelFormat mPixelFormat;
};

} // namespace platform::movie
