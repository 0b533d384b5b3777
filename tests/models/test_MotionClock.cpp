// A lent motion clock takes the step that stays within the motion on a short path: it must come
// out, bit for bit, where the skeleton's update (the loop every step once took) does.

#include "models/MotionClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

// The clock's update as the skeleton's root makes it, every step through the loop.
float AdvanceByLoop(MotionClock& clock, float time) {
    // The pause is capped before it is turned into frames; a step back in time is negative and
    // passes through uncapped. At 35 frames a second, 0.1 seconds gives 3.5 frames.
    const float dt = std::min(time - clock.lastTime, MotionClock::kLongestPause) * clock.fps;
    // Bounds the loop, which a looping clock that steps back to -1 or below would otherwise not
    // leave, since each pass takes it further down. The limit of 1e6 keeps an infinite step within
    // the range of int.
    const int passes = 2 + int(std::min(std::fabs(dt), 1e6f)) + 2 * int(MotionClock::kLongestPause);
    for (int pass = 0; pass < passes; ++pass) {
        const float last = clock.frames - 1.0f;
        const float f = clock.frame + dt;
        // Cutting toward zero lets a frame between -1 and 0 count as 0 and stay in the motion:
        // 0.25 with a step of -0.7 gives -0.45, which is kept. At the other end, 19.9 of 20 frames
        // is cut to 19 and is kept too.
        const float whole = std::trunc(f);
        if (clock.frames > 0.0f && whole >= 0.0f && whole <= last) {
            clock.frame = f;
            break;
        }
        if (clock.loops && clock.frames > 0.0f) {
            // The length comes off the starting frame, and the step is added again on the next
            // pass. From frame 15 of 20 with a step of 17.5 the sum 32.5 is too far; the frame
            // becomes -5, and the next pass reaches 12.5. Another order of these sums could round
            // differently and change the last bits.
            clock.frame += -clock.frames;
            continue;
        }
        // A motion that does not loop rests on its last frame, and one without frames on 0, where
        // last would be -1.
        clock.frame = std::max(last, 0.0f);
        break;
    }
    // The full time is kept even when the pause was capped, so the part beyond the cap is dropped
    // and not made up in the next step.
    clock.lastTime = time;
    return clock.frame;
}

bool SameBits(float a, float b) {
    // Comparing with == would call two equal NaNs different and would let -0 pass for 0, so the
    // bytes are compared.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void ExpectSameStep(MotionClock clock, float time) {
    // The copy is taken before Advance changes the clock, so that both ways start from the same
    // state.
    MotionClock byLoop = clock;
    const float reached = clock.Advance(time);
    const float reachedByLoop = AdvanceByLoop(byLoop, time);
    EXPECT_TRUE(SameBits(reached, reachedByLoop)) << reached << " vs " << reachedByLoop;
    EXPECT_TRUE(SameBits(clock.frame, byLoop.frame)) << clock.frame << " vs " << byLoop.frame;
    EXPECT_TRUE(SameBits(clock.lastTime, byLoop.lastTime));
}

TEST(MotionClock, EveryStepReachesTheFrameTheSkeletonsLoopReaches) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        float frame, frames;
        bool loops;
        float time; // the owner's clock
    };
    // Most cases sit on or beside a point where the result changes: a step of 1/35 second is one
    // frame, taking 19 onto the count of 20, and nextafter stops just short of it. The count
    // 33554432 is 2 to the 25th, where neighbouring floats are so far apart that taking 1 off
    // rounds back to the same count.
    const Case cases[] = {
        {"within the motion", 3.0f, 20.0f, true, 0.1f},
        {"onto the last whole frame", 18.5f, 20.0f, false, 0.01f},
        {"just short of the count", 19.0f, 20.0f, false, std::nextafter(1.0f / 35.0f, 0.0f)},
        {"onto the count, looping", 19.0f, 20.0f, true, 1.0f / 35.0f},
        {"onto the count, held", 19.0f, 20.0f, false, 1.0f / 35.0f},
        {"past the end, looping", 15.0f, 20.0f, true, 0.5f},
        {"past the end, held", 15.0f, 20.0f, false, 0.5f},
        {"many loops at once", 2.0f, 7.0f, true, 40.0f},
        {"a pause longer than counted", 2.0f, 7.0f, true, 1e6f},
        {"backward, above -1", 0.25f, 20.0f, false, -0.02f},
        {"backward, onto -1", 0.0f, 1.0f, false, -1.0f / 35.0f},
        {"backward, just above -1", 0.0f, 1.0f, false, std::nextafter(-1.0f / 35.0f, 0.0f)},
        {"backward, below -1, looping", 0.0f, 20.0f, true, -0.1f},
        {"a one-frame motion", 0.0f, 1.0f, true, 0.02f},
        {"no frames", 0.0f, 0.0f, true, 0.1f},
        {"a count beyond exact floats", 3.0f, 33554432.0f, false, 0.1f},
        {"an infinite clock", 3.0f, 20.0f, true, inf},
        {"a clock infinitely behind", 3.0f, 20.0f, false, -inf},
        {"a NaN frame", nan, 20.0f, true, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Last updated at 0, at 35 frames a second.
        ExpectSameStep(MotionClock{nullptr, c.frame, 0.0f, c.frames, 35.0f, c.loops}, c.time);
    }
}

TEST(MotionClock, ARunOfUnevenStepsKeepsTheLoopsFrames) {
    for (const bool loops : {true, false}) {
        SCOPED_TRACE(loops);
        // The fixed seed makes the run repeatable, with the same steps for the looping and the
        // held clock.
        std::mt19937 random(11);
        // At 35 frames a second a step runs from about a third of a frame back to 7 frames
        // forward, so 2000 of them pass the end of a 17-frame motion many times.
        std::uniform_real_distribution<float> step(-0.01f, 0.2f);
        MotionClock clock, byLoop;
        clock.frames = byLoop.frames = 17.0f;
        clock.fps = byLoop.fps = 35.0f;
        clock.loops = byLoop.loops = loops;
        float time = 0.0f;
        for (int i = 0; i < 2000; ++i) {
            time += step(random);
            const float reached = clock.Advance(time);
            // Each clock goes on from its own last frame, so a difference would carry into all
            // later steps. The assertion stops at the first one and reports its step.
            ASSERT_TRUE(SameBits(reached, AdvanceByLoop(byLoop, time))) << i;
            ASSERT_TRUE(SameBits(clock.frame, byLoop.frame)) << i;
        }
    }
}

} // namespace
