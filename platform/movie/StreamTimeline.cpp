/*
 * Computes time on demand from a stored position plus, while running, the ticks since mStartTick.
 */
#include "platform/movie/StreamTimeline.h"

#include "platform/Ticks.h"
#include "platform/movie/MovieClock.h"

#include <algorithm>

namespace platform::movie {

void StreamTimeline::Run() {
    if (mRunning)
        return;
    mStartTick = MovieTicks();
    mRunning = true;
}

void StreamTimeline::Stop() {
    if (!mRunning)
        return;
    // Now must be read while mRunning is still true; afterwards it would return the old position.
    mPosition = Now();
    mRunning = false;
}

void StreamTimeline::Seek(StreamTime time) {
    mPosition = std::clamp<StreamTime>(time, 0, mDuration);
    mStartTick = MovieTicks();
}

StreamTime StreamTimeline::Now() const {
    if (!mRunning)
        return mPosition;
    const std::uint32_t elapsed = TickDifference(MovieTicks(), mStartTick);
    // From position 0, 1,500 elapsed milliseconds give 15,000,000 units.
    return mPosition + StreamTime(elapsed) * kStreamTimePerMillisecond;
}

} // namespace platform::movie
