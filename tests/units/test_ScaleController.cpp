// Scale keys: interpolation between keys, the end keys held outside them, and the first key
// kept at a repeated time.

#include "units/ScaleController.h"

#include <gtest/gtest.h>

namespace {

// Fills a scale track with keys and reads sizes back through GetScale, which writes into the
// caller's vector and leaves it alone while there are no keys. Between two keys the size follows
// the time: 0.2 s is 0.8 of the way from 0 to 0.25 s, so 0.125 grows to 0.225.
TEST(ScaleControllerTest, InterpolatesBetweenKeysAndHoldsTheEnds) {
    ScaleController scales;
    scales.AddKey(0.25f, Vector3(0.25f, 0.25f, 1.0f));
    scales.AddKey(0.0f, Vector3(0.125f, 0.125f, 1.0f)); // added out of order
    struct Row {
        float time;
        float expected;
    };
    for (const Row& row : {Row{-1.0f, 0.125f}, Row{0.0f, 0.125f}, Row{0.125f, 0.1875f},
                           Row{0.25f, 0.25f}, Row{0.2f, 0.225f}, Row{9.0f, 0.25f}}) {
        Vector3 size(7.0f, 7.0f, 7.0f);
        scales.GetScale(row.time, size);
        EXPECT_FLOAT_EQ(size.x, row.expected) << row.time;
        EXPECT_FLOAT_EQ(size.y, row.expected) << row.time;
        EXPECT_EQ(size.z, 1.0f) << row.time; // equal key values stay exact
    }
}

TEST(ScaleControllerTest, NoKeysLeaveTheSizeAndOneKeyAlwaysAnswers) {
    ScaleController scales;
    Vector3 size(3.0f, 4.0f, 5.0f);
    scales.GetScale(1.0f, size);
    EXPECT_EQ(size, Vector3(3.0f, 4.0f, 5.0f));
    scales.AddKey(2.0f, Vector3(1.0f, 1.0f, 1.0f));
    scales.GetScale(-5.0f, size);
    EXPECT_EQ(size, Vector3(1.0f, 1.0f, 1.0f));
}

// The copy is made before the key at 3 s is added, yet at 2 s it answers 3, halfway from 2 to 4.
// Had the second key at 1 s won, the answer would be 6.5.
TEST(ScaleControllerTest, ARepeatedTimeKeepsTheFirstKeyAndCopiesShareTheKeys) {
    ScaleController scales;
    scales.AddKey(1.0f, Vector3(2.0f, 2.0f, 2.0f));
    scales.AddKey(1.0f, Vector3(9.0f, 9.0f, 9.0f));
    EXPECT_EQ(scales.GetKeyCount(), 1u);
    const ScaleController copy = scales;
    scales.AddKey(3.0f, Vector3(4.0f, 4.0f, 4.0f));
    Vector3 size;
    copy.GetScale(2.0f, size);
    EXPECT_FLOAT_EQ(size.x, 3.0f);
}

} // namespace
