#pragma once
// Movie time: 100-nanosecond units from the start of the stream.

#include <cstdint>

namespace platform::movie {

using StreamTime = std::int64_t;
constexpr StreamTime kStreamTimePerSecond = 10'000'000;
constexpr StreamTime kStreamTimePerMillisecond = 10'000;

} // namespace platform::movie
