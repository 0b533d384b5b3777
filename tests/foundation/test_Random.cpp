/*
 * Pins down the shared generator behind Random, the separate RandomStream objects and the
 * independence of gPresentationRandom from the shared sequence. The tests seed a stream, draw from
 * it and compare the result with a repeat run or with fixed bounds. The shared stream is global
 * state that outlives a test, so each test seeds it before drawing, and its results do not depend
 * on test order.
 */
#include "foundation/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <vector>

namespace {

// Advances the shared stream by count draws, so the caller must seed it first for a repeatable
// result.
std::vector<int> Draw(int count) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(Random::Next());
    return values;
}

TEST(Random, TheSameSeedGivesTheSameSequence) {
    Random::Seed(1234);
    EXPECT_EQ(Random::GetSeed(), 1234u);
    const std::vector<int> first = Draw(50);
    Random::Seed(1234);
    EXPECT_EQ(Draw(50), first);
    Random::Seed(1235);
    EXPECT_NE(Draw(50), first);
}

TEST(Random, NextCoversTheFifteenBitRange) {
    Random::Seed(7);
    // Both start at the opposite end of the range, so the first draw replaces them.
    int low = Random::kMax, high = 0;
    for (int i = 0; i < 200000; ++i) {
        const int v = Random::Next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // 200000 draws over 32768 values is about six per value, so some should land within 16 of each
    // end.
    EXPECT_LT(low, 16);
    EXPECT_GT(high, 32767 - 16);
}

TEST(Random, UnitScalesByTheFloatNearestOneOver32767) {
    // The exact bits are given so that the comparison below can be exact. They stand for 2^-15 *
    // (1 + 2^-15), the float nearest to 1/32767.
    const float scale = std::bit_cast<float>(0x38000100u);
    for (int i = 0; i < 1000; ++i) {
        Random::Seed(99 + i);
        const int n = Random::Next();
        // Seeding again makes Unit consume the same draw that Next just returned as n.
        Random::Seed(99 + i);
        const float u = Random::Unit();
        EXPECT_EQ(u, static_cast<float>(n) * scale);
        EXPECT_GE(u, 0.0f);
        EXPECT_LE(u, 1.0f);
    }
    EXPECT_EQ(32767.0f * scale, 1.0f); // the top value reaches 1
}

TEST(Random, IntegerRangeIncludesBothBoundsInEitherOrder) {
    Random::Seed(3);
    bool seen[4] = {};
    for (int i = 0; i < 1000; ++i) {
        const int v = Random::Range(5, 2);
        ASSERT_GE(v, 2);
        ASSERT_LE(v, 5);
        // Results 2 to 5 map to slots 0 to 3.
        seen[v - 2] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
    EXPECT_EQ(Random::Range(9, 9), 9);
    // The span between these bounds does not fit in an int. One draw adds at most 32767 to the
    // lower bound, which gives the limit checked next.
    const int wide = Random::Range(INT_MIN, INT_MAX); // no overflow
    EXPECT_LE(wide, INT_MIN + 32767);
}

TEST(Random, FloatRangeAroundAndBool) {
    Random::Seed(11);
    bool sawTrue = false, sawFalse = false;
    for (int i = 0; i < 1000; ++i) {
        // The bounds are passed high first here too; the result must still lie between -1 and 3.
        const float r = Random::Range(3.0f, -1.0f);
        ASSERT_GE(r, -1.0f);
        ASSERT_LE(r, 3.0f);
        const float a = Random::Around(10.0f, 2.0f);
        ASSERT_GE(a, 8.0f);
        ASSERT_LE(a, 12.0f);
        (Random::Bool() ? sawTrue : sawFalse) = true;
    }
    EXPECT_TRUE(sawTrue && sawFalse);
    // A zero spread must return the centre exactly, whatever was drawn.
    EXPECT_EQ(Random::Around(4.5f, 0.0f), 4.5f);
}

TEST(Random, AStreamOfItsOwnGivesTheSharedSequenceForTheSameSeed) {
    Random::Seed(4242);
    const std::vector<int> shared = Draw(100);
    RandomStream own(4242);
    EXPECT_EQ(own.GetSeed(), 4242u);
    std::vector<int> values;
    for (int i = 0; i < 100; ++i)
        values.push_back(own.Next());
    EXPECT_EQ(values, shared);
}

// What only shows may draw any number of values between two of the game's draws.
TEST(Random, ThePresentationsDrawsLeaveTheSharedSequenceAlone) {
    Random::Seed(77);
    const std::vector<int> undisturbed = Draw(20);
    Random::Seed(77);
    std::vector<int> disturbed;
    for (int i = 0; i < 20; ++i) {
        // The number of extra draws grows from 0 to 133 rounds, so a shared state would shift the
        // sequence by a different amount each time.
        for (int j = 0; j < i * 7; ++j) {
            gPresentationRandom.Next();
            gPresentationRandom.Around(0.0f, 1.0f);
            gPresentationRandom.Range(0, 5);
        }
        disturbed.push_back(Random::Next());
    }
    EXPECT_EQ(disturbed, undisturbed);
    EXPECT_EQ(Random::GetSeed(), 77u);
}

TEST(Random, SeedingTheSharedStreamLeavesThePresentationsAlone) {
    gPresentationRandom.Seed(5);
    const int first = gPresentationRandom.Next();
    // Going back to seed 5 makes the next draw equal first again, unless seeding the shared stream
    // disturbs it.
    gPresentationRandom.Seed(5);
    Random::Seed(123);
    EXPECT_EQ(gPresentationRandom.Next(), first);
    EXPECT_EQ(gPresentationRandom.GetSeed(), 5u);
}

} // namespace
