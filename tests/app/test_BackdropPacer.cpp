#include "app/BackdropPacer.h"

#include <gtest/gtest.h>

namespace {

// Each step: the time, the input count, and whether a backdrop frame is due then.
struct Step {
    uint32_t nowMs;
    uint32_t inputs;
    bool due;
};

TEST(BackdropPacer, DrawsOnTheIntervalAndAtOnceOnInput) {
    constexpr uint32_t kStart = 0xFFFFFFF0u; // the tick count wraps on the way
    constexpr uint32_t kI = BackdropPacer::kIntervalMs;
    const Step steps[] = {
        {kStart, 0, true},            // the first frame draws
        {kStart + 16, 0, false},      // a frame later: nothing new
        {kStart + kI - 1, 0, false},  // just short of the interval
        {kStart + kI, 0, true},       // the interval is up
        {kStart + kI + 16, 1, true},  // a key or the mouse: at once
        {kStart + kI + 32, 1, false}, // nothing more since
        {kStart + 2 * kI + 15, 1, false},
        {kStart + 2 * kI + 16, 1, true},
    };
    BackdropPacer pacer;
    for (const Step& step : steps)
        EXPECT_EQ(pacer.Due(step.nowMs, step.inputs), step.due) << step.nowMs - kStart;
    pacer.Reset(); // back on the menu from another screen
    EXPECT_TRUE(pacer.Due(kStart + 2 * kI + 20, 1));
}

} // namespace
