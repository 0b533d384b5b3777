#pragma once
// One media stream of a multimedia stream. The primary video stream is also a
// DirectDrawMediaStream, reached through QueryInterface.

#include "platform/movie/MovieObject.h"
#include "platform/movie/MovieResult.h"

namespace platform::movie {

class DirectDrawMediaStream;

enum class MediaPurpose { PrimaryVideo, PrimaryAudio };

class MediaStream : public MovieObject {
public:
    virtual MediaPurpose GetPurpose() const = 0;
    // A new reference to the stream's video interface; E_NOINTERFACE for other streams.
    virtual HResult QueryInterface(DirectDrawMediaStream** out) = 0;
};

} // namespace platform::movie
