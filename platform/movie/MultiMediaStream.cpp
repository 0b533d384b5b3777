/*
 * Carries a movie through a fixed order of calls: Initialize, AddMediaStream, OpenFile, then
 * state, time and seeking. The reader and timeline sit in one shared source, which the video
 * stream receives before any file is open and through which it later sees the opened movie. Later
 * steps return MS_E_NOTINIT while an earlier one is missing.
 */
#include "platform/movie/MultiMediaStream.h"

#include "platform/movie/DirectDrawMediaStream.h"
#include "platform/movie/MovieSource.h"

namespace platform::movie {

MultiMediaStream::MultiMediaStream() : mSource(std::make_shared<MovieSource>()) {}

// Drops only this object's reference; a caller still holding the video stream keeps it alive.
MultiMediaStream::~MultiMediaStream() {
    if (mVideo)
        mVideo->Release();
}

HResult MultiMediaStream::Initialize(StreamType type, std::uint32_t flags, void* filterGraph) {
    if (mInitialized)
        return E_FAIL;
    if (type != StreamType::Read)
        return E_NOTIMPL;
    if (flags != 0 || filterGraph)
        return E_INVALIDARG;
    mInitialized = true;
    return S_OK;
}

HResult MultiMediaStream::AddMediaStream(DirectDraw* draw, MediaPurpose purpose,
                                         std::uint32_t flags, MediaStream** out) {
    // Cleared before any check, so a failing call leaves the caller with null and not an old
    // pointer.
    if (out)
        *out = nullptr;
    if (!mInitialized)
        return MS_E_NOTINIT;
    if (mSource->IsOpen())
        return MS_E_SOURCEALREADYDEFINED;
    if (purpose == MediaPurpose::PrimaryAudio) {
        // Movie sound is not played: accepting the request keeps the caller's order of calls.
        if (!(flags & AMMSF_ADDDEFAULTRENDERER) || out || draw)
            return E_INVALIDARG;
        if (mAudioRendered)
            return MS_E_PURPOSEID;
        mAudioRendered = true;
        return S_OK;
    }
    if (flags != 0)
        return E_INVALIDARG;
    if (mVideo)
        return MS_E_PURPOSEID;
    mVideo = new DirectDrawMediaStream(mSource, draw);
    if (out) {
        // mVideo keeps one reference for this object and the caller gets another, so each side
        // releases its own.
        mVideo->AddRef();
        *out = mVideo;
    }
    return S_OK;
}

HResult MultiMediaStream::OpenFile(std::string_view gamePath, std::uint32_t flags) {
    if (!mInitialized)
        return MS_E_NOTINIT;
    if (flags != 0)
        return E_INVALIDARG;
    if (mSource->IsOpen())
        return MS_E_SOURCEALREADYDEFINED;
    if (HResult r = mSource->reader.Open(gamePath))
        return r;
    // The order matters: a fresh timeline has duration 0, and Seek clamps to the duration, so the
    // movie's length must be set after the reset.
    mSource->timeline = StreamTimeline{};
    mSource->timeline.SetDuration(mSource->reader.Video().Duration());
    return S_OK;
}

HResult MultiMediaStream::GetMediaStream(MediaPurpose purpose, MediaStream** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (purpose != MediaPurpose::PrimaryVideo || !mVideo)
        return MS_E_NOSTREAM;
    mVideo->AddRef();
    *out = mVideo;
    return S_OK;
}

// Works before a file is open as well, and then reports Stop.
HResult MultiMediaStream::GetState(StreamState* state) const {
    if (!state)
        return E_POINTER;
    *state = mSource->timeline.IsRunning() ? StreamState::Run : StreamState::Stop;
    return S_OK;
}

HResult MultiMediaStream::SetState(StreamState state) {
    if (!mSource->IsOpen())
        return MS_E_NOTINIT;
    if (state == StreamState::Run)
        mSource->timeline.Run();
    else
        mSource->timeline.Stop();
    return S_OK;
}

HResult MultiMediaStream::GetTime(StreamTime* time) const {
    if (!time)
        return E_POINTER;
    if (!mSource->IsOpen())
        return MS_E_NOTINIT;
    *time = mSource->timeline.Now();
    return S_OK;
}

HResult MultiMediaStream::GetDuration(StreamTime* duration) const {
    if (!duration)
        return E_POINTER;
    if (!mSource->IsOpen())
        return MS_E_NOTINIT;
    *duration = mSource->timeline.Duration();
    return S_OK;
}

HResult MultiMediaStream::Seek(StreamTime time) {
    if (!mSource->IsOpen())
        return MS_E_NOTINIT;
    // The timeline would clamp a negative time to 0, but here it is an error. A time past the end
    // is accepted and clamped to the duration.
    if (time < 0)
        return E_INVALIDARG;
    mSource->timeline.Seek(time);
    return S_OK;
}

const std::string& MultiMediaStream::GetErrorText() const {
    return mSource->reader.ErrorText();
}

} // namespace platform::movie
