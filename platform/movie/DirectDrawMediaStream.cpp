/*
 * Describes the movie's frames and makes the samples they are drawn into. The pixel format is
 * chosen at construction and can be replaced through SetFormat, while the frame size always comes
 * from the open file. GetFormat joins the two, and its description is also what the stream's own
 * surfaces are created from. The source is shared with the samples, and formats and samples are
 * refused until it is open.
 */
#include "platform/movie/DirectDrawMediaStream.h"

#include "platform/movie/DirectDrawStreamSample.h"
#include "platform/movie/FrameConverter.h"
#include "platform/movie/MovieSource.h"

namespace platform::movie {

DirectDrawMediaStream::DirectDrawMediaStream(std::shared_ptr<MovieSource> source, DirectDraw* draw)
    : mSource(std::move(source)), mDraw(draw), mPixelFormat(MakeRgb565Format()) {
    if (!mDraw)
        return;
    mDraw->AddRef();
    // Frames come in the display's format, so that they blit onto its buffers unconverted.
    SurfaceDesc mode;
    // Without a driver, or with a display mode frames can't be converted to, the RGB565 default
    // stays.
    if (mDraw->GetDisplayMode(&mode) == DD_OK && IsFrameTargetFormat(mode.pixelFormat))
        mPixelFormat = mode.pixelFormat;
}

DirectDrawMediaStream::~DirectDrawMediaStream() {
    if (mDraw)
        mDraw->Release();
}

HResult DirectDrawMediaStream::QueryInterface(DirectDrawMediaStream** out) {
    if (!out)
        return E_POINTER;
    AddRef();
    *out = this;
    return S_OK;
}

HResult DirectDrawMediaStream::GetFormat(SurfaceDesc* format) const {
    if (!format)
        return E_POINTER;
    if (format->size != SurfaceDesc{}.size)
        return E_INVALIDARG;
    if (!mSource->IsOpen())
        return MS_E_NOTINIT;
    const AviVideo& video = mSource->reader.Video();
    *format = SurfaceDesc{};
    format->flags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    format->width = video.width;
    format->height = video.height;
    format->pixelFormat = mPixelFormat;
    format->caps.caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    return S_OK;
}

HResult DirectDrawMediaStream::SetFormat(const SurfaceDesc* format) {
    if (!format)
        return E_POINTER;
    if (!mSource->IsOpen())
        return MS_E_NOTINIT;
    const AviVideo& video = mSource->reader.Video();
    // Fields whose flag is unset are ignored. The checks come before the assignment, so a refused
    // call leaves the current format unchanged.
    if (((format->flags & DDSD_WIDTH) && format->width != video.width) ||
        ((format->flags & DDSD_HEIGHT) && format->height != video.height))
        return MS_E_INCOMPATIBLE;
    if (format->flags & DDSD_PIXELFORMAT) {
        if (!IsFrameTargetFormat(format->pixelFormat))
            return MS_E_INCOMPATIBLE;
        mPixelFormat = format->pixelFormat;
    }
    return S_OK;
}

HResult DirectDrawMediaStream::CreateOwnSurface(DrawSurface** out) {
    if (!mDraw) {
        // The driver is opened only when first needed, then kept for later samples and released by
        // the destructor.
        if (HResult r = DirectDrawCreate(nullptr, &mDraw))
            return r;
    }
    SurfaceDesc desc;
    if (HResult r = GetFormat(&desc))
        return r;
    return mDraw->CreateSurface(&desc, out);
}

HResult DirectDrawMediaStream::CreateSample(DrawSurface* surface, const Rect* rect,
                                            std::uint32_t flags, DirectDrawStreamSample** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (flags != 0)
        return E_INVALIDARG;
    if (!mSource->IsOpen())
        return MS_E_NOTINIT;
    Rect area;
    if (surface) {
        SurfaceDesc desc;
        if (HResult r = surface->GetSurfaceDesc(&desc))
            return r;
        if (!IsFrameTargetFormat(desc.pixelFormat))
            return MS_E_INCOMPATIBLE;
        const Rect whole{0, 0, std::int32_t(desc.width), std::int32_t(desc.height)};
        area = rect ? *rect : whole;
        // The rectangle is refused, not clipped, when it leaves the surface: on one 640 wide, a
        // right edge of 640 passes and 641 fails.
        if (area.IsEmpty() || area.left < 0 || area.top < 0 || area.right > whole.right ||
            area.bottom > whole.bottom)
            return E_INVALIDARG;
        // Taken only after the checks, so a refusal leaves the caller's count alone. A surface the
        // stream creates already carries its own reference, so both branches pass the sample a
        // surface with one to hold.
        surface->AddRef();
    } else {
        // A rectangle only has meaning within a surface the caller supplies; the stream's own
        // surface is always used whole.
        if (rect)
            return E_INVALIDARG;
        if (HResult r = CreateOwnSurface(&surface))
            return Failed(r) ? MS_E_SAMPLEALLOC : r;
        const AviVideo& video = mSource->reader.Video();
        area = {0, 0, std::int32_t(video.width), std::int32_t(video.height)};
    }
    *out = new DirectDrawStreamSample(mSource, surface, area);
    return S_OK;
}

} // namespace platform::movie
