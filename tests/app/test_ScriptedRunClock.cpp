// A scripted run's stepped clock belongs to that run: when the run ends, the game clock follows
// real time again, so the next game in the process does not play on a clock it never asked for.

#include "app/GameClock.h"
#include "app/MainLoop.h"
#include "app/ScriptedRun.h"
#include "tests/platform/TempDirectory.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kStep = 100;

// The ticks one reading of the game clock moves on by the next.
uint32_t TicksBetweenTwoReadings() {
    const uint32_t first = GetGameTicks();
    return GetGameTicks() - first;
}

TEST(ScriptedRunClock, AClockTheRunSteppedIsRealTimeAgainWhenTheRunEnds) {
    TempDirectory dir;
    dir.MakeFile("events.txt", "0 clock " + std::to_string(kStep) + "\n");
    ASSERT_TRUE(StartScriptedRun(dir.Path() + "/events.txt", ""));
    for (uint32_t frame = 1; frame <= 3; ++frame)
        GetMainLoopHook()(frame);
    EXPECT_GE(TicksBetweenTwoReadings(), kStep) << "the run steps the clock";

    FinishScriptedRun();
    EXPECT_FALSE(GetMainLoopHook()) << "the run's hook is gone";
    EXPECT_LT(TicksBetweenTwoReadings(), kStep) << "the clock follows real time again";
}

} // namespace
