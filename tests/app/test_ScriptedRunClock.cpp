// A scripted run's stepped clock belongs to that run: when the run ends, the game clock follows
// real time again, so the next game in the process does not play on a clock it never asked for.

#include "app/GameClock.h"
#include "app/MainLoop.h"
#include "app/ScriptedRun.h"
#include "foundation/Random.h"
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

// The clock and seed lines a script opens with hold before the program's first frame, so the
// scenario's load and first tick already draw from the seed on the stepped clock; later ones
// wait for their turn. The frame's tick follows the stepped clock without moving it on.
TEST(ScriptedRunClock, TheClockAndSeedAScriptOpensWithHoldBeforeTheFirstFrame) {
    TempDirectory dir;
    Random::Seed(1);
    dir.MakeFile("events.txt",
                 "0 seed 4711\n0 clock " + std::to_string(kStep) + "\n0 await time 1\n0 seed 99\n");
    ASSERT_TRUE(StartScriptedRun(dir.Path() + "/events.txt", ""));
    EXPECT_EQ(Random::GetSeed(), 4711u);
    EXPECT_GE(TicksBetweenTwoReadings(), kStep) << "the clock is stepped before any frame";
    const uint32_t read = GetGameTicks();
    EXPECT_EQ(GetFrameTicks(), read);
    EXPECT_EQ(GetFrameTicks(), read) << "reading the frame's tick moved the clock on";
    FinishScriptedRun();

    dir.MakeFile("events.txt", "0 await time 1\n0 seed 4711\n0 clock 100\n");
    Random::Seed(1);
    ASSERT_TRUE(StartScriptedRun(dir.Path() + "/events.txt", ""));
    EXPECT_EQ(Random::GetSeed(), 1u) << "a seed after a wait waits its turn";
    EXPECT_LT(TicksBetweenTwoReadings(), kStep);
    FinishScriptedRun();
}

} // namespace
