#pragma once
// A surface that a video stream's frames are decoded into. Update brings it to the frame due
// at the stream's current time; GetSurface hands out the surface and the frame's rectangle.

#include "platform/graphics/DrawSurface.h"
#include "platform/movie/MovieObject.h"
#include "platform/movie/MovieResult.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::movie {

struct MovieSource;

// Update flags; only synchronous updates (flags 0) are supported.
enum : std::uint32_t {
    SSUPDATE_ASYNC = 0x1,
    SSUPDATE_CONTINUOUS = 0x2,
};

class DirectDrawStreamSample : public MovieObject {
public:
    // Takes over one reference to `surface`.
    DirectDrawStreamSample(std::shared_ptr<MovieSource> source, DrawSurface* surface,
                           const Rect& rect);

    // S_OK: the surface holds the frame due now (decoded only when it changed).
    // MS_S_ENDOFSTREAM: the last frame has had its time. MS_E_NOTRUNNING: the stream is stopped.
    // A failure when a frame cannot be read or drawn. The event and callback must be null.
    HResult Update(std::uint32_t flags, void* event, void* callback, std::uintptr_t context);
    // A new reference to the surface, and the rectangle the frame fills.
    HResult GetSurface(DrawSurface** surface, Rect* rect);

private:
    ~DirectDrawStreamSample() override;

    static constexpr std::uint64_t kNoFrame = UINT64_MAX;

    std::shared_ptr<MovieSource> mSource;
    DrawSurface* mSurface;
    Rect mRect;
    std::uint64_t mFrameShown = kNoFrame;
    std::vector<std::uint8_t> mFrameBytes;
};

} // namespace platform::movie
