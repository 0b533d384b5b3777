/*
 * Checks the 32-bit millisecond clock around its wrap to zero, and the two controls that make it
 * testable: an offset and a stepped mode. Both controls are global, so a test that sets one puts
 * it back.
 */
#include "platform/Ticks.h"

#include <gtest/gtest.h>

namespace {

TEST(Ticks, DifferenceIsRightAcrossTheWrapOfTheCounter) {
    // Five ticks lead from 0xFFFFFFFB to zero and five more to 5, which unsigned subtraction gives
    // as 10.
    EXPECT_EQ(platform::TickDifference(5, 0xFFFFFFFBu), 10u);
    EXPECT_EQ(platform::TickDifference(1000, 400), 600u);
    EXPECT_EQ(platform::TickDifference(7, 7), 0u);
}

TEST(Ticks, ADeadlineBeyondTheWrapIsReachedOnlyWhenItsTimeComes) {
    const uint32_t deadline = 0xFFFFFFF0u + 100; // wraps to 0x54
    // The deadline is 84 as a plain number, so a simple `now >= deadline` would call it reached
    // here, 100 ticks early.
    EXPECT_FALSE(platform::TickReached(0xFFFFFFF0u, deadline));
    EXPECT_FALSE(platform::TickReached(0x10, deadline));
    EXPECT_TRUE(platform::TickReached(0x54, deadline));
    EXPECT_TRUE(platform::TickReached(0x60, deadline));
}

TEST(Ticks, TheClockRunsOnAcrossItsWrap) {
    // Puts the clock at 0xFFFFFF00, 256 ms before the wrap, so the sleep of 300 ms must cross it.
    platform::SetTickOffsetForTesting(0xFFFFFF00u - platform::TimeGetTime());
    const uint32_t before = platform::TimeGetTime();
    platform::SleepMilliseconds(300);
    const uint32_t after = platform::TimeGetTime();
    platform::SetTickOffsetForTesting(0);
    ASSERT_GT(before, 0xFFFF0000u);
    EXPECT_LT(after, before);                                 // the counter wrapped ...
    EXPECT_GE(platform::TickDifference(after, before), 300u); // ... and time moved forward
}

TEST(Ticks, BothNamesReadTheSameClock) {
    const uint32_t a = platform::GetTickCount();
    const uint32_t b = platform::TimeGetTime();
    EXPECT_LT(platform::TickDifference(b, a), 1000u);
}

} // namespace

namespace {

TEST(Ticks, SteppedTicksMoveOnlyWhenTheTestStepsThem) {
    platform::SetSteppedTicksForTesting(true);
    const uint32_t start = platform::GetTickCount();
    platform::SleepMilliseconds(30);
    EXPECT_EQ(platform::GetTickCount(), start);
    platform::AdvanceTicksForTesting(501);
    EXPECT_EQ(platform::TimeGetTime(), start + 501);
    platform::SetSteppedTicksForTesting(false);
    platform::SleepMilliseconds(5);
    EXPECT_NE(platform::GetTickCount(), start + 501); // the real clock again
}

} // namespace
