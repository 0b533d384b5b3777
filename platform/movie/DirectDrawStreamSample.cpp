/*
 * Turns the shared timeline's current time into a frame number, reads that frame through the
 * shared reader and draws it into the surface. The number of the frame last drawn is kept, so
 * repeated calls within one frame's time do no reading or drawing.
 */
#include "platform/movie/DirectDrawStreamSample.h"

#include "platform/movie/FrameConverter.h"
#include "platform/movie/MovieSource.h"

namespace platform::movie {

DirectDrawStreamSample::DirectDrawStreamSample(std::shared_ptr<MovieSource> source,
                                               DrawSurface* surface, const Rect& rect)
    : mSource(std::move(source)), mSurface(surface), mRect(rect) {}

DirectDrawStreamSample::~DirectDrawStreamSample() {
    mSurface->Release();
}

HResult DirectDrawStreamSample::Update(std::uint32_t flags, void* event, void* callback,
                                       std::uintptr_t) {
    if (flags != 0 || event || callback)
        return E_NOTIMPL;
    if (!mSource->IsOpen())
        return MS_E_NOTINIT;
    if (!mSource->timeline.IsRunning())
        return MS_E_NOTRUNNING;
    const AviVideo& video = mSource->reader.Video();
    const std::uint64_t frame = video.FrameAt(mSource->timeline.Now());
    if (frame >= video.FrameCount())
        return MS_S_ENDOFSTREAM;
    if (mSurface->IsLost() != DD_OK) {
        if (HResult r = mSurface->Restore())
            return r;
        // Forgetting the number makes the test below fail, so the same frame is read and drawn
        // again.
        mFrameShown = kNoFrame; // the pixels went with the surface
    }
    if (frame == mFrameShown)
        return S_OK;
    if (HResult r = mSource->reader.ReadFrame(frame, mFrameBytes))
        return r;
    if (HResult r = DrawFrame(video, mFrameBytes, *mSurface, mRect))
        return r;
    // Set only after a successful draw: a frame that failed to read or draw is tried again on the
    // next call.
    mFrameShown = frame;
    return S_OK;
}

HResult DirectDrawStreamSample::GetSurface(DrawSurface** surface, Rect* rect) {
    if (surface) {
        mSurface->AddRef();
        *surface = mSurface;
    }
    if (rect)
        *rect = mRect;
    return S_OK;
}

} // namespace platform::movie
