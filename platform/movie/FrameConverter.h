#pragma once
// Puts one stored movie frame into a rectangle of a 16-bit surface: each pixel converted to
// the surface's format, the picture stretched (nearest pixel) to the rectangle.

#include "platform/graphics/DrawSurface.h"
#include "platform/movie/AviVideo.h"
#include "platform/movie/MovieResult.h"

#include <cstdint>
#include <vector>

namespace platform::movie {

// True for the surface formats frames can be drawn into.
bool IsFrameTargetFormat(const PixelFormat& format);

// `frame` holds video.frameBytes bytes, or none for a black picture. The rectangle is clipped to
// the surface.
HResult DrawFrame(const AviVideo& video, const std::vector<std::uint8_t>& frame,
                  DrawSurface& surface, const Rect& rect);

} // namespace platform::movie
