/*
 * Tests Stopwatch against a fake clock whose time the tests set by hand through gFakeNow, and once
 * against its default clock.
 */
#include "foundation/Stopwatch.h"

#include "tests/foundation/ContainerTestLog.h"

#include <gtest/gtest.h>

namespace {

uint32_t gFakeNow = 0;
uint32_t FakeClock() {
    return gFakeNow;
}

TEST(Stopwatch, LogsTheMillisecondsBetweenStartAndStop) {
    Stopwatch watch(&FakeClock);
    EXPECT_EQ(watch.GetElapsed(), 0u);
    gFakeNow = 1000;
    watch.Start();
    gFakeNow = 1250;
    watch.Stop();
    ContainerTestLog log;
    watch.Log("Loading models");
    EXPECT_EQ(log.GetText(), "Loading models took 250 msec.\n");
}

TEST(Stopwatch, CountsAcrossAWrapOfTheTick) {
    Stopwatch watch(&FakeClock);
    gFakeNow = 0xFFFFFFF0u;
    watch.Start();
    // Unsigned subtraction wraps: 0x10 - 0xFFFFFFF0 is 0x20, which is 16 ticks up to the wrap and
    // 16 after it.
    gFakeNow = 0x10u;
    watch.Stop();
    EXPECT_EQ(watch.GetElapsed(), 0x20u);
}

TEST(Stopwatch, StartResetsTheStop) {
    Stopwatch watch(&FakeClock);
    gFakeNow = 5;
    watch.Start();
    gFakeNow = 9;
    watch.Stop();
    // Without the reset, the earlier stop at 9 or the old elapsed 4 could leak into the new run.
    watch.Start();
    EXPECT_EQ(watch.GetElapsed(), 0u);
}

TEST(Stopwatch, RunsOnTheTickClock) {
    Stopwatch watch;
    watch.Start();
    watch.Stop();
    // The bound is a loose minute, so a slow machine does not fail the test.
    EXPECT_LT(watch.GetElapsed(), 1000u * 60);
}

} // namespace
