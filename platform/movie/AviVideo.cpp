/*
 * Converts between stream time and frame numbers in integer arithmetic, rounding down to find a
 * frame and up to find the end.
 */
#include "platform/movie/AviVideo.h"

namespace platform::movie {

// The products below reach past 64 bits for long streams at fine time scales.
using Wide = unsigned __int128;

std::uint64_t AviVideo::FrameAt(StreamTime time) const {
    if (time <= 0 || rate == 0 || scale == 0)
        return 0;
    const Wide units = Wide(std::uint64_t(time)) * rate;
    const Wide perFrame = Wide(scale) * std::uint64_t(kStreamTimePerSecond);
    const Wide index = units / perFrame;
    return index > Wide(UINT64_MAX) ? UINT64_MAX : std::uint64_t(index);
}

StreamTime AviVideo::Duration() const {
    if (rate == 0 || scale == 0)
        return 0;
    const Wide units = Wide(FrameCount()) * scale * std::uint64_t(kStreamTimePerSecond);
    // Rounding up makes FrameAt(Duration()) reach FrameCount(); rounded down, it could still name
    // the last frame.
    const Wide duration = (units + rate - 1) / rate;
    return duration > Wide(INT64_MAX) ? INT64_MAX : StreamTime(duration);
}

} // namespace platform::movie
