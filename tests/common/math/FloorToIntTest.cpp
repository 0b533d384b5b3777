// floor to an int by the truncation: the same as std::floor's for every value an int holds,
// below zero too, as an animation's frame reached (time + 0.9) asks it every frame.

#include "common/math/FloorToInt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// The reference the tests compare with. A float outside int's range makes the cast undefined, so
// values passed here must stay within it.
int ByFloor(float value) {
    return int(std::floor(value));
}

TEST(FloorToInt, GivesWhatFloorGives) {
    // The cast alone rounds towards zero, so the negative fractions matter: −1.7 must give −2, not
    // −1. The ends, ±2147483520, are the last floats inside int's range, and adding 0.9 rounds
    // back to the same value there.
    const float cases[] = {0.0f,
                           -0.0f,
                           0.1f,
                           std::nextafter(0.1f, 0.0f),
                           0.09999f,
                           -0.05f,
                           -0.1f,
                           std::nextafter(-0.1f, 0.0f),
                           -0.5f,
                           -0.9f,
                           -0.95f,
                           -1.0f,
                           -1.7f,
                           -2.0f,
                           1.0f,
                           1.1f,
                           std::nextafter(1.1f, 0.0f),
                           6.1f,
                           19.0f,
                           19.1f,
                           35.5f,
                           4095.2f,
                           8388607.0f,
                           -8388607.0f,
                           1e9f,
                           -1e9f,
                           2147483520.0f,
                           -2147483520.0f};
    for (const float value : cases) {
        EXPECT_EQ(FloorToInt(value), ByFloor(value)) << value;
        // The sum can cross zero: −0.95 + 0.9 is about −0.05 and must give −1, while −0.05 + 0.9
        // gives 0.
        EXPECT_EQ(FloorToInt(value + 0.9f), ByFloor(value + 0.9f)) << value; // a frame reached
    }
}

TEST(FloorToInt, EveryValueOfASweepGivesFloorsInt) {
    // A fixed seed repeats the same engine sequence, so a failure can be run again. About one
    // value in eleven is negative.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(-300.0f, 3000.0f);
    for (int i = 0; i < 100000; ++i) {
        const float t = value(random);
        ASSERT_EQ(FloorToInt(t), ByFloor(t)) << t;
        ASSERT_EQ(FloorToInt(t + 0.9f), ByFloor(t + 0.9f)) << t;
    }
}

} // namespace
