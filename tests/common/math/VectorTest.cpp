/*
 * Checks the global zero tolerance, the arithmetic, comparison and normalisation of two- and
 * three-component vectors, and their binary and text stream forms. The results are set against
 * values worked out by hand, and most vector checks pass a tolerance of 0.0f. The zero tolerance
 * is shared state: one test changes it and puts it back to 1e-4 before it ends. The stream tests
 * also pin down what a failed or partial read leaves in the vector and in the stream.
 */
#include "common/math/MathCore.h"
#include "common/math/Vector2.h"
#include "common/math/Vector3.h"
#include "tests/common/math/MathTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

TEST(IsZeroTest, TheBoundCountsAsZero) {
    struct Case {
        float value;
        bool zero;
    };
    const Case cases[] = {{0.0f, true},        {1e-4f, true},        {-1e-4f, true},
                          {1.0001e-4f, false}, {-1.0001e-4f, false}, {0.5f, false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsZero(c.value), c.zero) << c.value;
}

TEST(IsZeroTest, SetMathEpsilonStoresTheMagnitude) {
    // The sign is dropped: -0.5 is stored as 0.5, so 0.4 now counts as zero.
    SetMathEpsilon(-0.5);
    EXPECT_DOUBLE_EQ(MathEpsilon, 0.5);
    EXPECT_TRUE(IsZero(0.4f));
    // Puts the tolerance back; it is global, so a later test in the same process would otherwise
    // still see 0.5.
    SetMathEpsilon(1e-4);
    EXPECT_FALSE(IsZero(0.4f));
}

TEST(Vector3Test, ArithmeticTable) {
    // These components and their results are exact in binary floating point, so the checks can ask
    // for a tolerance of zero.
    const Vector3 a(1.0f, -2.0f, 3.0f), b(4.0f, 0.5f, -1.0f);
    ExpectNear(a + b, Vector3(5.0f, -1.5f, 2.0f), 0.0f);
    ExpectNear(a - b, Vector3(-3.0f, -2.5f, 4.0f), 0.0f);
    ExpectNear(2.0f * a, Vector3(2.0f, -4.0f, 6.0f), 0.0f);
    ExpectNear(a * 2.0f, Vector3(2.0f, -4.0f, 6.0f), 0.0f);
    ExpectNear(a / 4.0f, Vector3(0.25f, -0.5f, 0.75f), 0.0f);
    // The products 4, -1 and -3 cancel to 0, so a and b are perpendicular.
    EXPECT_FLOAT_EQ(DotProduct(a, b), 4.0f - 1.0f - 3.0f);
    // (−2·−1 − 3·0.5, 3·4 − 1·−1, 1·0.5 − (−2)·4)
    ExpectNear(CrossProduct(a, b), Vector3(0.5f, 13.0f, 8.5f), 0.0f);
    Vector3 cross;
    // The member form writes into its first argument and keeps the order a × b; swapping the
    // operands would flip each sign.
    a.Cross(cross, b);
    ExpectNear(cross, Vector3(0.5f, 13.0f, 8.5f), 0.0f);
    EXPECT_FLOAT_EQ(Vector3(2.0f, 3.0f, 6.0f).Length(), 7.0f);
    EXPECT_FLOAT_EQ(Distance(Vector3(1, 1, 1), Vector3(3, 4, 7)), 7.0f);
    EXPECT_FLOAT_EQ(DistanceSquared(Vector3(1, 1, 1), Vector3(3, 4, 7)), 49.0f);
}

TEST(Vector3Test, NormalizeLeavesOnlyAnExactZeroAlone) {
    ExpectNear(Normalized(ZeroVector), ZeroVector, 0.0f);
    // 1e-6 is well below the 1e-4 zero tolerance and must still give a unit vector, so normalising
    // cannot use IsZero as its guard.
    ExpectNear(Normalized(Vector3(1e-6f, 0.0f, 0.0f)), UnitX, 1e-7f);
    ExpectNear(Normalized(Vector3(0.0f, -3.0f, 4.0f)), Vector3(0.0f, -0.6f, 0.8f), 1e-7f);
    Vector3 v(2.0f, 0.0f, 0.0f);
    v.Normalize();
    EXPECT_TRUE(v.IsUnit());
}

TEST(Vector3Test, ApproximateEqualityUsesTheTolerancePerComponent) {
    const Vector3 a(1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(a == Vector3(1.00009f, 2.0f, 3.0f));
    EXPECT_FALSE(a == Vector3(1.0f, 2.0f, 3.0002f));
    EXPECT_TRUE(a != Vector3(1.0f, 2.0f, 3.0002f));
    // The length here is about 1.41e-4, over the tolerance, yet the vector is zero because each
    // component is judged alone.
    EXPECT_TRUE(Vector3(1e-4f, -1e-4f, 0.0f).IsZero());
    EXPECT_FALSE(Vector3(0.0f, 0.0f, 2e-4f).IsZero());
    EXPECT_TRUE(Vector3(0.0f, 1.00005f, 0.0f).IsUnit());
    EXPECT_FALSE(Vector3(0.0f, 1.001f, 0.0f).IsUnit());
}

TEST(Vector2Test, ArithmeticAndZeroNormalisation) {
    const Vector2 a(3.0f, 4.0f), b(-1.0f, 2.0f);
    ExpectNear(a + b, Vector2(2.0f, 6.0f), 0.0f);
    ExpectNear(a - b, Vector2(4.0f, 2.0f), 0.0f);
    ExpectNear(0.5f * a, Vector2(1.5f, 2.0f), 0.0f);
    ExpectNear(a / 2.0f, Vector2(1.5f, 2.0f), 0.0f);
    EXPECT_FLOAT_EQ(a.Dot(b), 5.0f);
    EXPECT_FLOAT_EQ(a.Length(), 5.0f);
    EXPECT_FLOAT_EQ(DistanceSquared(a, b), 20.0f);
    ExpectNear(Normalized(a), Vector2(0.6f, 0.8f), 1e-7f);
    EXPECT_TRUE(Normalized(a).IsUnit());
    // A zero vector has no direction: it comes back as zero, never as NaNs.
    ExpectNear(Normalized(Vector2(0.0f, 0.0f)), Vector2(0.0f, 0.0f), 0.0f);
}

TEST(VectorStreamTest, BinaryFormsAreLittleEndianFloats) {
    // 1.0 is 0x3F800000, so its bytes run 00 00 80 3f; 2.5 is 0x40200000 and -3.0 is 0xC0400000.
    // The three floats make 12 bytes with nothing around them.
    EXPECT_EQ(BinaryHexOf(Vector3(1.0f, 2.5f, -3.0f)), "0000803f00002040000040c0");
    EXPECT_EQ(BinaryHexOf(Vector2(1.0f, 2.5f)), "0000803f00002040");
    ExpectNear(BinaryRoundTrip(Vector3(1.0f, 2.5f, -3.0f), Vector3(9, 9, 9)),
               Vector3(1.0f, 2.5f, -3.0f), 0.0f);
    ExpectNear(BinaryRoundTrip(Vector2(1.0f, 2.5f), Vector2(9, 9)), Vector2(1.0f, 2.5f), 0.0f);
}

TEST(VectorStreamTest, ShortBinaryReadLeavesTheVectorAlone) {
    // The length is given because the data holds zero bytes, at which a plain C string would end.
    // Six bytes are one whole float, 1.0, and half of the next; the read must fail without storing
    // even x.
    std::istringstream in(std::string("\x00\x00\x80\x3f\x00\x00", 6));
    Vector3 v(7.0f, 8.0f, 9.0f);
    EXPECT_FALSE(Vector3::ReadBinary(in, v));
    ExpectNear(v, Vector3(7.0f, 8.0f, 9.0f), 0.0f);
}

TEST(VectorStreamTest, TextForms) {
    EXPECT_EQ(TextOf(Vector3(1.0f, 2.5f, -3.0f)), "<1, 2.5, -3>");
    EXPECT_EQ(TextOf(Vector2(0.125f, -7.0f)), "<0.125, -7>");
}

TEST(VectorStreamTest, TolerantTextReading) {
    struct Case {
        const char* text;
        Vector3 expected;
        const char* rest; // what is left unread
    };
    // Text after the closing '>' stays unread, spaces included, while spaces before it are
    // consumed: "2e1 , .25 >x" gives 20 and 0.25 and leaves "x".
    const Case cases[] = {
        {"<1, 2, 3>", {1, 2, 3}, ""},
        {"1 2 3", {1, 2, 3}, ""},
        {"<1, 2, 3>  tail", {1, 2, 3}, "  tail"},
        {"<-1.5,2e1 , .25 >x", {-1.5f, 20.0f, 0.25f}, "x"},
        {"<1, 2", {1, 2, 9}, ""},           // ends early: z keeps its value
        {"[a]<4;5;6>", {4, 5, 6}, ""},      // any character that cannot start a number is skipped
        {"<1, 2, 3 ] 4", {1, 2, 3}, "] 4"}, // a missing '>' is not an error
        {"<1e60, -1e60, 0>", {FLT_MAX, -FLT_MAX, 0}, ""}, // out of range: the nearest float
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        // The 9s show which components were never written, such as z in "<1, 2".
        Vector3 v(9.0f, 9.0f, 9.0f);
        Vector3::ReadText(in, v);
        ExpectNear(v, c.expected, 0.0f);
        in.clear();
        // This iterator takes raw characters without skipping white space, so the two spaces
        // before "tail" are compared too.
        std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(rest, c.rest) << c.text;
    }
}

TEST(VectorStreamTest, ReadingTwoVectorsInARow) {
    // The first read stops after its '>', so the second one starts at the newline and has to skip
    // it.
    std::istringstream in("<1, 2, 3>\n<4, 5, 6>\n");
    Vector3 a, b;
    Vector3::ReadText(in, a);
    Vector3::ReadText(in, b);
    ExpectNear(a, Vector3(1, 2, 3), 0.0f);
    ExpectNear(b, Vector3(4, 5, 6), 0.0f);
    std::istringstream in2("<7, 8>");
    Vector2 c(0, 0);
    Vector2::ReadText(in2, c);
    ExpectNear(c, Vector2(7, 8), 0.0f);
}
