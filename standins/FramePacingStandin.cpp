/*
 * Sleeps out the rest of 16 milliseconds since the last call ended: 10 spent means 6 more, 20
 * means none.
 */
#include "standins/FramePacingStandin.h"

#include "platform/Ticks.h"

namespace {
constexpr uint32_t kFrameMilliseconds = 16;
uint32_t gLastFrameEnd = 0;
} // namespace

void WaitForNextFrame() {
    const uint32_t spent = platform::TickDifference(platform::TimeGetTime(), gLastFrameEnd);
    if (spent < kFrameMilliseconds)
        platform::SleepMilliseconds(kFrameMilliseconds - spent);
    gLastFrameEnd = platform::TimeGetTime();
}
