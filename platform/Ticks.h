#pragma once
// Millisecond ticks from one monotonic clock that starts near 0 when the process starts. The
// count is 32 bits and wraps after about 49.7 days, so ticks are only ever compared through
// their difference, never by size.

#include <cstdint>

namespace platform {

// Milliseconds since process start (wrapping). Safe to call during static initialisation.
uint32_t TimeGetTime();
// The same clock under the other name the game's code uses for it.
inline uint32_t GetTickCount() {
    return TimeGetTime();
}

// Milliseconds from `earlier` to `later`, correct across one wrap of the counter.
constexpr uint32_t TickDifference(uint32_t later, uint32_t earlier) {
    return later - earlier;
}

// True once `now` has reached `deadline`; valid while the two lie within 2^31 ms of each other.
constexpr bool TickReached(uint32_t now, uint32_t deadline) {
    return static_cast<int32_t>(now - deadline) >= 0;
}

void SleepMilliseconds(uint32_t milliseconds);

// Shifts the clock by a fixed amount so tests can run code across the wrap of the counter.
void SetTickOffsetForTesting(uint32_t offset);
// Stops the clock where it is, so that tests step it: while stopped it moves only by
// AdvanceTicksForTesting. Off lets it run on from the real clock again.
void SetSteppedTicksForTesting(bool stepped);
void AdvanceTicksForTesting(uint32_t milliseconds);

} // namespace platform
