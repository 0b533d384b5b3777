#pragma once
// A movie opened for playing: set up for reading, given its video stream (and optionally the
// default sound output), opened on a file, then run, stopped and sought. Frames reach the
// screen through the video stream's samples.

#include "platform/graphics/DirectDraw.h"
#include "platform/movie/MediaStream.h"
#include "platform/movie/StreamTime.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform::movie {

struct MovieSource;
class DirectDrawMediaStream;

enum class StreamType { Read, Write, Transform };
enum class StreamState { Stop, Run };

// AddMediaStream flags.
enum : std::uint32_t {
    AMMSF_ADDDEFAULTRENDERER = 0x1,
};

class MultiMediaStream : public MovieObject {
public:
    // Only reading streams are supported.
    HResult Initialize(StreamType type, std::uint32_t flags, void* filterGraph);
    // PrimaryVideo: a video stream whose own sample surfaces `draw` makes (null: a driver of
    // its own). PrimaryAudio needs AMMSF_ADDDEFAULTRENDERER: the sound goes straight to the
    // output, and no stream comes back. Streams are added before OpenFile.
    HResult AddMediaStream(DirectDraw* draw, MediaPurpose purpose, std::uint32_t flags,
                           MediaStream** out);
    // Opens a game path; the stream is then stopped at time 0. On failure GetErrorText says
    // why.
    HResult OpenFile(std::string_view gamePath, std::uint32_t flags);
    HResult GetMediaStream(MediaPurpose purpose, MediaStream** out);

    HResult GetState(StreamState* state) const;
    HResult SetState(StreamState state);
    HResult GetTime(StreamTime* time) const;
    HResult GetDuration(StreamTime* duration) const;
    // Moves to `time` (kept within the duration); a running stream runs on from there.
    HResult Seek(StreamTime time);

    const std::string& GetErrorText() const;

private:
    friend HResult CreateMultiMediaStream(MultiMediaStream** out);
    MultiMediaStream();
    ~MultiMediaStream() override;

    bool mInitialized = false;
    bool mAudioRendered = false;
    std::shared_ptr<MovieSource> mSource;
    DirectDrawMediaStream* mVideo = nullptr; // holds a reference
};

} // namespace platform::movie
