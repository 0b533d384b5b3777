#pragma once
// Where a stream stands in its own time: stopped at a position, or running from a position
// since a tick of the movie clock.

#include "platform/movie/StreamTime.h"

#include <cstdint>

namespace platform::movie {

class StreamTimeline {
public:
    void SetDuration(StreamTime duration) { mDuration = duration < 0 ? 0 : duration; }
    StreamTime Duration() const { return mDuration; }

    bool IsRunning() const { return mRunning; }
    void Run();
    void Stop();
    // Moves to `time`, kept within 0 and the duration; a running stream runs on from there.
    void Seek(StreamTime time);
    // The stream's current time; past the duration once a running stream has ended.
    StreamTime Now() const;

private:
    bool mRunning = false;
    StreamTime mPosition = 0; // while running: the position at mStartTick
    std::uint32_t mStartTick = 0;
    StreamTime mDuration = 0;
};

} // namespace platform::movie
