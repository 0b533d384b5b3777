/*
 * Locks the surface, clips the rectangle to it and fills each remaining pixel from the stored
 * frame by integer scaling. Source columns are worked out once, source rows once per line, and
 * every pixel passes through Rgba8 between the two formats.
 */
#include "platform/movie/FrameConverter.h"

#include "platform/movie/LittleEndian.h"

#include <algorithm>

namespace platform::movie {

namespace {

// 16-bit pixels hold three 5-bit fields, so 0x7C00 yields 31, 0, 0 before expansion. Other depths
// are read as blue, green, red bytes; alpha is 255 either way.
Rgba8 StoredPixel(const std::uint8_t* p, std::uint16_t bitsPerPixel) {
    if (bitsPerPixel == 16) {
        const std::uint16_t v = ReadLe16(p); // x1r5g5b5
        return {Expand5(v >> 10 & 31), Expand5(v >> 5 & 31), Expand5(v & 31), 255};
    }
    return {p[2], p[1], p[0], 255};
}

bool IsSixteenBitColor(PixelKind kind) {
    return kind == PixelKind::Rgb565 || kind == PixelKind::Rgb555 || kind == PixelKind::Argb1555 ||
           kind == PixelKind::Argb4444;
}

} // namespace

bool IsFrameTargetFormat(const PixelFormat& format) {
    return IsSixteenBitColor(ClassifyFormat(format));
}

HResult DrawFrame(const AviVideo& video, const std::vector<std::uint8_t>& frame,
                  DrawSurface& surface, const Rect& rect) {
    // Empty rectangles are refused before the divisions by width and height below.
    if (rect.IsEmpty() || (!frame.empty() && frame.size() < video.frameBytes))
        return E_INVALIDARG;
    SurfaceDesc desc;
    if (HResult r = surface.Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY))
        return r;
    const PixelKind kind = ClassifyFormat(desc.pixelFormat);
    if (!IsSixteenBitColor(kind)) {
        // The surface is locked by now, so this early return has to unlock it too.
        surface.Unlock(desc.surface);
        return MS_E_INCOMPATIBLE;
    }
    const std::int32_t left = std::max(rect.left, 0);
    const std::int32_t top = std::max(rect.top, 0);
    const std::int32_t right = std::min<std::int64_t>(rect.right, desc.width);
    const std::int32_t bottom = std::min<std::int64_t>(rect.bottom, desc.height);
    const std::uint32_t pixelBytes = video.bitsPerPixel / 8u;
    const auto black = std::uint16_t(PackPixel(kind, {0, 0, 0, 255}));

    // The stored byte offset of each destination column.
    std::vector<std::uint32_t> columns;
    // Measured from the unclipped left edge, so clipping cuts the picture instead of squeezing it.
    // With left -10, width 640 and a 320-pixel, 16-bit video, x 0 gives column 5, byte offset 10.
    for (std::int32_t x = left; x < right; ++x)
        columns.push_back(std::uint32_t(std::int64_t(x - rect.left) * video.width / rect.Width()) *
                          pixelBytes);

    auto* base = static_cast<std::uint8_t*>(desc.surface);
    for (std::int32_t y = top; y < bottom; ++y) {
        auto* out = reinterpret_cast<std::uint16_t*>(base + std::int64_t(y) * desc.pitch) + left;
        if (frame.empty()) {
            std::fill_n(out, right - left, black);
            continue;
        }
        const auto row = std::uint32_t(std::int64_t(y - rect.top) * video.height / rect.Height());
        // Bottom-up frames store the lowest line first: with height 240, row 0 is read from stored
        // row 239.
        const std::uint32_t storedRow = video.bottomUp ? video.height - 1 - row : row;
        const std::uint8_t* in = frame.data() + std::uint64_t(storedRow) * video.stride;
        for (std::uint32_t column : columns)
            *out++ = std::uint16_t(PackPixel(kind, StoredPixel(in + column, video.bitsPerPixel)));
    }
    surface.Unlock(desc.surface);
    return S_OK;
}

} // namespace platform::movie
